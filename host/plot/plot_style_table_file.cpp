// The container of a plot style table: header, sizes, zlib stream; and the file itself.
#include <unicode/utf8.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "host/plot/plot_style_table.h"
#include "host/plot/plot_style_table_format.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr std::string_view kVersion = "PIAFILEVERSION_2.0,";
constexpr std::string_view kCtb = "CTBVER1";
constexpr std::string_view kStb = "STBVER1";
constexpr std::string_view kCodec = ",compress\r\npmzlibcodec";
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kDataStart = 60;
// A table's text is some tens of kilobytes; the cap keeps a hostile file from filling memory.
constexpr std::size_t kMaxTextSize = 16u << 20;
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

std::uint32_t u32At(std::string_view b, std::size_t at) noexcept {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool zlibHeaderAt(std::string_view b, std::size_t at) noexcept {
  if (b.size() < at + 2) return false;
  auto cmf = static_cast<unsigned char>(b[at]);
  auto flg = static_cast<unsigned char>(b[at + 1]);
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

// Python's struct "LLL" is three 64-bit numbers on 64-bit Linux, so tables some scripts write
// there carry 24 bytes of numbers and start their stream at byte 72. Their high halves are zero,
// where a real file has its inflated size, so the two layouts cannot be mistaken.
std::size_t streamStart(std::string_view b) noexcept {
  if (zlibHeaderAt(b, kDataStart)) return kDataStart;
  bool wide = b.size() > 72 && u32At(b, 52) == 0 && u32At(b, 60) == 0 && u32At(b, 68) == 0;
  return wide && zlibHeaderAt(b, 72) ? 72 : kDataStart;
}

std::string inflateText(std::string_view data, std::uint32_t declaredSize,
                        std::string_view fileName) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw Failure(err::kOutOfMemory);
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  std::string out;
  out.reserve(std::min<std::size_t>(declaredSize, kMaxTextSize));
  char chunk[16384];
  std::size_t fed = 0;
  for (;;) {
    if (z.avail_in == 0 && fed < data.size()) {
      std::size_t n = std::min<std::size_t>(data.size() - fed, 1u << 20);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    int rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    if (out.size() > kMaxTextSize)
      failPlotStyleTable(fileName, 0, u"解压后的内容超过 16 MiB，不是打印样式表");
    if (rc == Z_STREAM_END) return out;
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == data.size())
      failPlotStyleTable(fileName, 0, u"压缩数据不完整，文件被截断");
    if (rc == Z_MEM_ERROR) throw Failure(err::kOutOfMemory);
    Text why = z.msg ? fromUtf8(z.msg) : fromUtf8(std::to_string(rc));
    failPlotStyleTable(fileName, 0, u"压缩数据损坏 (" + why + u")");
  }
}

bool isUtf8(std::string_view s) noexcept {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  auto length = static_cast<std::int32_t>(s.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(p, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// Text that is not UTF-8 came from a program writing the ANSI code page; the drawings this system
// serves are Chinese, so GBK stands in when the system's own code page is UTF-8.
int legacyCodePage() {
  int acp = ansiCodePage();
  return acp == 65001 ? 936 : acp;
}

Text headerText(std::string_view b) {
  std::string shown;
  for (char c : b.substr(0, kHeaderSize)) {
    if (c == '\r' || c == '\n') break;
    shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return fromUtf8(shown);
}

}  // namespace

PlotStyleTable parsePlotStyleTable(std::string_view bytes, std::string_view fileName) {
  if (bytes.size() < kDataStart) failPlotStyleTable(fileName, 0, u"文件太短，不是打印样式表");
  std::string_view kind = bytes.substr(kVersion.size(), kCtb.size());
  if (bytes.substr(0, kVersion.size()) != kVersion || (kind != kCtb && kind != kStb) ||
      bytes.substr(kVersion.size() + kCtb.size(), kCodec.size()) != kCodec)
    failPlotStyleTable(fileName, 0, u"文件头不是打印样式表的: “" + headerText(bytes) + u"”");

  std::size_t start = streamStart(bytes);
  std::string text = inflateText(bytes.substr(start), u32At(bytes, 52), fileName);
  // The text ends in a NUL; nothing after it is text.
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

  int codePage = 65001;
  if (!isUtf8(text)) {
    codePage = legacyCodePage();
    text = toUtf8(fromCodePage(text, codePage));
  }
  PlotStyleTable table = tableFromText(text, fileName, kind == kCtb);
  table.textCodePage = codePage;
  return table;
}

PlotStyleTable readPlotStyleTable(const std::filesystem::path& path) {
  const std::string name = path.string();
  auto refuse = [&](Long number, std::u16string_view why) {
    throw Failure(number, u"打印样式表 “" + fromUtf8(name) + u"” " + Text(why));
  };
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) refuse(err::kFileNotFound, u"文件未找到");
  if (std::filesystem::is_directory(path, ec)) refuse(err::kPathFileAccess, u"是文件夹，不是文件");
  if (auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxFileSize)
    failPlotStyleTable(name, 0, u"文件太大，不是打印样式表");
  std::string bytes;
  try {
    bytes = readWholeFile(path);
  } catch (const Failure& f) {
    refuse(f.number(), f.number() == err::kFileNotFound ? u"文件未找到" : u"无法读取");
  }
  return parsePlotStyleTable(bytes, name);
}

std::string writePlotStyleTable(const PlotStyleTable& table) {
  std::string text = tableToText(table);
  if (table.textCodePage != 65001) text = toCodePage(fromUtf8(text), table.textCodePage);
  text += '\0';

  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string body(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(body.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw Failure(err::kOutOfMemory);
  body.resize(size);

  // How the format computes its checksum is not published and readers do not check it (zlib's
  // trailer guards the data); a plain sum of the stream's bytes fills the field.
  std::uint32_t checksum = 0;
  for (char c : body) checksum += static_cast<unsigned char>(c);

  std::string out;
  out.reserve(kDataStart + body.size());
  out += kVersion;
  out += table.colorDependent ? kCtb : kStb;
  out += kCodec;
  putU32(out, checksum);
  putU32(out, static_cast<std::uint32_t>(text.size()));
  putU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  return out;
}

}  // namespace vel::host
