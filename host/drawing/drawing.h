// The in-memory drawing: plain data that the DXF reader fills, the automation objects wrap and
// the DXF writer writes back. Nothing here knows about files or automation.
//
// Conventions (shared by reader, writer and host):
// - Every std::string is UTF-8. The reader decodes the file's bytes once ($DWGCODEPAGE up to
//   AC1018, UTF-8 from AC1021); the writer encodes again for the version it writes.
// - Interpreted text fields (names, text strings) hold Unicode: the reader resolves the \U+XXXX
//   and \M+cXXXX escapes in them, and the writer escapes what the target code page cannot hold.
//   MText::text keeps its inline format codes (\P, {..}, \f..; and so on), as the host returns it.
// - `preserved` is the object's complete tag list as read, in file order, from the tag after the
//   leading (0, TYPE) tag to the last tag before the next 0 tag, decoded to UTF-8 but with no
//   escape resolved (a \U+XXXX in a preserved value is the six characters). The interpreted tags
//   stay in it. A writer writes an object whose `modified` is false from `preserved` alone; for
//   a modified object it replaces the values of the interpreted group codes listed beside each
//   kind below (inserting those that were absent at the end of their subclass, or regenerating
//   the geometry subclass wholesale, as it finds simplest). Objects the host created have an empty
//   `preserved` and `modified` set: the writer builds them from the interpreted fields.
//   Read tags stay in the file's bytes (PreservedTags keeps them alive) until something edits
//   them; only records that needed decoding to UTF-8 hold strings from the start.
// - Angles are in degrees and points in the object's coordinates as DXF stores them, except
//   Ellipse parameters, which DXF itself stores in radians.
// - Handles are numbers; 0 means none. New handles come from allocateHandle ($HANDSEED).
// - Model space is always a block (isLayout, layoutName "Model") holding the model-space
//   entities, whichever section of the file they came from (R12's ENTITIES section, or R2000's
//   ENTITIES with the *Model_Space BLOCK empty); likewise *Paper_Space for entities with 67 = 1.
//   The writer puts them back where the version it writes expects them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/drawing/interned_name.h"
#include "host/drawing/preserved_tags.h"
#include "vel/automation.h"

namespace vel::host {

using Handle = std::uint64_t;

struct Vec3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// What every table record, block and entity carries for the round trip.
struct Preserved {
  Handle handle = 0;        // group 5 (105 for DIMSTYLE)
  PreservedTags preserved;  // see the conventions above
  bool modified = false;    // interpreted fields differ from `preserved`
};

// Colour as DXF keeps it: ACI in 62 (0 by block, 256 by layer, 1..255 an index) and an optional
// true colour in 420 (0x00RRGGBB), which wins over the index when present.
struct Color {
  int aci = 256;
  std::optional<std::uint32_t> rgb;
  bool byLayer() const { return !rgb && aci == 256; }
  bool byBlock() const { return !rgb && aci == 0; }
  friend bool operator==(const Color&, const Color&) = default;
};

// Lineweight in hundredths of a millimetre; the special values DXF uses.
namespace lw {
inline constexpr int kByLayer = -1;
inline constexpr int kByBlock = -2;
inline constexpr int kDefault = -3;
}  // namespace lw

// ---- header -------------------------------------------------------------------------------

// One header variable ($NAME and its tags, e.g. $EXTMIN with 10/20/30), in file order.
struct HeaderVariable {
  std::string name;
  Tags values;
};

// ---- tables -------------------------------------------------------------------------------

// LAYER interprets 2, 62 (negative = off), 420, 6, 370, 70 bit 1 (frozen), 290 (plot).
struct Layer : Preserved {
  std::string name;
  Color color{7, std::nullopt};
  std::string linetype = "Continuous";
  int lineweight = lw::kDefault;
  bool on = true;
  bool frozen = false;
  bool plot = true;
};

// STYLE interprets 2, 3 (font file), 4 (big font), 40 (fixed height), 41, 50, 70.
struct TextStyle : Preserved {
  std::string name;
  std::string fontFile;  // "txt.shx", "simsun.ttf", ... as written
  std::string bigFontFile;
  double fixedHeight = 0;
  double widthFactor = 1;
  double oblique = 0;  // degrees
  int flags = 0;
};

// LTYPE interprets 2, 3 (description) and the dash lengths 49 (dashes positive, gaps negative).
struct Linetype : Preserved {
  std::string name;
  std::string description;
  std::vector<double> pattern;
};

// The TABLE head of a table the model interprets (its own handle and tags, e.g. the 70 count).
struct TableHead : Preserved {};

// A table record, CLASS or object the model does not interpret, kept whole.
struct RawObject : Preserved {
  std::string type;  // the 0 tag: "VPORT", "DICTIONARY", ...
};

struct RawTable {
  std::string name;  // "VPORT", "DIMSTYLE", "BLOCK_RECORD", ...
  TableHead head;
  std::vector<RawObject> records;
};

// ---- entities -----------------------------------------------------------------------------

// LINE: 10/20/30, 11/21/31.
struct Line {
  Vec3 start, end;
};
// CIRCLE: 10/20/30, 40.
struct Circle {
  Vec3 center;
  double radius = 0;
};
// ARC: 10/20/30, 40, 50, 51; counter-clockwise from start to end angle.
struct Arc {
  Vec3 center;
  double radius = 0;
  double startAngle = 0, endAngle = 360;
};
// ELLIPSE: 10/20/30 centre, 11/21/31 major axis end relative to the centre, 40 ratio,
// 41/42 start and end parameter (radians).
struct Ellipse {
  Vec3 center;
  Vec3 majorAxis{1, 0, 0};
  double ratio = 1;
  double startParam = 0, endParam = 6.283185307179586;
};

struct LwVertex {
  double x = 0, y = 0;
  double startWidth = 0, endWidth = 0;  // 40/41; 0 when absent
  double bulge = 0;                     // 42: tan(sweep / 4), negative clockwise
};
// LWPOLYLINE: 90, 70 bit 1 (closed), 43 (constant width), 38 (elevation), vertices 10/20/40/41/42.
struct LwPolyline {
  std::vector<LwVertex> vertices;
  bool closed = false;
  std::optional<double> constantWidth;
  double elevation = 0;
};

// A VERTEX of a POLYLINE: its own handle and tags; interprets 10/20/30, 40, 41, 42, 70.
// A polyface's face records also carry 71..74 (`faceIndices`), read but never edited.
struct PolylineVertex : Preserved {
  Vec3 point;
  double startWidth = 0, endWidth = 0;
  double bulge = 0;
  int flags = 0;
  int faceIndices[4] = {0, 0, 0, 0};
  bool faceRecord() const { return (flags & 128) && !(flags & 64); }
};
// The SEQEND closing a POLYLINE or an INSERT's attributes.
struct SeqEnd : Preserved {};

// POLYLINE: 70 (bit 1 closed; 8 = 3D, 16 = polygon mesh, 32 = mesh closed in N, 64 = polyface
// mesh), 40/41 default widths, 71/72 the mesh's M and N vertex counts (a polyface's vertex and
// face counts); vertices follow as VERTEX entities. A polyface lists its points (vertex flags
// 64 | 128) before its face records (flag 128 alone), which hold 1-based point indices in 71..74,
// negative where the edge starting there is invisible.
struct Polyline {
  int flags = 0;
  double defaultStartWidth = 0, defaultEndWidth = 0;
  int meshM = 0, meshN = 0;
  std::vector<PolylineVertex> vertices;
  SeqEnd seqEnd;
  bool closed() const { return flags & 1; }
  bool polygonMesh() const { return (flags & 16) && !(flags & 64); }
  bool polyfaceMesh() const { return flags & 64; }
};

// SPLINE: 70 flags, 71 degree, 40 knots, 10/20/30 control points, 41 weights, 11/21/31 fit points.
struct Spline {
  int flags = 0;
  int degree = 3;
  std::vector<double> knots;
  std::vector<Vec3> controlPoints;
  std::vector<double> weights;
  std::vector<Vec3> fitPoints;
};

// The text groups TEXT, ATTRIB and ATTDEF share: 1, 10/20/30, 11/21/31, 40, 41, 50, 51, 7, 71,
// 72, and the vertical justification (73 for TEXT, 74 for ATTRIB/ATTDEF).
struct TextData {
  std::string text;
  Vec3 insert;                    // first alignment point (10)
  std::optional<Vec3> alignment;  // second alignment point (11): counts when halign or valign != 0
  double height = 1;
  double widthFactor = 1;
  double rotation = 0;  // degrees
  double oblique = 0;   // degrees
  std::string style = "Standard";
  int generation = 0;  // 71: 2 mirrored in X, 4 upside down
  int halign = 0;      // 72: 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
  int valign = 0;      // 73/74: 0 baseline, 1 bottom, 2 middle, 3 top
};

// TEXT (named apart from vel::Text, the UTF-16 string type).
struct SingleText : TextData {};

// ATTRIB (owned by an Insert): TextData plus 2 tag and 70 flags (1 invisible, 2 constant, ...).
struct Attrib : TextData {
  std::string tag;
  int flags = 0;
  bool invisible() const { return flags & 1; }
};

// ATTDEF (inside a block definition): as ATTRIB plus 3 prompt; `text` is the default value.
struct AttDef : Attrib {
  std::string prompt;
};

// MTEXT: 1 and 3 chunks joined into `text`, 10/20/30, 40, 41 box width, 71 attachment 1..9,
// 11/21/31 direction (wins over 50), 50, 7, 44 line spacing factor.
struct MText {
  std::string text;
  Vec3 insert;
  double height = 1;
  double width = 0;  // 0: no wrapping
  int attachment = 1;
  std::optional<Vec3> direction;
  double rotation = 0;  // degrees
  std::string style = "Standard";
  double lineSpacing = 1;
};

struct Entity;
using EntityPtr = std::shared_ptr<Entity>;

// INSERT: 2, 10/20/30, 41/42/43, 50, 70/71 column/row counts, 44/45 column/row spacing, 66.
// Attributes follow as ATTRIB entities (each an Entity holding an Attrib) and a SEQEND.
struct Insert {
  std::string name;
  Vec3 insert;
  double xScale = 1, yScale = 1, zScale = 1;
  double rotation = 0;  // degrees
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  std::vector<EntityPtr> attributes;
  SeqEnd seqEnd;  // meaningful when attributes is not empty
};

// SOLID and TRACE: 10..13 / 20..23 / 30..33, the four corners in DXF order (third and fourth
// swapped against the outline order).
struct Solid {
  Vec3 corners[4];
  bool trace = false;
};

// A boundary edge of a hatch path (72: 1 line, 2 arc, 3 ellipse, 4 spline).
struct HatchEdge {
  enum class Kind { Line, Arc, Ellipse, Spline };
  Kind kind = Kind::Line;
  Vec3 start, end;    // Line
  Vec3 center;        // Arc, Ellipse
  double radius = 0;  // Arc
  Vec3 majorAxis;     // Ellipse (relative), with ratio
  double ratio = 1;
  double startAngle = 0, endAngle = 360;  // Arc and Ellipse, degrees as DXF stores them
  bool counterClockwise = true;
  std::vector<Vec3> controlPoints;  // Spline (its box is the control-point hull)
};

// A hatch boundary path: 92 flags; bit 2 (value 2) is a polyline path given by `vertices`,
// otherwise `edges`.
struct HatchPath {
  int flags = 0;
  std::vector<LwVertex> vertices;
  bool closed = true;
  std::vector<HatchEdge> edges;
  bool isPolyline() const { return flags & 2; }
};

// One line family of a hatch pattern, as the file keeps it: already scaled and rotated by the
// hatch's 41 and 52. Lines run at `angle` through `base`, one every `offset`; the dashes start at
// each line's own origin (base + k offset).
struct HatchPatternLine {
  double angle = 0;            // 53, degrees
  Vec3 base;                   // 43/44
  Vec3 offset;                 // 45/46
  std::vector<double> dashes;  // 49: dash positive, gap negative, 0 a dot; empty: continuous
};

// A gradient fill (450 = 1): 452 one colour, 453 the colours (63/421), 460 angle (radians, as
// DXF stores it), 461 shift, 462 tint, 470 name ("LINEAR", "CYLINDER", ...).
struct HatchGradient {
  bool oneColor = false;
  std::vector<Color> colors;
  double angle = 0;
  double shift = 0;
  double tint = 0;
  std::string name;
};

// HATCH: 2 pattern name, 70 solid fill, 91 path count and the paths, 30 elevation; after the
// paths 75 style (0 normal, 1 outer, 2 ignore), 76 pattern type, 52 pattern angle, 41 pattern
// scale, 77 double, 78 and the pattern lines, and the gradient. Boundary path flags (92): 1
// external, 16 outermost.
struct Hatch {
  std::string pattern = "SOLID";
  bool solidFill = true;
  double elevation = 0;
  std::vector<HatchPath> paths;
  int style = 0;
  int patternType = 1;
  double patternAngle = 0;  // degrees
  double patternScale = 1;
  bool patternDouble = false;
  std::vector<HatchPatternLine> patternLines;
  std::optional<HatchGradient> gradient;  // only when 450 is 1
};

// POINT: 10/20/30.
struct Point {
  Vec3 position;
};

// DIMENSION: 2 the *D block that draws it, 70 type; the host boxes it by that block.
struct Dimension {
  std::string blockName;
  int type = 0;
  Vec3 definitionPoint;  // 10/20/30
  Vec3 textMidpoint;     // 11/21/31
};

// An entity the model does not interpret: everything is in `preserved`.
struct Unknown {};

// WIPEOUT: a mask. 10/20/30 insertion, 11/21/31 and 12/22/32 one pixel's U and V vectors, 13/23
// the size in pixels, and the clip boundary 14/24 in pixel coordinates (origin at the top left
// pixel's centre, y down): two corners of a rectangle, or a polygon.
struct Wipeout {
  Vec3 insert;
  Vec3 u{1, 0, 0}, v{0, 1, 0};
  double pixelsWide = 1, pixelsHigh = 1;
  std::vector<Vec3> boundary;
};

// One MLINE vertex: 11/21/31, the segment's direction 12/22/32, the miter 13/23/33, and per
// element of the style its parameters (74 count, 41 values; the first is the offset along the
// miter) and area fill parameters (75 count, 42 values).
struct MLineVertex {
  Vec3 point, direction{1, 0, 0}, miter{0, 1, 0};
  std::vector<std::vector<double>> elementParams;
  std::vector<std::vector<double>> fillParams;
};
// MLINE: 2 style name, 340 style handle, 40 scale, 70 justification (0 top, 1 zero, 2 bottom),
// 71 flags (2 closed, 4 no start caps, 8 no end caps), 10/20/30 start, 72 vertex count, vertices.
struct MLine {
  std::string styleName = "STANDARD";
  std::string styleHandle;  // hexadecimal as written
  double scale = 1;
  int justification = 0;
  int flags = 1;
  Vec3 start;
  std::vector<MLineVertex> vertices;
  bool closed() const { return flags & 2; }
};

// XLINE (both ways) and RAY (from its base point): 10/20/30 base point, 11/21/31 direction.
struct ConstructionLine {
  Vec3 base;
  Vec3 direction{1, 0, 0};
  bool ray = false;
};

// 3DFACE: 10..13 / 20..23 / 30..33 the corners in outline order (a triangle repeats the third),
// 70 invisible edges: 1 first, 2 second, 4 third, 8 fourth.
struct Face3d {
  Vec3 corners[4];
  int invisibleEdges = 0;
};

// ---- annotations --------------------------------------------------------------------------
// Their look comes from the dimension style (arrowheads, text height) where they have no
// anonymous block of their own; host/drawing/annotation_parts.h draws them.

// LEADER: 3 dimension style, 71 arrowhead shown, 72 path type (1 spline), 40/41 annotation
// height and width, 76 count and the vertices 10/20/30, 212/213 block and annotation offsets.
struct Leader {
  std::string dimStyle = "Standard";
  bool arrowhead = true;
  int pathType = 0;
  std::optional<double> annotationHeight, annotationWidth;
  std::vector<Vec3> vertices;
  std::optional<Vec3> blockOffset, annotationOffset;  // vectors: they scale but do not move
};

// One leader line of a MULTILEADER (304 LEADER_LINE{): vertices from the arrow towards the
// content, and break points (11/12).
struct MLeaderLine {
  std::vector<Vec3> vertices;
  std::vector<Vec3> breaks;
};
// One leader of a MULTILEADER (302 LEADER{): the landing point (10) its lines end in, the
// dogleg (11 direction, 40 length) from there towards the content, break points (12/13).
struct MLeaderBranch {
  Vec3 landing;
  Vec3 doglegDirection{1, 0, 0};
  double doglegLength = 0;
  std::vector<Vec3> breaks;
  std::vector<MLeaderLine> lines;
};
// MULTILEADER (MLEADER in older files). The context data (300 CONTEXT_DATA{ .. 301) holds the
// geometry: 40 scale, 10 content base, 41 text height, 140 arrow size, 145 landing gap, 110 plane
// origin; text content 304 with 12 location, 13 direction, 43 width, 44 defined height, 142/143/
// 144 column sizes, 340 text style handle, 171 alignment; block content 341 with 15 location, 16
// scale, 46 rotation (radians) and the 47 matrix. The entity's own groups after it: 290 landing,
// 291 dogleg, 41 dogleg length, 170 leader type, 342 arrow block, 42 arrow size, 172 content type,
// 10 block scale, 43 block rotation, 45 scale.
struct MultiLeader {
  // Context data.
  double scale = 1;
  Vec3 contentBase;
  double textHeight = 4;
  double arrowSize = 4;
  double landingGap = 2;
  bool hasText = false;
  std::string text;  // MTEXT inline codes kept
  Vec3 textLocation;
  Vec3 textDirection{1, 0, 0};
  double textWidth = 0, textDefinedHeight = 0, columnWidth = 0, columnGutter = 0;
  std::vector<double> columnSizes;
  Handle textStyle = 0;
  int textAlignment = 1;  // 171: 1 left, 2 centre, 3 right
  bool hasBlock = false;
  Handle block = 0;  // block record
  Vec3 blockLocation;
  Vec3 blockScale{1, 1, 1};
  double blockRotation = 0;         // radians
  std::vector<double> blockMatrix;  // 47: 16 values, rows of a column-vector transform
  Vec3 planeOrigin;
  std::vector<MLeaderBranch> leaders;
  // The entity's own groups.
  int leaderType = 1;  // 170: 0 invisible, 1 straight, 2 spline
  bool landing = true;
  bool dogleg = true;
  double doglegLength = 8;
  Handle arrowBlock = 0;
  double entityArrowSize = 4;
  int contentType = 2;  // 0 none, 1 block, 2 text
  Vec3 entityBlockScale{1, 1, 1};
  double entityBlockRotation = 0;  // radians
  double entityScale = 1;
};

// ACAD_TABLE: 2 its anonymous *T block, drawn at 10/20/30 (both in AcDbBlockReference);
// 11/21/31 the table's direction.
struct Table {
  std::string blockName;
  Vec3 insert;
  std::optional<Vec3> direction;
};

// TOLERANCE (a feature control frame): 3 dimension style, 10/20/30, 1 text (%%v between boxes,
// ^J between lines, {\Fgdt;x} symbols), 11/21/31 direction.
struct Tolerance {
  std::string dimStyle = "Standard";
  Vec3 insert;
  std::string text;
  std::optional<Vec3> direction;
};

// ARC_DIMENSION: a dimension drawn by its *D block, with the arc's points in AcDbArcDimension:
// 13/14 the extension lines' starts, 15 the arc's centre, 16/17 the leader's points.
struct ArcDimension : Dimension {
  Vec3 extensionLine1, extensionLine2, arcCenter, leader1, leader2;
};

// LARGE_RADIAL_DIMENSION (a jogged radius): drawn by its *D block, with AcDbRadialDimensionLarge's
// 13 chord point, 14 override centre, 15 jog point and 40 jog angle.
struct LargeRadialDimension : Dimension {
  Vec3 chordPoint, overrideCenter, jogPoint;
};

// A kind much larger than the others, held on the heap so that every entity does not pay for
// its size in the variant. It converts to the kind itself, so visitors take `MultiLeader&`.
template <class T>
class Boxed {
 public:
  Boxed() : p_(std::make_unique<T>()) {}
  Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: stands for a T
  Boxed(const Boxed& other) : p_(std::make_unique<T>(*other.p_)) {}
  Boxed(Boxed&& other) : p_(std::make_unique<T>(std::move(*other.p_))) {}
  Boxed& operator=(const Boxed& other) {
    *p_ = *other.p_;
    return *this;
  }
  Boxed& operator=(Boxed&& other) {
    *p_ = std::move(*other.p_);
    return *this;
  }
  operator T&() noexcept { return *p_; }  // NOLINT: stands for a T
  operator const T&() const noexcept { return *p_; }
  T& get() noexcept { return *p_; }
  const T& get() const noexcept { return *p_; }

 private:
  std::unique_ptr<T> p_;  // never null
};

using EntityData =
    std::variant<Line, Circle, Arc, Ellipse, LwPolyline, Polyline, Spline, SingleText, MText,
                 Insert, Attrib, AttDef, Solid, Hatch, Point, Dimension, Unknown, Wipeout, MLine,
                 ConstructionLine, Face3d, Leader, Boxed<MultiLeader>, Table, Tolerance,
                 ArcDimension, LargeRadialDimension>;

// Common groups: 8 layer, 62/420 colour, 6 linetype, 370 lineweight, 48 linetype scale,
// 60 invisible, 67 paper space.
// Members are ordered to leave no padding: a drawing holds a million of these.
struct Entity : Preserved {
  bool invisible = false;  // fits in the padding after Preserved
  InternedName type;       // the DXF 0 tag as read ("LINE", "ACAD_PROXY_ENTITY", ...)
  InternedName layer = "0";
  InternedName linetype = "ByLayer";
  Color color;
  int lineweight = lw::kByLayer;
  double linetypeScale = 1;
  EntityData data;
};

// The DXF type name an entity of this data writes as (the 0 tag for new entities).
std::string_view dxfTypeName(const EntityData& data);

// ---- blocks and layouts -------------------------------------------------------------------

// A block definition: BLOCK (handle and tags in the Preserved base), its entities, ENDBLK, and
// its BLOCK_RECORD. BLOCK interprets 2, 70, 10/20/30, 1 (xref path).
struct Block : Preserved {
  std::string name;
  Vec3 base;
  int flags = 0;  // 1 anonymous, 2 has attributes, 4 xref, 8 overlay, ...
  std::string xrefPath;
  bool isLayout = false;      // *Model_Space and *Paper_Space*
  std::string layoutName;     // "Model", "Layout1", ... when isLayout
  std::string effectiveName;  // the original block of an anonymous dynamic block, when found
  std::vector<EntityPtr> entities;
  Preserved endBlock;     // ENDBLK
  Preserved blockRecord;  // BLOCK_RECORD (interprets 2 and 70 insertion units)
  int insertionUnits = 0;
  bool isXRef() const { return flags & 4; }
};
using BlockPtr = std::shared_ptr<Block>;

// The plot settings of a layout (LAYOUT/PLOTSETTINGS object 1, 2, 4, 48/49, 140/141, 142/143,
// 72, 73, 74, 75, 7, 70 flags) as the host's Layout members show them.
struct PlotSettings {
  std::string configName;  // device
  std::string canonicalMedia;
  double windowLowerLeft[2] = {0, 0};
  double windowUpperRight[2] = {0, 0};
  int plotType = 0;  // 0 display, 1 extents, 2 limits, 3 view, 4 window, 5 layout
  std::string styleSheet;
  int paperUnits = 1;    // 0 inches, 1 millimetres, 2 pixels
  int plotRotation = 0;  // 0..3
  bool useStandardScale = true;
  int standardScale = 0;  // 0 scale to fit
  double customNumerator = 1, customDenominator = 1;
  bool centerPlot = false;
  bool plotWithLineweights = true;
  bool plotWithPlotStyles = true;
};

struct Layout : Preserved {
  std::string name;       // "Model", "Layout1", ...
  std::string blockName;  // "*Model_Space", "*Paper_Space", "*Paper_Space0", ...
  int tabOrder = 0;
  PlotSettings plot;
};

// ---- the drawing --------------------------------------------------------------------------

// A section the model keeps whole (THUMBNAILIMAGE, ACDSDATA, ...), tags as read.
struct RawSection {
  std::string name;
  Tags tags;
};

// Entities and blocks are shared pointers so that the host's objects keep pointing at the same
// entity while others are added or deleted; copying a Drawing therefore shares them.
struct Drawing {
  std::vector<HeaderVariable> header;  // in file order

  TableHead layerTable, styleTable, linetypeTable;
  std::vector<Layer> layers;
  std::vector<TextStyle> textStyles;
  std::vector<Linetype> linetypes;
  std::vector<RawTable> otherTables;  // in file order, BLOCK_RECORD included

  std::vector<BlockPtr> blocks;  // definition order; model and paper space are among them
  std::vector<Layout> layouts;   // "Model" first; empty when the file has none (R12)

  Tags classes;                    // the CLASSES section's tags
  std::vector<RawObject> objects;  // the OBJECTS section (LAYOUT objects also live in `layouts`)
  std::vector<RawSection> otherSections;

  Handle maxHandleSeen = 0;  // the reader's highest handle, so $HANDSEED never goes backwards
  // What the reader found damaged and repaired (UTF-8, one sentence each, in the order found);
  // the drawing is whole, but the user should know the file was not.
  std::vector<std::string> warnings;
};

// Header variables: the first tag's value of $NAME (empty when absent); setting replaces all
// its tags with one (code, value) tag, appending the variable when absent.
const HeaderVariable* findHeader(const Drawing& d, std::string_view name);
std::string headerValue(const Drawing& d, std::string_view name);
void setHeaderValue(Drawing& d, std::string_view name, int code, std::string value);

// A fresh handle from $HANDSEED (hexadecimal), which then moves on by one. Never below
// maxHandleSeen + 1, so a file with a stale seed cannot give out a handle twice.
Handle allocateHandle(Drawing& d);

std::string formatHandle(Handle h);  // upper-case hexadecimal, no leading zeros
std::optional<Handle> parseHandle(std::string_view hex);

// An empty drawing as the host starts one: AC1032 ($ACADVER), UTF-8, layer "0", style
// "Standard", linetypes ByBlock/ByLayer/Continuous, *Model_Space and *Paper_Space with their
// layouts "Model" and "Layout1".
Drawing makeEmptyDrawing();

BlockPtr findBlock(const Drawing& d,
                   std::string_view name);  // case-insensitive; null if none
const Layer* findLayer(const Drawing& d, std::string_view name);
const TextStyle* findTextStyle(const Drawing& d, std::string_view name);
BlockPtr modelSpace(const Drawing& d);  // the block with layoutName "Model"

}  // namespace vel::host
