// The renderer's frontend, checked on what it asks a recording backend to paint: which entities
// plot, with which pen, along which arcs. How cairo paints is the plot output tests' business.
#include "host/plot/render_frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/plot/plot_style_table.h"
#include "host/plot/recording_backend.h"
#include "host_fixture.h"

namespace vel::host {
namespace {

using testing::add;
using testing::addBlock;
using testing::attdef;
using testing::entity;
using Kind = RecordedPaint::Kind;

// Tolerance shared by every near-comparison below: widths in millimetres, paper coordinates and
// arc angles, all computed in double.
constexpr double kTol = 1e-9;
// Colours as 0xRRGGBB, the form the recorded pen's rgb field is compared against; kBlack is what
// colour 7 must plot as without a plot style table.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

// A drawing built in the test and plotted whole, model space in order, paper millimetres equal to
// drawing units unless a case changes `settings`.
struct Sheet {
  // Each Sheet starts from an empty drawing, so a case sees only the layers, linetypes, blocks and
  // header values it adds itself.
  Drawing d = makeEmptyDrawing();
  BlockPtr ms = modelSpace(d);
  RenderSettings settings;

  // Appends a layer whose colour is the given colour index only, with nothing in the second slot;
  // the defaults give colour 7 and the default lineweight.
  Layer& layer(std::string name, int aci = 7, int lineweight = lw::kDefault) {
    Layer& l = d.layers.emplace_back();
    l.name = std::move(name);
    l.color = {aci, std::nullopt};
    l.lineweight = lineweight;
    return l;
  }

  // Places a reference to the named block inside `into`; the defaults of 256 and kByLayer make its
  // colour and lineweight follow its layer, which is "0" unless given.
  EntityPtr insert(const BlockPtr& into, std::string block, int aci = 256,
                   int lineweight = lw::kByLayer, std::string onLayer = "0") {
    Insert ins;
    ins.name = std::move(block);
    EntityPtr e = add(d, into, ins, std::move(onLayer));
    e->color = {aci, std::nullopt};
    e->lineweight = lineweight;
    return e;
  }

  // Plots the top-level entities of model space in their stored order, the same way the frontend
  // is called for a whole drawing, and checks the backend saw exactly one plot.
  RecordingBackend plot() const {
    std::vector<const Entity*> top;
    for (const auto& e : ms->entities) top.push_back(e.get());
    RecordingBackend out;
    renderEntities(out, d, top, settings);
    EXPECT_EQ(out.plots, 1);
    return out;
  }
};

// The one paint a drawing of one thing makes.
RecordedPaint onlyPaint(const RecordingBackend& out) {
  // EXPECT rather than ASSERT keeps the case running; the empty check keeps it from reading past
  // an empty list when nothing was painted.
  EXPECT_EQ(out.painted.size(), 1u);
  return out.painted.empty() ? RecordedPaint{} : out.painted.front();
}

// Lineweights are hundredths of a millimetre, so 35 plots 0.35 mm. For the ByLayer case on layer
// 0, the line and INNER both sit on layer 0, so the colour and weight come from RED, the layer
// OUTER sits on: red at 0.50 mm.
TEST(RenderFrontend, ColourAndLineweightComeThroughLayersAndBlocks) {
  // Model space holds OUTER on `outerLayer`; OUTER holds INNER on layer 0; INNER holds the line.
  struct Case {
    const char* note;
    int lineColor, lineWeight;
    std::string lineLayer;
    int innerColor, innerWeight;
    int outerColor, outerWeight;
    std::uint32_t rgb;
    double widthMm;
  } cases[] = {
      {"ByBlock through both references takes the outer one's", 0, lw::kByBlock, "0", 0,
       lw::kByBlock, 3, 35, kGreen, 0.35},
      {"ByBlock stops at the inner reference's own", 0, lw::kByBlock, "0", 5, 70, 3, 35, kBlue,
       0.70},
      {"ByLayer on layer 0 takes the layer the references sit on", 256, lw::kByLayer, "0", 5, 70, 3,
       35, kRed, 0.50},
      {"ByLayer on its own layer", 256, lw::kByLayer, "BLUE", 0, lw::kByBlock, 3, 35, kBlue, 0.30},
      {"its own colour and lineweight win", 1, 18, "BLUE", 5, 70, 3, 35, kRed, 0.18},
      {"default lineweight is the drawing's $LWDEFAULT", 256, lw::kDefault, "0", 0, lw::kByBlock, 3,
       35, kRed, 0.40},
      {"a zero lineweight still shows", 256, 0, "0", 0, lw::kByBlock, 3, 35, kRed, kThinnestLineMm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Sheet s;
    // $LWDEFAULT with group code 370; 40 is what the lw::kDefault cases must plot, 0.40 mm.
    setHeaderValue(s.d, "$LWDEFAULT", 370, "40");
    s.layer("RED", 1, 50);
    s.layer("BLUE", 5, 30);
    BlockPtr inner = addBlock(s.d, "INNER"), outer = addBlock(s.d, "OUTER");
    // The line's layer varies per case; layer 0 defers to the layer of the reference that holds
    // it.
    EntityPtr line = add(s.d, inner, Line{{0, 0, 0}, {10, 0, 0}}, c.lineLayer);
    line->color = {c.lineColor, std::nullopt};
    line->lineweight = c.lineWeight;
    // INNER sits inside OUTER on layer 0, so it takes its layer from OUTER in turn.
    s.insert(outer, "INNER", c.innerColor, c.innerWeight);
    s.insert(s.ms, "OUTER", c.outerColor, c.outerWeight, "RED");
    RecordedPaint p = onlyPaint(s.plot());
    EXPECT_EQ(p.kind, Kind::Stroke);
    EXPECT_EQ(p.pen.rgb, c.rgb);
    EXPECT_NEAR(p.pen.widthMm, c.widthMm, kTol);
  }
}

// Without lineweights a line set to 100, which would otherwise plot 1.00 mm, must come out at
// kThinnestLineMm.
TEST(RenderFrontend, LineweightsOffDrawEveryLineThinnest) {
  Sheet s;
  s.settings.lineweights = false;
  add(s.d, s.ms, Line{{0, 0, 0}, {10, 0, 0}})->lineweight = 100;
  EXPECT_NEAR(onlyPaint(s.plot()).pen.widthMm, kThinnestLineMm, kTol);
}

// Each case is tried on a line placed directly on the layer and on a block reference placed on it,
// to show a non-plotting layer also hides what a reference on it brings in. Defpoints never plots,
// whether listed or not and in any letter case, while other unlisted layers do.
TEST(RenderFrontend, LayersThatDoNotPlotLeaveTheirEntitiesOut) {
  struct Case {
    const char* note;
    const char* layer;
    bool listed, on, frozen, plot;
    bool drawn;
  } cases[] = {
      {"a plain layer", "WALLS", true, true, false, true, true},
      {"a layer the table does not list", "WALLS", false, true, false, true, true},
      {"Defpoints the table does not list", "Defpoints", false, true, false, true, false},
      {"DEFPOINTS listed, in any case of letters", "DEFPOINTS", true, true, false, true, false},
      {"a layer turned off", "WALLS", true, false, false, true, false},
      {"a frozen layer", "WALLS", true, true, true, true, false},
      {"a layer set not to plot", "WALLS", true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    for (bool throughBlock : {false, true}) {
      SCOPED_TRACE(throughBlock ? "a block reference on it, its line on layer 0" : "a line on it");
      Sheet s;
      if (c.listed) {
        Layer& l = s.layer(c.layer);
        // The comma operator sets all three switches in one statement.
        l.on = c.on, l.frozen = c.frozen, l.plot = c.plot;
      }
      if (throughBlock) {
        add(s.d, addBlock(s.d, "B"), Line{{0, 0, 0}, {10, 0, 0}});
        // The block's line is on layer 0, so only the reference's layer decides whether it plots.
        s.insert(s.ms, "B", 256, lw::kByLayer, c.layer);
      } else {
        add(s.d, s.ms, Line{{0, 0, 0}, {10, 0, 0}}, c.layer);
      }
      EXPECT_EQ(s.plot().painted.size(), c.drawn ? 1u : 0u);
    }
  }
}

// The dash lengths on paper are the pattern times the entity, $LTSCALE, block and plot scales. For
// "all together" that is 0.5 × 4 × 3 × 0.5 = 3, so 10, -5 gives 30, 15.
TEST(RenderFrontend, DashesGrowWithEveryLinetypeScale) {
  struct Case {
    const char* note;
    const char* linetype;  // the entity's; "ByLayer" takes DASHED from its layer
    double entityScale, drawingScale, blockScale, paperScale;
    // The expected list holds magnitudes; the pattern below marks gaps with negative lengths.
    std::vector<double> dashMm;  // empty: solid
  } cases[] = {
      {"as the pattern says", "DASHED", 1, 1, 1, 1, {10, 5}},
      {"from the layer", "ByLayer", 1, 1, 1, 1, {10, 5}},
      {"the entity's scale", "DASHED", 0.5, 1, 1, 1, {5, 2.5}},
      {"the drawing's $LTSCALE", "DASHED", 1, 2, 1, 1, {20, 10}},
      {"a block reference's scale", "DASHED", 1, 1, 3, 1, {30, 15}},
      {"the plot scale", "DASHED", 1, 1, 1, 0.5, {5, 2.5}},
      {"all together", "DASHED", 0.5, 4, 3, 0.5, {30, 15}},
      {"a dot is a dash of no length", "DASHDOT", 1, 1, 1, 1, {10, 5, 0, 5}},
      {"finer than a tenth of a millimetre plots solid", "DASHED", 0.005, 1, 1, 1, {}},
      {"Continuous", "Continuous", 1, 1, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Sheet s;
    // DASHED's 10 and -5 are a 10-unit dash and a 5-unit gap; DASHDOT's 0 is a dot.
    s.d.linetypes.emplace_back().name = "DASHED";
    s.d.linetypes.back().pattern = {10, -5};
    s.d.linetypes.emplace_back().name = "DASHDOT";
    s.d.linetypes.back().pattern = {10, -5, 0, -5};
    s.layer("L").linetype = "DASHED";
    // $LTSCALE uses group code 40 and is written as text.
    setHeaderValue(s.d, "$LTSCALE", 40, std::to_string(c.drawingScale));
    s.settings.toPaper = Affine::scale(c.paperScale, c.paperScale);
    BlockPtr b = addBlock(s.d, "B");
    EntityPtr line = add(s.d, b, Line{{0, 0, 0}, {10, 0, 0}}, "L");
    line->linetype = c.linetype;
    line->linetypeScale = c.entityScale;
    EntityPtr ref = s.insert(s.ms, "B");
    // Both axes get the same scale, so the dashes scale by that one factor.
    std::get<Insert>(ref->data).xScale = std::get<Insert>(ref->data).yScale = c.blockScale;
    std::vector<double> dash = onlyPaint(s.plot()).pen.dashMm;
    // ASSERT so the loop below never indexes past either list; an empty list expects a solid pen.
    // For the 0.005 scale, 10 and 5 become 0.05 and 0.025 mm, under a tenth of a millimetre.
    ASSERT_EQ(dash.size(), c.dashMm.size());
    for (size_t i = 0; i < dash.size(); ++i) EXPECT_NEAR(dash[i], c.dashMm[i], kTol) << i;
  }
}

// A bulge is the tangent of a quarter of the sweep, so the sweep is 4·atan(bulge). With a half
// chord of 1 and a bulge of 0.5, the sagitta is 0.5, the radius is (1 + 0.25)/(2 × 0.5) = 1.25,
// and the centre lies 1.25 − 0.5 = 0.75 from the chord. For a bulge of 2, the sagitta of 2 puts
// the centre 0.75 on the other side.
TEST(RenderFrontend, BulgeBecomesTheArcItStandsFor) {
  // A polyline from (0,0) to (2,0), plotted at 2 mm a unit from (10,20) on the paper.
  struct Case {
    const char* note;
    double bulge;
    Vec3 center;  // in drawing units
    double radius, sweep;
  } cases[] = {
      {"half circle, counter-clockwise", 1, {1, 0, 0}, 1, std::numbers::pi},
      {"half circle, clockwise", -1, {1, 0, 0}, 1, -std::numbers::pi},
      {"shallow, counter-clockwise: centre above", 0.5, {1, 0.75, 0}, 1.25, 4 * std::atan(0.5)},
      {"shallow, clockwise: centre below", -0.5, {1, -0.75, 0}, 1.25, -4 * std::atan(0.5)},
      {"more than half a circle", 2, {1, -0.75, 0}, 1.25, 4 * std::atan(2.0)},
  };
  // A point (x, y) goes to (2x + 10, 2y + 20); the centre (1, 0.75) lands at (12, 21.5) mm.
  Affine toPaper = Affine::scale(2, 2).then(Affine::translate({10, 20, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Sheet s;
    s.settings.toPaper = toPaper;
    LwPolyline pl;
    // The last field of a vertex is the bulge of the segment to the next vertex, so only the first
    // vertex carries one.
    pl.vertices = {{0, 0, 0, 0, c.bulge}, {2, 0, 0, 0, 0}};
    add(s.d, s.ms, pl);
    RecordedPaint p = onlyPaint(s.plot());
    ASSERT_EQ(p.path.arcs().size(), 1u);
    const PathArc& arc = p.path.arcs().front();
    // The frontend may keep the arc in any units with its own transform. The square root of the
    // transform's determinant is its uniform scale, which turns the arc's radius into paper
    // millimetres.
    double k = std::sqrt(std::abs(arc.toPaper.a * arc.toPaper.d - arc.toPaper.b * arc.toPaper.c));
    Vec3 centre = arc.toPaper.apply(arc.center), expected = toPaper.apply(c.center);
    EXPECT_NEAR(centre.x, expected.x, kTol);
    EXPECT_NEAR(centre.y, expected.y, kTol);
    EXPECT_NEAR(arc.radius * k, c.radius * 2, kTol);
    // The sweep is signed: end minus start is negative when the arc runs clockwise.
    EXPECT_NEAR(arc.end - arc.start, c.sweep, kTol);
    EXPECT_EQ(arc.clockwise, c.bulge < 0);
    // It starts where the polyline does and ends at its next vertex.
    for (auto [angle, vertex] : {std::pair{arc.start, Vec3{0, 0, 0}}, {arc.end, Vec3{2, 0, 0}}}) {
      // The point at each end angle, put through the arc's own transform, must land on the paper
      // position of the matching polyline vertex.
      Vec3 at = arc.toPaper.apply({arc.center.x + arc.radius * std::cos(angle),
                                   arc.center.y + arc.radius * std::sin(angle), 0});
      Vec3 want = toPaper.apply(vertex);
      EXPECT_NEAR(at.x, want.x, kTol);
      EXPECT_NEAR(at.y, want.y, kTol);
    }
  }
}

// Every case goes into one block and one reference, and the test then checks which texts came out.
// A variable definition (flags 0) expects no paint: no attribute on the reference carries its
// text, and the definition itself must not draw.
TEST(RenderFrontend, AttributesShowUnlessInvisible) {
  struct Case {
    const char* note;
    bool definition;  // an attribute definition inside the block, else the reference's attribute
    // The flags are bits, so 3 is an invisible constant.
    int flags;        // 1 invisible, 2 constant
    const char* text;
    bool shown;
  } cases[] = {
      {"a visible attribute", false, 0, "SHOWN", true},
      {"an invisible attribute", false, 1, "HIDDEN", false},
      {"a constant definition, which no attribute stands for", true, 2, "CONSTANT", true},
      {"a variable definition, shown through its attribute", true, 0, "PROMPTED", false},
      {"an invisible constant definition", true, 3, "SECRET", false},
  };
  Sheet s;
  BlockPtr block = addBlock(s.d, "TITLE");
  EntityPtr ref = s.insert(s.ms, "TITLE");
  for (const Case& c : cases) {
    AttDef a = attdef(c.text, c.text, {0, 0, 0});
    a.flags = c.flags;
    if (c.definition)
      add(s.d, block, a);
    else
      std::get<Insert>(ref->data).attributes.push_back(entity(static_cast<Attrib>(a)));
  }
  std::set<std::u32string> drawn;
  for (const RecordedPaint& p : s.plot().painted) {
    EXPECT_EQ(p.kind, Kind::Glyphs);
    drawn.insert(p.text);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    std::string t = c.text;
    // The texts are ASCII, so widening each char gives the UTF-32 string the recorder holds.
    EXPECT_EQ(drawn.count(std::u32string(t.begin(), t.end())), c.shown ? 1u : 0u);
  }
}

TEST(RenderFrontend, PlotStyleTableDecidesThePen) {
  // Styles are indexed from colour 1, so styles[4] is colour 5. A lineweight in a style is an
  // index into lineweightsMm, and it is never plotted thinner than kThinnestLineMm.
  PlotStyleTable table = newColorDependentTable();
  table.styles[4].rgb = 0x112233;  // colour 5
  table.styles[1].rgb = 0x445566;  // colour 2
  table.styles[5].lineweight = 7;  // colour 6: the table's own lineweight
  struct Case {
    // The 0.25 widths match layer FIVE's lineweight of 25.
    const char* note;
    int lineColor;  // on layer FIVE (colour 5), in a reference of colour 2
    bool withTable;
    std::uint32_t rgb;
    double widthMm;
  } cases[] = {
      {"its own colour's style", 5, true, 0x112233, 0.25},
      {"ByLayer: the layer colour's style", 256, true, 0x112233, 0.25},
      {"ByBlock: the reference colour's style", 0, true, 0x445566, 0.25},
      {"a style without a colour plots the object's", 3, true, kGreen, 0.25},
      {"a style's lineweight replaces the object's", 6, true, 0xFF00FF,
       std::max(table.lineweightsMm[7], kThinnestLineMm)},
      {"without a table: the object's colour", 5, false, kBlue, 0.25},
      {"without a table: colour 7 plots black on white paper", 7, false, kBlack, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Sheet s;
    // A null table means the pen takes the object's own colour, with colour 7 plotted as black.
    s.settings.styles = c.withTable ? &table : nullptr;
    s.layer("FIVE", 5, 25);
    EntityPtr line = add(s.d, addBlock(s.d, "B"), Line{{0, 0, 0}, {10, 0, 0}}, "FIVE");
    line->color = {c.lineColor, std::nullopt};
    // The reference has colour 2, which is what the ByBlock line resolves to.
    s.insert(s.ms, "B", 2);
    RecordedPaint p = onlyPaint(s.plot());
    EXPECT_EQ(p.pen.rgb, c.rgb);
    EXPECT_NEAR(p.pen.widthMm, c.widthMm, kTol);
  }
}

// Refuses the glyphs of the text "BAD", as the cairo backend refuses glyphs too large to draw,
// and records everything else.
class RefusingBackend final : public RenderBackend {
 public:
  // Every call but drawGlyphs is handed straight to the recording backend, so its records match a
  // plain recording run.
  void beginPlot(const Box3& clip) override { out.beginPlot(clip); }
  void endPlot() override { out.endPlot(); }
  void setPen(const PaperPen& pen) override { out.setPen(pen); }
  void strokePath(const PaperPath& path) override { out.strokePath(path); }
  void strokeBand(const PaperPath& path, double widthMm) override { out.strokeBand(path, widthMm); }
  void fillPath(const PaperPath& path, const Fill& fill) override { out.fillPath(path, fill); }
  void drawGlyphs(const PaperGlyphs& glyphs) override {
    std::u32string text;
    // Joins the run's code points to recognise a run spelling BAD.
    for (const PlacedGlyph& g : glyphs.glyphs) text += g.codePoint;
    // The message passed here is what the first skipped entry's reason is compared with.
    if (text == U"BAD") throw Failure(5, u"太大");
    out.drawGlyphs(glyphs);
  }
  RecordingBackend out;
};

// An entity that cannot be drawn, at the top or inside a block reference, is left out and told
// with its reference; its neighbours in the block and the entities after it are drawn.
TEST(RenderFrontend, AnEntityThatCannotBeDrawnIsLeftOutAndTold) {
  // Model space holds, in order, a BAD text, a reference to FRAME (a BAD text then a line, with a
  // BAD attribute), and GOOD. The skips must follow that plotting order.
  Sheet s;
  BlockPtr block = addBlock(s.d, "FRAME");
  SingleText bad;
  bad.text = "BAD";
  EntityPtr inBlock = add(s.d, block, bad);
  add(s.d, block, Line{{0, 0, 0}, {10, 0, 0}});
  EntityPtr top = add(s.d, s.ms, bad);
  EntityPtr ref = s.insert(s.ms, "FRAME");
  EntityPtr attribute = entity(static_cast<Attrib>(attdef("NO", "BAD", {0, 5, 0})));
  // The attribute gets a handle of its own so its skipped entry can be told apart from the
  // reference's.
  attribute->handle = allocateHandle(s.d);
  std::get<Insert>(ref->data).attributes.push_back(attribute);
  SingleText good;
  good.text = "GOOD";
  add(s.d, s.ms, good);

  std::vector<const Entity*> entities;
  for (const auto& e : s.ms->entities) entities.push_back(e.get());
  RefusingBackend backend;
  // Called directly, not through Sheet::plot, to use the refusing backend and keep the returned
  // list of skipped entities.
  std::vector<SkippedEntity> skipped = renderEntities(backend, s.d, entities, s.settings);

  ASSERT_EQ(skipped.size(), 3u);
  auto told = [](const SkippedEntity& x) { return std::tuple(x.handle, x.type, x.topLevel); };
  // For a top-level entity the top-level handle is its own; for entities reached through FRAME it
  // is the reference's.
  EXPECT_EQ(told(skipped[0]), std::tuple(top->handle, std::string("TEXT"), top->handle));
  EXPECT_EQ(told(skipped[1]), std::tuple(inBlock->handle, std::string("TEXT"), ref->handle));
  EXPECT_EQ(told(skipped[2]), std::tuple(attribute->handle, std::string("ATTRIB"), ref->handle));
  EXPECT_EQ(skipped[0].reason, "太大");
  // A refused entity does not end the plot early: there is still one plot, with the line and GOOD
  // painted in order.
  EXPECT_EQ(backend.out.plots, 1);
  std::vector<Kind> painted;
  for (const RecordedPaint& p : backend.out.painted) painted.push_back(p.kind);
  EXPECT_EQ(painted, (std::vector<Kind>{Kind::Stroke, Kind::Glyphs}));  // the block's line, GOOD
}

}  // namespace
}  // namespace vel::host
