/*
 * Binds object kinds to their decoders in two tables, each searched by a linear scan. kindOfType
 * looks up fixed type numbers and kindOfClass looks up class-defined kinds by their DXF name; both
 * return a pointer into static storage, or null. A third table, indexed directly by type numbers 0
 * to 0x52, names the fixed types so warnings can name those without a decoder; its gaps hold an
 * empty name. Several type numbers share one DXF name (0x14 to 0x1A are all DIMENSION), so the
 * type, not the name, selects the decoder. LAYOUT, XRECORD, LWPOLYLINE and HATCH appear in both
 * tables.
 */
#include "host/dwg/object_kinds.h"

#include <array>

#include "host/dwg/kind_decoders.h"
#include "host/dwg/kind_decoders_b.h"
#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {
namespace {

// Pairs a fixed type number with its kind. The table is not in type order (0x30 follows 0x52).
// That does no harm, because each number appears once and the scan checks every entry.
struct FixedKind {
  int type;
  // In these tables the flag is set on the drawn kinds, such as LINE, HATCH and MTEXT, and clear
  // on tables, dictionaries, layouts and styles.
  ObjectKind kind;
};

// One line per decoded kind.
constexpr FixedKind kFixedKinds[] = {
    {0x01, {"TEXT", true, decodeText}},
    {0x02, {"ATTRIB", true, decodeAttribute}},
    {0x03, {"ATTDEF", true, decodeAttributeDefinition}},
    {0x04, {"BLOCK", true, decodeBlock}},
    {0x05, {"ENDBLK", true, decodeEndBlock}},
    {0x06, {"SEQEND", true, decodeSequenceEnd}},
    {0x07, {"INSERT", true, decodeInsert}},
    {0x08, {"INSERT", true, decodeMInsert}},
    {0x0A, {"VERTEX", true, decodeVertex2d}},
    {0x0B, {"VERTEX", true, decodeVertex3d}},
    {0x0F, {"POLYLINE", true, decodePolyline2d}},
    {0x10, {"POLYLINE", true, decodePolyline3d}},
    {0x11, {"ARC", true, decodeArc}},
    {0x12, {"CIRCLE", true, decodeCircle}},
    {0x13, {"LINE", true, decodeLine}},
    {0x1B, {"POINT", true, decodePoint}},
    {0x2A, {"DICTIONARY", false, decodeDictionary}},
    {0x4D, {"LWPOLYLINE", true, decodeLwPolyline}},
    {0x4F, {"XRECORD", false, decodeXRecord}},
    {0x52, {"LAYOUT", false, decodeLayout}},
    {0x30, {"BLOCK_CONTROL", false, decodeBlockControl}},
    {0x31, {"BLOCK_RECORD", false, decodeBlockRecord}},
    {0x32, {"LAYER_CONTROL", false, decodeLayerControl}},
    {0x33, {"LAYER", false, decodeLayer}},
    {0x34, {"STYLE_CONTROL", false, decodeStyleControl}},
    {0x35, {"STYLE", false, decodeStyle}},
    {0x38, {"LTYPE_CONTROL", false, decodeLtypeControl}},
    {0x39, {"LTYPE", false, decodeLtype}},
    {0x3C, {"VIEW_CONTROL", false, decodeViewControl}},
    {0x3D, {"VIEW", false, decodeView}},
    {0x3E, {"UCS_CONTROL", false, decodeUcsControl}},
    {0x3F, {"UCS", false, decodeUcs}},
    {0x40, {"VPORT_CONTROL", false, decodeVportControl}},
    {0x41, {"VPORT", false, decodeVport}},
    {0x42, {"APPID_CONTROL", false, decodeAppidControl}},
    {0x43, {"APPID", false, decodeAppid}},
    {0x44, {"DIMSTYLE_CONTROL", false, decodeDimstyleControl}},
    {0x45, {"DIMSTYLE", false, decodeDimstyle}},
    // Curves, planar fills, multi-line text and annotations (kind_decoders_b.h).
    {0x14, {"DIMENSION", true, decodeDimensionOrdinate}},
    {0x15, {"DIMENSION", true, decodeDimensionLinear}},
    {0x16, {"DIMENSION", true, decodeDimensionAligned}},
    {0x17, {"DIMENSION", true, decodeDimensionAngular3Point}},
    {0x18, {"DIMENSION", true, decodeDimensionAngular2Line}},
    {0x19, {"DIMENSION", true, decodeDimensionRadius}},
    {0x1A, {"DIMENSION", true, decodeDimensionDiameter}},
    {0x1C, {"3DFACE", true, decodeFace3d}},
    {0x1F, {"SOLID", true, decodeSolid}},
    {0x20, {"TRACE", true, decodeTrace}},
    {0x23, {"ELLIPSE", true, decodeEllipse}},
    {0x24, {"SPLINE", true, decodeSpline}},
    {0x28, {"RAY", true, decodeRay}},
    {0x29, {"XLINE", true, decodeXLine}},
    {0x2C, {"MTEXT", true, decodeMText}},
    {0x2D, {"LEADER", true, decodeLeader}},
    {0x2E, {"TOLERANCE", true, decodeTolerance}},
    // Hatches, multilines, raster images, multileaders and tables (kind_decoders_c.h).
    {0x2F, {"MLINE", true, decodeMLine}},
    {0x49, {"MLINESTYLE", false, decodeMLineStyle}},
    {0x4E, {"HATCH", true, decodeHatch}},
};

// Kinds that come with a class (type 500 and up), by the class's DXF name.
constexpr ObjectKind kClassKinds[] = {
    {"ACDBDICTIONARYWDFLT", false, decodeDictionaryWithDefault},
    {"DICTIONARYWDFLT", false, decodeDictionaryWithDefault},
    {"LAYOUT", false, decodeLayout},
    {"PLOTSETTINGS", false, decodePlotSettings},
    {"XRECORD", false, decodeXRecord},
    {"LWPOLYLINE", true, decodeLwPolyline},
    // Curves, planar fills, multi-line text and annotations (kind_decoders_b.h).
    {"ARC_DIMENSION", true, decodeArcDimension},
    {"LARGE_RADIAL_DIMENSION", true, decodeLargeRadialDimension},
    // Hatches, multilines, raster images, multileaders and tables (kind_decoders_c.h).
    {"HATCH", true, decodeHatch},
    {"IMAGE", true, decodeImage},
    {"WIPEOUT", true, decodeWipeout},
    {"IMAGEDEF", false, decodeImageDefinition},
    {"IMAGEDEF_REACTOR", false, decodeImageDefinitionReactor},
    {"WIPEOUTVARIABLES", false, decodeWipeoutVariables},
    {"MULTILEADER", true, decodeMultiLeader},
    {"ACAD_TABLE", true, decodeTable},
    {"ACDB_BLOCKREPRESENTATION_DATA", false, decodeBlockRepresentation},
};

// Names of the fixed types, for warnings about the ones without a decoder.
constexpr std::array<std::string_view, 0x53> kFixedNames = {
    "",
    "TEXT",
    "ATTRIB",
    "ATTDEF",
    "BLOCK",
    "ENDBLK",
    "SEQEND",
    "INSERT",
    "MINSERT",
    "",
    "VERTEX",
    "VERTEX",
    "VERTEX",
    "VERTEX",
    "VERTEX",
    "POLYLINE",
    "POLYLINE",
    "ARC",
    "CIRCLE",
    "LINE",
    "DIMENSION",
    "DIMENSION",
    "DIMENSION",
    "DIMENSION",
    "DIMENSION",
    "DIMENSION",
    "DIMENSION",
    "POINT",
    "3DFACE",
    "POLYLINE",
    "POLYLINE",
    "SOLID",
    "TRACE",
    "SHAPE",
    "VIEWPORT",
    "ELLIPSE",
    "SPLINE",
    "REGION",
    "3DSOLID",
    "BODY",
    "RAY",
    "XLINE",
    "DICTIONARY",
    "OLEFRAME",
    "MTEXT",
    "LEADER",
    "TOLERANCE",
    "MLINE",
    "BLOCK_CONTROL",
    "BLOCK_RECORD",
    "LAYER_CONTROL",
    "LAYER",
    "STYLE_CONTROL",
    "STYLE",
    "",
    "",
    "LTYPE_CONTROL",
    "LTYPE",
    "",
    "",
    "VIEW_CONTROL",
    "VIEW",
    "UCS_CONTROL",
    "UCS",
    "VPORT_CONTROL",
    "VPORT",
    "APPID_CONTROL",
    "APPID",
    "DIMSTYLE_CONTROL",
    "DIMSTYLE",
    "VX_CONTROL",
    "VX_TABLE_RECORD",
    "GROUP",
    "MLINESTYLE",
    "OLE2FRAME",
    "DUMMY",
    "LONG_TRANSACTION",
    "LWPOLYLINE",
    "HATCH",
    "XRECORD",
    "ACDBPLACEHOLDER",
    "VBA_PROJECT",
    "LAYOUT",
};

}  // namespace

// Returns the entry whose type matches. A type that has a name but no decoder, such as 0x0C
// (VERTEX) or 0x21 (SHAPE), yields null, as does every class type from 500 up.
const ObjectKind* kindOfType(int type) {
  for (const auto& k : kFixedKinds)
    if (k.type == type) return &k.kind;
  return nullptr;
}

// Matches the name exactly, case included, and passes over an entry without a decoder.
// ACDBDICTIONARYWDFLT and DICTIONARYWDFLT reach the same decoder, so either class name works.
const ObjectKind* kindOfClass(std::string_view dxfName) {
  for (const auto& k : kClassKinds)
    if (k.decode && k.dxfName == dxfName) return &k;
  return nullptr;
}

// Names any fixed type for messages, whether or not it decodes. 0x1F2 and 0x1F3 are answered
// before the range test because they lie beyond the table.
std::string_view fixedTypeName(int type) {
  if (type == 0x1F2) return "ACAD_PROXY_ENTITY";
  if (type == 0x1F3) return "ACAD_PROXY_OBJECT";
  // Negative numbers and numbers from 0x53 up give an empty name, as do the gaps at 0, 9, 0x36,
  // 0x37, 0x3A and 0x3B. For example, 0x4E gives HATCH.
  if (type < 0 || type >= static_cast<int>(kFixedNames.size())) return "";
  return kFixedNames[static_cast<std::size_t>(type)];
}

}  // namespace vel::dwg
