#include "host/dxf/entity_tags.h"

#include "host/dxf/tag_patch.h"
#include "host/dxf/tag_writer.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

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
  return nullptr;
}

// The skeleton of an entity the host created: handle, owner, common groups, its subclass.
Tags skeleton(const Entity& e, std::string_view type, Handle h, const WriteContext& ctx) {
  Tags t{{5, formatHandle(h)}};
  if (ctx.r2000) {
    t.push_back({330, formatHandle(ctx.owner)});
    t.push_back({100, "AcDbEntity"});
  }
  if (ctx.paperSpace) t.push_back({67, "1"});
  t.push_back({8, e.layer});
  if (ctx.r2000)
    if (const char* sc = subclassOf(type)) t.push_back({100, sc});
  return t;
}

void patchCommon(Tags& t, const Entity& e) {
  TagPatch p = TagPatch::subclass(t, "AcDbEntity");
  p.text(8, e.layer);
  // Absent common groups go right after the layer, where every version keeps them.
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].code == 8) {
      p.insertAt(i + 1);
      break;
    }
  p.text(6, e.linetype, "ByLayer");
  p.integer(62, e.color.aci, 256);
  if (e.color.rgb)
    p.integer(420, *e.color.rgb);
  else
    p.remove({420});
  p.integer(370, e.lineweight, -1);
  p.real(48, e.linetypeScale, 1.0);
  p.integer(60, e.invisible ? 1 : 0, 0);
}

void patchTextData(Tags& t, const TextData& d, int valignCode, bool attribute) {
  TagPatch p = TagPatch::subclass(t, "AcDbText");
  p.text(1, d.text);
  p.point(10, d.insert);
  p.real(40, d.height);
  p.real(50, d.rotation, 0.0);
  p.real(41, d.widthFactor, 1.0);
  p.real(51, d.oblique, 0.0);
  p.text(7, d.style, "Standard");
  p.integer(71, d.generation, 0);
  p.integer(72, d.halign, 0);
  if (d.alignment)
    p.point(11, *d.alignment);
  else
    p.remove({11, 21, 31});
  // The vertical justification lives in the second AcDbText subclass of TEXT, and in
  // AcDbAttribute of ATTRIB and ATTDEF.
  TagPatch v =
      attribute ? TagPatch::subclass(t, "AcDbAttribute") : TagPatch::subclass(t, "AcDbText", 2);
  v.integer(valignCode, d.valign, 0);
}

void patchAttrib(Tags& t, const Attrib& a, bool definition) {
  patchTextData(t, a, 74, true);
  TagPatch p = TagPatch::subclass(t, definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (definition) p.text(3, static_cast<const AttDef&>(a).prompt);
  p.text(2, a.tag);
  p.integer(70, a.flags, 0);
}

Tags lwVertices(const LwPolyline& pl) {
  Tags run{{90, std::to_string(pl.vertices.size())}};
  for (const auto& v : pl.vertices) {
    run.push_back({10, formatReal(v.x)});
    run.push_back({20, formatReal(v.y)});
    if (v.startWidth != 0 || v.endWidth != 0) {
      run.push_back({40, formatReal(v.startWidth)});
      run.push_back({41, formatReal(v.endWidth)});
    }
    if (v.bulge != 0) run.push_back({42, formatReal(v.bulge)});
  }
  return run;
}

void patchData(Tags& t, const Entity& e) {
  TagPatch p = TagPatch::subclass(t, subclassOf(e.type) ? subclassOf(e.type) : "");
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, Line>) {
          p.point(10, d.start);
          p.point(11, d.end);
        } else if constexpr (std::is_same_v<T, Circle>) {
          p.point(10, d.center);
          p.real(40, d.radius);
        } else if constexpr (std::is_same_v<T, Arc>) {
          p.point(10, d.center);
          p.real(40, d.radius);
          TagPatch a = TagPatch::subclass(t, "AcDbArc");
          a.real(50, d.startAngle);
          a.real(51, d.endAngle);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
          p.point(10, d.center);
          p.point(11, d.majorAxis);
          p.real(40, d.ratio);
          p.real(41, d.startParam);
          p.real(42, d.endParam);
        } else if constexpr (std::is_same_v<T, LwPolyline>) {
          int flags = 0;
          for (const auto& tag : t)
            if (tag.code == 70) flags = std::atoi(tag.value.c_str());
          p.integer(70, (flags & ~1) | (d.closed ? 1 : 0), 0);
          if (d.constantWidth)
            p.real(43, *d.constantWidth);
          else
            p.remove({43});
          p.real(38, d.elevation, 0.0);
          p.insert(p.cut({90, 10, 20, 40, 41, 42}), lwVertices(d));
        } else if constexpr (std::is_same_v<T, Polyline>) {
          p.integer(70, d.flags, 0);
          p.real(40, d.defaultStartWidth, 0.0);
          p.real(41, d.defaultEndWidth, 0.0);
        } else if constexpr (std::is_same_v<T, Spline>) {
          p.integer(70, d.flags);
          p.integer(71, d.degree);
          Tags run{{72, std::to_string(d.knots.size())},
                   {73, std::to_string(d.controlPoints.size())},
                   {74, std::to_string(d.fitPoints.size())}};
          for (double k : d.knots) run.push_back({40, formatReal(k)});
          for (double w : d.weights) run.push_back({41, formatReal(w)});
          for (int base : {10, 11})
            for (const auto& q : base == 10 ? d.controlPoints : d.fitPoints) {
              run.push_back({base, formatReal(q.x)});
              run.push_back({base + 10, formatReal(q.y)});
              run.push_back({base + 20, formatReal(q.z)});
            }
          p.insert(p.cut({72, 73, 74, 40, 41, 10, 20, 30, 11, 21, 31}), run);
        } else if constexpr (std::is_same_v<T, SingleText>) {
          patchTextData(t, d, 73, false);
        } else if constexpr (std::is_same_v<T, AttDef>) {
          patchAttrib(t, d, true);
        } else if constexpr (std::is_same_v<T, Attrib>) {
          patchAttrib(t, d, false);
        } else if constexpr (std::is_same_v<T, MText>) {
          p.point(10, d.insert);
          p.real(40, d.height);
          p.real(41, d.width, 0.0);
          p.integer(71, d.attachment);
          if (d.direction) p.point(11, *d.direction);
          p.real(50, d.rotation, 0.0);
          p.text(7, d.style, "Standard");
          p.real(44, d.lineSpacing, 1.0);
          // Chunks of at most 250 bytes in group 3, the rest in group 1; never split a
          // character (UTF-8 continuation bytes start with binary 10).
          Tags run;
          std::string_view rest = d.text;
          while (rest.size() > 250) {
            std::size_t n = 250;
            while (n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
            run.push_back({3, std::string(rest.substr(0, n))});
            rest.remove_prefix(n);
          }
          run.push_back({1, std::string(rest)});
          p.insert(p.cut({3, 1}), run);
        } else if constexpr (std::is_same_v<T, Insert>) {
          if (d.attributes.empty())
            p.remove({66});
          else
            p.integer(66, 1);
          p.text(2, d.name);
          p.point(10, d.insert);
          p.real(41, d.xScale, 1.0);
          p.real(42, d.yScale, 1.0);
          p.real(43, d.zScale, 1.0);
          p.real(50, d.rotation, 0.0);
          p.integer(70, d.columns, 1);
          p.integer(71, d.rows, 1);
          p.real(44, d.columnSpacing, 0.0);
          p.real(45, d.rowSpacing, 0.0);
        } else if constexpr (std::is_same_v<T, Solid>) {
          for (int k = 0; k < 4; ++k) p.point(10 + k, d.corners[k]);
        } else if constexpr (std::is_same_v<T, Hatch>) {
          p.text(2, d.pattern);
          p.integer(70, d.solidFill ? 1 : 0);
        } else if constexpr (std::is_same_v<T, Point>) {
          p.point(10, d.position);
        } else if constexpr (std::is_same_v<T, Dimension>) {
          p.text(2, d.blockName);
          p.point(10, d.definitionPoint);
          TagPatch m = TagPatch::subclass(t, "AcDbDimension");
          m.point(11, d.textMidpoint);
          m.integer(70, d.type);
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
  std::string_view type = e.type.empty() ? dxfTypeName(e.data) : std::string_view(e.type);
  Tags t;
  if (!e.preserved.empty()) {
    t = e.preserved;
  } else if (const auto* td = std::get_if<SingleText>(&e.data)) {
    t = newText(e, *td, handle, ctx, type);
  } else if (const auto* at = std::get_if<Attrib>(&e.data)) {
    t = newText(e, *at, handle, ctx, type);
  } else if (const auto* ad = std::get_if<AttDef>(&e.data)) {
    t = newText(e, *ad, handle, ctx, type);
  } else {
    t = skeleton(e, type, handle, ctx);
  }
  if (e.preserved.empty() || e.modified) {
    patchCommon(t, e);
    patchData(t, e);
  }
  return t;
}

Tags vertexTags(const PolylineVertex& v, Handle handle, const WriteContext& ctx) {
  Tags t = v.preserved;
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
  TagPatch p = TagPatch::subclass(t, "AcDb2dVertex");
  p.point(10, v.point);
  p.real(40, v.startWidth, 0.0);
  p.real(41, v.endWidth, 0.0);
  p.real(42, v.bulge, 0.0);
  p.integer(70, v.flags, 0);
  return t;
}

Tags seqEndTags(const Preserved& s, Handle handle, const WriteContext& ctx) {
  if (!s.preserved.empty()) return s.preserved;
  Tags t{{5, formatHandle(handle)}};
  if (ctx.r2000) {
    t.push_back({330, formatHandle(ctx.owner)});
    t.push_back({100, "AcDbEntity"});
  }
  t.push_back({8, "0"});
  return t;
}

Tags layerTags(const Layer& l) {
  Tags t = l.preserved;
  if (!l.modified) return t;
  TagPatch p = TagPatch::subclass(t, "AcDbLayerTableRecord");
  p.text(2, l.name);
  int flags = 0;
  for (const auto& tag : t)
    if (tag.code == 70) flags = std::atoi(tag.value.c_str());
  p.integer(70, (flags & ~1) | (l.frozen ? 1 : 0));
  p.integer(62, l.on ? l.color.aci : -l.color.aci);
  if (l.color.rgb)
    p.integer(420, *l.color.rgb);
  else
    p.remove({420});
  p.text(6, l.linetype);
  p.integer(370, l.lineweight, -3);
  p.integer(290, l.plot ? 1 : 0, 1);
  return t;
}

Tags styleTags(const TextStyle& s) {
  Tags t = s.preserved;
  if (!s.modified) return t;
  TagPatch p = TagPatch::subclass(t, "AcDbTextStyleTableRecord");
  p.text(2, s.name);
  p.integer(70, s.flags);
  p.real(40, s.fixedHeight);
  p.real(41, s.widthFactor);
  p.real(50, s.oblique);
  p.text(3, s.fontFile);
  p.text(4, s.bigFontFile);
  return t;
}

Tags linetypeTags(const Linetype& l) {
  Tags t = l.preserved;
  if (!l.modified) return t;
  TagPatch p = TagPatch::subclass(t, "AcDbLinetypeTableRecord");
  p.text(2, l.name);
  p.text(3, l.description);
  return t;
}

Tags blockTags(const Block& b, Handle handle, const WriteContext& ctx) {
  Tags t = b.preserved;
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
  TagPatch p = TagPatch::subclass(t, "AcDbBlockBegin");
  p.text(2, b.name);
  p.integer(70, b.flags);
  p.point(10, b.base);
  p.text(3, b.name);
  p.text(1, b.xrefPath, "");
  return t;
}

Tags endBlockTags(const Block& b, Handle handle, const WriteContext& ctx) {
  if (!b.endBlock.preserved.empty()) return b.endBlock.preserved;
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
  Tags t = b.blockRecord.preserved;
  if (t.empty()) {
    t = {{5, formatHandle(handle)},
         {330, formatHandle(table)},
         {100, "AcDbSymbolTableRecord"},
         {100, "AcDbBlockTableRecord"}};
  } else if (!b.blockRecord.modified) {
    return t;
  }
  TagPatch p = TagPatch::subclass(t, "AcDbBlockTableRecord");
  p.text(2, b.name);
  p.integer(70, b.insertionUnits, 0);
  return t;
}

Tags layoutTags(const Layout& l) {
  Tags t = l.preserved;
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
  for (const auto& tag : t)
    if (tag.code == 70) {
      flags = std::atoi(tag.value.c_str());
      break;
    }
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
