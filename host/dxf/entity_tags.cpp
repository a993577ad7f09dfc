/*
 * Builds the tag lists written for entities, polyline vertices, SEQEND, symbol table records,
 * blocks and layouts. Most writers start from the object's preserved tags and return them
 * untouched unless the object is modified. A new object gets a minimal skeleton instead: a handle,
 * plus owner and subclass markers only in R2000 output. Fields are then patched in through the
 * field tables and TagPatch, which change values inside their subclass, so tags the model does not
 * hold keep their place. Entity runs the tables leave out (vertices, knots, chunks) are cut and
 * written anew from the model in patchData.
 */
#include "host/dxf/entity_tags.h"

#include <algorithm>
#include <optional>

#include "host/dxf/encoding.h"
#include "host/dxf/entity_fields.h"
#include "host/dxf/hatch_path_patch.h"
#include "host/dxf/mleader_tags.h"
#include "host/dxf/record_fields.h"
#include "host/dxf/tag_patch.h"
#include "host/dxf/tag_writer.h"
#include "host/dxf/values.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// Gives the subclass marker that holds a kind's own fields. For any other kind it gives nullptr:
// skeleton then writes no second marker, and patchData patches with an empty subclass.
const char* subclassOf(std::string_view type) {
  if (type == "LINE") return "AcDbLine";
  if (type == "CIRCLE" || type == "ARC") return "AcDbCircle";
  if (type == "ELLIPSE") return "AcDbEllipse";
  if (type == "LWPOLYLINE") return "AcDbPolyline";
  if (type == "POLYLINE") return "AcDb2dPolyline";
  if (type == "SPLINE") return "AcDbSpline";
  if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") return "AcDbText";
  if (type == "MTEXT") return "AcDbMText";
  if (type == "INSERT") return "AcDbBlockReference";
  if (type == "SOLID" || type == "TRACE") return "AcDbTrace";
  if (type == "HATCH") return "AcDbHatch";
  if (type == "POINT") return "AcDbPoint";
  if (type == "DIMENSION") return "AcDbDimension";
  if (type == "WIPEOUT") return "AcDbWipeout";
  if (type == "MLINE") return "AcDbMline";
  if (type == "XLINE") return "AcDbXline";
  if (type == "RAY") return "AcDbRay";
  if (type == "3DFACE") return "AcDbFace";
  if (type == "LEADER") return "AcDbLeader";
  if (type == "MULTILEADER" || type == "MLEADER") return "AcDbMLeader";
  if (type == "ACAD_TABLE") return "AcDbBlockReference";
  if (type == "TOLERANCE") return "AcDbFcf";
  if (type == "ARC_DIMENSION") return "AcDbArcDimension";
  if (type == "LARGE_RADIAL_DIMENSION") return "AcDbRadialDimensionLarge";
  return nullptr;
}

// The skeleton of an entity the host created: handle, owner, common groups, its subclass.
Tags skeleton(const Entity& e, std::string_view type, Handle h, const WriteContext& ctx) {
  Tags t{{5, formatHandle(h)}};
  // The owner (330) and subclass markers are written only for R2000 output.
  if (ctx.r2000) {
    t.push_back({330, formatHandle(ctx.owner)});
    t.push_back({100, "AcDbEntity"});
  }
  // 67 = 1 places the entity in paper space.
  if (ctx.paperSpace) t.push_back({67, "1"});
  t.push_back({8, e.layer});
  if (ctx.r2000)
    if (const char* sc = subclassOf(type)) t.push_back({100, sc});
  return t;
}

// The vertex tags of an LWPOLYLINE; its count (90) is patched where it stands.
Tags lwVertices(const LwPolyline& pl) {
  Tags run;
  for (const auto& v : pl.vertices) {
    run.push_back({10, formatReal(v.x)});
    run.push_back({20, formatReal(v.y)});
    // Widths go out as a pair only when either is nonzero and a bulge only when nonzero, so a
    // plain vertex is just 10 and 20.
    if (v.startWidth != 0 || v.endWidth != 0) {
      run.push_back({40, formatReal(v.startWidth)});
      run.push_back({41, formatReal(v.endWidth)});
    }
    if (v.bulge != 0) run.push_back({42, formatReal(v.bulge)});
  }
  return run;
}

// The text an MTEXT's chunks hold, as the reader joins them (up to extended data or an embedded
// object, where the codes mean other things); none without chunks.
std::optional<std::string> mtextOf(const Tags& t) {
  std::string chunks, last;
  bool any = false;
  for (const auto& tag : t) {
    if (tag.code == 1001 || tag.code == 101) break;
    if (tag.code == 3) chunks += tag.value;
    if (tag.code == 1) last = tag.value;
    // An MTEXT whose 1 tag is empty still has text (""), not none, so an empty text in the model
    // compares equal to it.
    any |= tag.code == 1 || tag.code == 3;
  }
  if (!any) return std::nullopt;
  // The joined bytes are decoded as code page 65001 before comparing with the model's text.
  return toUtf8(decodeText(chunks + last, TextCodec{65001}));
}

// The chunks of an MTEXT's text: at most 250 bytes in group 3, the rest in group 1; never split a
// character (UTF-8 continuation bytes start with binary 10).
Tags mtextChunks(std::string_view rest) {
  Tags run;
  while (rest.size() > 250) {
    std::size_t n = 250;
    while (n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
    run.push_back({3, std::string(rest.substr(0, n))});
    rest.remove_prefix(n);
  }
  // The remainder, possibly empty, always goes out as the single 1 tag.
  run.push_back({1, std::string(rest)});
  return run;
}

// Knots, weights, control and fit points of a SPLINE; their counts (72..74) are patched where
// they stand, so that the tags between counts and run (tolerances, tangents) keep their place.
Tags splineRun(const Spline& d) {
  Tags run;
  for (double k : d.knots) run.push_back({40, formatReal(k)});
  for (double w : d.weights) run.push_back({41, formatReal(w)});
  // Control points are written as 10, 20, 30 and fit points as 11, 21, 31.
  for (int base : {10, 11})
    for (const auto& q : base == 10 ? d.controlPoints : d.fitPoints) {
      run.push_back({base, formatReal(q.x)});
      run.push_back({base + 10, formatReal(q.y)});
      run.push_back({base + 20, formatReal(q.z)});
    }
  return run;
}

// The vertex run of a multiline, as the reader reads it.
Tags mlineRun(const MLine& m) {
  Tags run;
  auto point = [&](int code, const Vec3& p) {
    run.push_back({code, formatReal(p.x)});
    run.push_back({code + 10, formatReal(p.y)});
    run.push_back({code + 20, formatReal(p.z)});
  };
  auto counted = [&](int countCode, int valueCode, const std::vector<double>& values) {
    run.push_back({countCode, std::to_string(values.size())});
    for (double x : values) run.push_back({valueCode, formatReal(x)});
  };
  for (const auto& v : m.vertices) {
    point(11, v.point);
    point(12, v.direction);
    point(13, v.miter);
    // Element and fill lists are written in 74/75 pairs up to the longer of the two lists, with an
    // empty list of count 0 for the shorter one. Two element lists and one fill list give 74, 75,
    // 74, 75 "0".
    for (std::size_t k = 0; k < std::max(v.elementParams.size(), v.fillParams.size()); ++k) {
      counted(74, 41, k < v.elementParams.size() ? v.elementParams[k] : std::vector<double>{});
      counted(75, 42, k < v.fillParams.size() ? v.fillParams[k] : std::vector<double>{});
    }
  }
  return run;
}

// The vertices of a LEADER; its count (76) is patched where it stands.
Tags leaderVertices(const Leader& l) {
  Tags run;
  for (const auto& v : l.vertices) {
    run.push_back({10, formatReal(v.x)});
    run.push_back({20, formatReal(v.y)});
    run.push_back({30, formatReal(v.z)});
  }
  return run;
}

// A multiline's vertices after a move or scale: the run keeps its shape, so values are replaced
// where their numbers changed and directions and counts keep their bytes. A run of another shape
// is written anew.
void patchMLineVertices(Tags& t, const MLine& m, std::string_view subclass) {
  TagPatch p = TagPatch::subclass(t, subclass);
  p.integer(72, static_cast<std::int64_t>(m.vertices.size()));
  static constexpr std::initializer_list<int> kRun = {11, 21, 31, 12, 22, 32, 13,
                                                      23, 33, 74, 41, 75, 42};
  Tags run = mlineRun(m);
  std::vector<std::size_t> at;
  std::size_t end = t.size();
  // Records where each run code stands, up to extended data.
  for (std::size_t i = 0; i < end; ++i) {
    if (t[i].code == 1001) break;  // extended data
    if (std::find(kRun.begin(), kRun.end(), t[i].code) != kRun.end()) at.push_back(i);
  }
  // Same shape means as many run tags as the new run, with the same codes in the same order.
  bool sameShape = at.size() == run.size();
  for (std::size_t k = 0; sameShape && k < at.size(); ++k) sameShape = t[at[k]].code == run[k].code;
  // Otherwise the run codes are cut and the new run is put where they stood.
  if (!sameShape) return p.insert(p.cut(kRun), run);
  for (std::size_t k = 0; k < at.size(); ++k)
    if (parseReal(t[at[k]].value) != parseReal(run[k].value)) t[at[k]].value = run[k].value;
}

// The kind's field table, then the runs its table leaves out, written anew where they stood.
void patchData(Tags& t, const Entity& e) {
  const char* own = subclassOf(e.type);
  std::string_view subclass = own ? own : "";
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, Boxed<MultiLeader>>) {
          patchMultiLeader(t, d.get());
          // Its proxy graphics would still show the old place in readers that draw them.
          TagPatch::subclass(t, "AcDbEntity").remove({92, 160, 310});
        } else if constexpr (!std::is_same_v<T, Unknown>) {
          // A 66 flag is kept only while the insert has attributes following it; with none it is
          // removed.
          if constexpr (std::is_same_v<T, Insert>) {
            TagPatch p = TagPatch::subclass(t, subclass);
            if (d.attributes.empty())
              p.remove({66});
            else
              p.integer(66, 1);
          }
          // The field table goes first; the runs below are then rewritten inside the same
          // subclass.
          dataFields<T>().patch(t, d, subclass);
          TagPatch p = TagPatch::subclass(t, subclass);
          if constexpr (std::is_same_v<T, LwPolyline>) {
            // Counts are patched in place, and the old run is replaced where it stood.
            p.integer(90, static_cast<std::int64_t>(d.vertices.size()));
            p.insert(p.cut({10, 20, 40, 41, 42}), lwVertices(d));
          } else if constexpr (std::is_same_v<T, Spline>) {
            p.integer(72, static_cast<std::int64_t>(d.knots.size()));
            p.integer(73, static_cast<std::int64_t>(d.controlPoints.size()));
            p.integer(74, static_cast<std::int64_t>(d.fitPoints.size()));
            p.insert(p.cut({40, 41, 10, 20, 30, 11, 21, 31}), splineRun(d));
          } else if constexpr (std::is_same_v<T, MText>) {
            // Other writers split by characters, not bytes: unchanged text keeps its chunks.
            if (mtextOf(t) != d.text) p.insert(p.cut({3, 1}), mtextChunks(d.text));
          } else if constexpr (std::is_same_v<T, Hatch>) {
            patchHatchPaths(t, d);
          } else if constexpr (std::is_same_v<T, MLine>) {
            patchMLineVertices(t, d, subclass);
          } else if constexpr (std::is_same_v<T, Leader>) {
            p.integer(76, static_cast<std::int64_t>(d.vertices.size()));
            p.insert(p.cut({10, 20, 30}), leaderVertices(d));
          }
        }
      },
      e.data);
}

// TEXT as the host creates it: the second AcDbText subclass carries the vertical alignment.
Tags newText(const Entity& e, const TextData& d, Handle h, const WriteContext& ctx,
             std::string_view type) {
  Tags t = skeleton(e, type, h, ctx);
  for (const DxfTag& tag : Tags{{10, formatReal(d.insert.x)},
                                {20, formatReal(d.insert.y)},
                                {30, formatReal(d.insert.z)},
                                {40, formatReal(d.height)},
                                {1, d.text}})
    t.push_back(tag);
  if (type == "TEXT" && ctx.r2000) t.push_back({100, "AcDbText"});
  if (type != "TEXT") {
    if (ctx.r2000)
      t.push_back({100, type == "ATTDEF" ? "AcDbAttributeDefinition" : "AcDbAttribute"});
    t.push_back({2, ""});
    t.push_back({70, "0"});
  }
  return t;
}

}  // namespace

Tags entityTags(const Entity& e, Handle handle, const WriteContext& ctx) {
  // A model entity with no type name takes it from its data.
  std::string_view type = e.type.empty() ? dxfTypeName(e.data) : std::string_view(e.type);
  Tags t;
  // Preserved tags come first. Otherwise text kinds get their fuller form from newText, and every
  // other kind gets the bare skeleton.
  if (!e.preserved.empty()) {
    t = e.preserved.tags();
  } else if (const auto* td = std::get_if<SingleText>(&e.data)) {
    t = newText(e, *td, handle, ctx, type);
  } else if (const auto* at = std::get_if<Attrib>(&e.data)) {
    t = newText(e, *at, handle, ctx, type);
  } else if (const auto* ad = std::get_if<AttDef>(&e.data)) {
    t = newText(e, *ad, handle, ctx, type);
  } else {
    t = skeleton(e, type, handle, ctx);
  }
  // Only new or modified entities are patched; an unmodified preserved entity goes out byte for
  // byte.
  if (e.preserved.empty() || e.modified) {
    commonFields().patch(t, e, "AcDbEntity");
    patchData(t, e);
  }
  return t;
}

Tags vertexTags(const PolylineVertex& v, Handle handle, const WriteContext& ctx) {
  // A new vertex gets layer "0" and the 2D vertex subclass; a preserved, unmodified one is
  // returned as is.
  Tags t = v.preserved.tags();
  if (t.empty()) {
    t = {{5, formatHandle(handle)}};
    if (ctx.r2000) {
      t.push_back({330, formatHandle(ctx.owner)});
      t.push_back({100, "AcDbEntity"});
      t.push_back({8, "0"});
      t.push_back({100, "AcDbVertex"});
      t.push_back({100, "AcDb2dVertex"});
    } else {
      t.push_back({8, "0"});
    }
  } else if (!v.modified) {
    return t;
  }
  vertexFields().patch(t, v, "AcDb2dVertex");
  return t;
}

Tags seqEndTags(const Preserved& s, Handle handle, const WriteContext& ctx) {
  // SEQEND has no fields to patch: preserved tags win, or else a minimal record is built on layer
  // "0".
  if (!s.preserved.empty()) return s.preserved.tags();
  Tags t{{5, formatHandle(handle)}};
  if (ctx.r2000) {
    t.push_back({330, formatHandle(ctx.owner)});
    t.push_back({100, "AcDbEntity"});
  }
  t.push_back({8, "0"});
  return t;
}

namespace {

// The skeleton of a table record the host created: handle, owner and subclasses, which every
// reader of R2000 and later files expects.
Tags recordSkeleton(Handle h, Handle table, const char* subclass, const WriteContext& ctx) {
  Tags t{{5, formatHandle(h)}};
  if (ctx.r2000) {
    t.push_back({330, formatHandle(table)});
    t.push_back({100, "AcDbSymbolTableRecord"});
    t.push_back({100, subclass});
  }
  return t;
}

// A new linetype's groups in the order readers expect: flags, description, alignment (65, "A"),
// dash count, total length, then the run of dashes.
Tags newLinetype(const Linetype& l, Handle h, Handle table, const WriteContext& ctx) {
  Tags t = recordSkeleton(h, table, "AcDbLinetypeTableRecord", ctx);
  double total = 0;
  // The total length adds up the dashes' absolute lengths, so a pattern of 0.5, -0.25, 0 totals
  // 0.75.
  for (double dash : l.pattern) total += dash < 0 ? -dash : dash;
  for (const DxfTag& tag : Tags{{2, l.name},
                                {70, "0"},
                                {3, l.description},
                                {72, "65"},
                                {73, std::to_string(l.pattern.size())},
                                {40, formatReal(total)}})
    t.push_back(tag);
  for (double dash : l.pattern) {
    t.push_back({49, formatReal(dash)});
    // R2000 output gives each dash a 74 of 0.
    if (ctx.r2000) t.push_back({74, "0"});
  }
  return t;
}

}  // namespace

Tags layerTags(const Layer& l, Handle handle, Handle table, const WriteContext& ctx) {
  Tags t = l.preserved.tags();
  if (t.empty())
    t = recordSkeleton(handle, table, "AcDbLayerTableRecord", ctx);
  else if (!l.modified)
    return t;
  layerFields().patch(t, l, "AcDbLayerTableRecord");
  return t;
}

Tags styleTags(const TextStyle& s, Handle handle, Handle table, const WriteContext& ctx) {
  Tags t = s.preserved.tags();
  if (t.empty())
    t = recordSkeleton(handle, table, "AcDbTextStyleTableRecord", ctx);
  else if (!s.modified)
    return t;
  styleFields().patch(t, s, "AcDbTextStyleTableRecord");
  return t;
}

Tags linetypeTags(const Linetype& l, Handle handle, Handle table, const WriteContext& ctx) {
  Tags t = l.preserved.tags();
  if (t.empty())
    t = newLinetype(l, handle, table, ctx);
  else if (!l.modified)
    return t;
  linetypeFields().patch(t, l, "AcDbLinetypeTableRecord");
  return t;
}

Tags tableHeadTags(std::string_view name, Handle handle, std::size_t records,
                   const WriteContext& ctx) {
  Tags t{{2, std::string(name)}, {5, formatHandle(handle)}};
  if (ctx.r2000) {
    // The table head is written with an owner of "0" and its record count in 70.
    t.push_back({330, "0"});
    t.push_back({100, "AcDbSymbolTable"});
  }
  t.push_back({70, std::to_string(records)});
  return t;
}

Tags blockTags(const Block& b, Handle handle, const WriteContext& ctx) {
  Tags t = b.preserved.tags();
  if (t.empty()) {
    t = {{5, formatHandle(handle)}};
    if (ctx.r2000) {
      t.push_back({330, formatHandle(ctx.owner)});
      t.push_back({100, "AcDbEntity"});
    }
    t.push_back({8, "0"});
    if (ctx.r2000) t.push_back({100, "AcDbBlockBegin"});
  } else if (!b.modified) {
    return t;
  }
  blockFields().patch(t, b, "AcDbBlockBegin");
  // The block name is also written to 3 in AcDbBlockBegin, after the field table.
  TagPatch::subclass(t, "AcDbBlockBegin").text(3, b.name);
  return t;
}

Tags endBlockTags(const Block& b, Handle handle, const WriteContext& ctx) {
  if (!b.endBlock.preserved.empty()) return b.endBlock.preserved.tags();
  Tags t{{5, formatHandle(handle)}};
  if (ctx.r2000) {
    t.push_back({330, formatHandle(ctx.owner)});
    t.push_back({100, "AcDbEntity"});
  }
  t.push_back({8, "0"});
  if (ctx.r2000) t.push_back({100, "AcDbBlockEnd"});
  return t;
}

Tags blockRecordTags(const Block& b, Handle handle, Handle table) {
  Tags t = b.blockRecord.preserved.tags();
  if (t.empty()) {
    // A block record always gets its owner and subclass markers, whatever the output version.
    t = {{5, formatHandle(handle)},
         {330, formatHandle(table)},
         {100, "AcDbSymbolTableRecord"},
         {100, "AcDbBlockTableRecord"}};
  } else if (!b.blockRecord.modified) {
    return t;
  }
  blockRecordFields().patch(t, b, "AcDbBlockTableRecord");
  return t;
}

Tags layoutTags(const Layout& l) {
  Tags t = l.preserved.tags();
  // Layouts have no new form: their tags are always the preserved ones, patched only when
  // modified.
  if (!l.modified) return t;
  const PlotSettings& s = l.plot;
  TagPatch p = TagPatch::subclass(t, "AcDbPlotSettings");
  p.text(2, s.configName);
  p.text(4, s.canonicalMedia);
  p.real(48, s.windowLowerLeft[0]);
  p.real(49, s.windowLowerLeft[1]);
  p.real(140, s.windowUpperRight[0]);
  p.real(141, s.windowUpperRight[1]);
  p.real(142, s.customNumerator);
  p.real(143, s.customDenominator);
  p.integer(72, s.paperUnits);
  p.integer(73, s.plotRotation);
  p.integer(74, s.plotType);
  p.integer(75, s.standardScale);
  p.text(7, s.styleSheet);
  int flags = 0;
  // The existing flags are taken from the first 70 anywhere in the list, or 0 if there is none.
  for (const auto& tag : t)
    if (tag.code == 70) {
      flags = std::atoi(tag.value.c_str());
      break;
    }
  // Only the four plot bits are replaced. Flags 21 with centerPlot off and useStandardScale on
  // give 21 & ~180 = 1, then 1 | 16 = 17.
  flags &= ~(4 | 16 | 32 | 128);
  flags |= (s.centerPlot ? 4 : 0) | (s.useStandardScale ? 16 : 0) |
           (s.plotWithPlotStyles ? 32 : 0) | (s.plotWithLineweights ? 128 : 0);
  p.integer(70, flags);
  TagPatch a = TagPatch::subclass(t, "AcDbLayout");
  a.text(1, l.name);
  a.integer(71, l.tabOrder);
  return t;
}

}  // namespace vel::dxf
