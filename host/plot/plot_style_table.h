// Plot style tables: the colour-dependent (.ctb) and named (.stb) tables a layout plots with, in
// their compressed file format, and how a table turns an entity's colour and lineweight into the
// pen that draws it on paper.
//
// The file: 48 bytes of text "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec" (STBVER1 for a
// named table), three little-endian 32-bit numbers (a checksum, the inflated size, the deflated
// size), and from byte 60 a zlib stream holding the table's text (see plot_style_table_text.h)
// followed by one NUL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plot/plot_style_table_text.h"
#include "vel/automation.h"

namespace vel::host {

// Bits of PlotStyle::colorPolicy.
inline constexpr int kPolicyDithering = 1;
inline constexpr int kPolicyGrayscale = 2;
inline constexpr int kPolicyNamedColor = 4;

// Values of PlotStyle fields that mean "as the object has it".
inline constexpr int kObjectLinetype = 31;
inline constexpr int kObjectFillStyle = 73;
inline constexpr int kObjectEndStyle = 4;
inline constexpr int kObjectJoinStyle = 5;

struct PlotStyle {
  std::string name;  // "Color_1" ... in a .ctb; the name entities refer to in a .stb
  std::string localizedName;
  std::string description;
  // The colour the style plots with (0x00RRGGBB); nullopt plots the object's own colour.
  std::optional<std::uint32_t> rgb;
  // The colour numbers as the file has them. The writer keeps them while they still decode to
  // `rgb`, so a table read and written back says what it said; change `rgb` to change the colour.
  std::int32_t colorValue = -1;
  std::optional<std::int32_t> modeColorValue;
  int colorPolicy = kPolicyDithering;
  int physicalPenNumber = 0;  // 0: automatic
  int virtualPenNumber = 0;
  int screen = 100;  // ink in percent; less fades the colour towards the paper's white
  double linepatternSize = 0.5;
  int linetype = kObjectLinetype;
  bool adaptiveLinetype = true;
  int lineweight = 0;  // index into PlotStyleTable::lineweightsMm; 0 plots the object's
  int fillStyle = kObjectFillStyle;
  int endStyle = kObjectEndStyle;
  int joinStyle = kObjectJoinStyle;
  std::vector<PlotStyleTextNode> extra;  // items of the style this model does not interpret

  bool grayscale() const noexcept { return (colorPolicy & kPolicyGrayscale) != 0; }
  bool dithering() const noexcept { return (colorPolicy & kPolicyDithering) != 0; }
};

struct PlotStyleTable {
  bool colorDependent = true;  // .ctb; false for a named .stb
  std::string description;
  double scaleFactor = 1.0;
  bool applyFactor = false;
  int lineweightDisplayUnits = 0;  // how the table's editor shows lineweights; they are always mm
  // A .ctb holds 255 styles, style N serving colour index N + 1. A .stb holds its named styles in
  // file order, "Normal" first.
  std::vector<PlotStyle> styles;
  std::vector<double> lineweightsMm;     // the table's own list; files may change the standard one
  std::vector<PlotStyleTextNode> extra;  // top-level items not interpreted (aci_table, ...)
  // The code page of the table's text: 65001 when it was UTF-8; tables from other programs may
  // carry their descriptions in the ANSI code page. Written back in the same code page.
  int textCodePage = 65001;
};

// The lineweight list tables carry unless changed (mm; entry 0 stands for the object's).
const std::vector<double>& standardLineweightsMm();
// Fresh tables: 255 styles (or "Normal" alone) plotting the object's colour and lineweight.
PlotStyleTable newColorDependentTable();
PlotStyleTable newNamedTable();

// The colour a style's numbers stand for. Both numbers are signed 32-bit; mode_color, when
// present, holds the real colour. -1 and 0xC3FFFFFF plot the object's colour, as do the top
// bytes 0xC0 (by layer) and 0xC1 (by block). Top bytes 0xC2 and 0xC3 carry RGB in the low 24
// bits: 0xC3 marks a colour picked from the index palette, but what follows is still its RGB
// (monochrome tables write black as 0xC3000000). Other values plot the object's colour.
std::optional<std::uint32_t> decodePlotStyleColor(std::int32_t color,
                                                  std::optional<std::int32_t> modeColor) noexcept;

// The table in the file's bytes; fileName names it in failures. Fails with the host's "invalid
// input" number and the reason: a header that is not a plot style table's, a zlib stream that is
// damaged or cut short, text that inflates beyond 16 MiB, text the format cannot hold. The
// checksum is not checked (zlib checks the data); sizes that disagree with the data are ignored.
PlotStyleTable parsePlotStyleTable(std::string_view bytes, std::string_view fileName);
// The same from a file; a missing file is failure 53, an unreadable one 75, each naming the file.
PlotStyleTable readPlotStyleTable(const std::filesystem::path& path);
// The bytes of a file holding the table.
std::string writePlotStyleTable(const PlotStyleTable& table);

// What draws an entity on paper.
struct Pen {
  std::uint32_t rgb = 0;  // 0x00RRGGBB
  double lineweightMm = 0;
};

// The pen for an entity whose colour is resolved (by layer and by block already followed):
// effectiveAci is its index colour 1..255 (for a true-colour entity the nearest index colour the
// drawing stores beside it), trueColor its true colour when it has one. A .ctb picks the style of
// effectiveAci; a .stb applies its style "Normal", as entities' own plot style names are not
// modelled yet. The style decides the colour (the object's unless it names one), turns it grey
// when its policy says so, screens it towards white, and picks the lineweight from the table's
// list unless its index is 0. Without a table, or without a style to apply, the object's colour
// and lineweight plot. The object's colour 7 plots black on white paper.
Pen applyPlotStyle(const PlotStyleTable* table, int effectiveAci,
                   std::optional<std::uint32_t> trueColor, double objectLineweightMm);

}  // namespace vel::host
