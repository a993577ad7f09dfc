/*
 * Reads the package from the end of the program file: a 4-byte little-endian header length, the
 * encoded header, the encoded licence, then each entry's data, stepping back from the last entry
 * to the first. Every step back goes through stepBack, so no length can point before the file's
 * start. Once all offsets are known, an ELF program image, when there is one, must end exactly
 * where the first entry's data begins. Then each entry that carries a checksum is hashed in slices
 * and compared. FileSource serves the reads from one open stream, and BytesSource serves them from
 * memory.
 */
#include "Setup/package.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <fstream>
#include <optional>

#include "Setup/sha256.h"
#include "vel/platform/text.h"

namespace vel::setup {

// The check is written as length > size - offset rather than offset + length > size, so huge
// values cannot overflow the sum.
std::string BytesSource::read(std::int64_t offset, std::int64_t length) const {
  if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
    throw PackageError("a read outside the package");
  return bytes_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

namespace {

// The size is found once by seeking to the end. Every read then seeks to its own offset, so reads
// need not come in order.
class FileSource final : public PackageSource {
 public:
  explicit FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    if (!in_) throw PackageError("the package cannot be opened");
    in_.seekg(0, std::ios::end);
    size_ = static_cast<std::int64_t>(in_.tellg());
    if (size_ < 0) throw PackageError("the package's length cannot be read");
  }
  std::int64_t size() const override { return size_; }
  std::string read(std::int64_t offset, std::int64_t length) const override {
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
      throw PackageError("a read outside the package");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // A short read sets the stream's fail bits, and the following seek would be ignored until they
    // are cleared.
    in_.clear();
    in_.seekg(offset);
    in_.read(bytes.data(), length);
    if (in_.gcount() != length) throw PackageError("the package cannot be read");
    return bytes;
  }

 private:
  // Mutable because read is const but moves the stream's position; all reads share that one
  // position.
  mutable std::ifstream in_;
  std::int64_t size_ = 0;
};

// Moves the read position back by `length`; a length pointing before the file's start is a fault.
std::int64_t stepBack(std::int64_t position, std::int64_t length, const char* what) {
  // For example, a position of 100 with a length of 120 throws, and a header length whose high bit
  // was set arrives negative and is refused by length < 0.
  if (length < 0 || length > position)
    throw PackageError(std::string(what) + " points before the start of the file");
  return position - length;
}

// Where the program image ends, when the package begins with an ELF image: the end of its
// section header table or of its last segment, whichever lies further. The data of the first
// entry must begin exactly there, so a size or length changed on the way is refused.
std::optional<std::int64_t> elfImageEnd(const PackageSource& source) {
  // 64 bytes is the size of an ELF64 file header; a shorter file cannot be an image and is treated
  // as having none.
  if (source.size() < 64) return std::nullopt;
  std::string header = source.read(0, 64);
  if (header.compare(0, 4,
                     "\x7f"
                     "ELF") != 0 ||
      header[4] != 2 || header[5] != 1)
    return std::nullopt;  // not a 64-bit little-endian image
  // Assembles `width` bytes little-endian: the bytes 0x10 0x02 with width 2 give 0x0210, which is
  // 528.
  auto number = [](const std::string& bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
      v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  // The section header table's end: its offset (0x28) plus its entry count (0x3C) times its entry
  // size (0x3A).
  std::uint64_t end = number(header, 0x28, 8) + number(header, 0x3C, 2) * number(header, 0x3A, 2);
  std::uint64_t phoff = number(header, 0x20, 8), phentsize = number(header, 0x36, 2),
                phnum = number(header, 0x38, 2);
  // Each program header entry must reach at least 0x28 bytes, because the loop reads 8 bytes at
  // 0x20.
  if (phentsize < 0x28 || phoff + phnum * phentsize > static_cast<std::uint64_t>(source.size()))
    throw PackageError("the program image is damaged");
  std::string table =
      source.read(static_cast<std::int64_t>(phoff), static_cast<std::int64_t>(phnum * phentsize));
  for (std::uint64_t i = 0; i < phnum; ++i) {
    std::size_t at = static_cast<std::size_t>(i * phentsize);
    // A segment's end in the file is its offset (0x08) plus its file size (0x20); the furthest end
    // of any segment wins.
    end = std::max(end, number(table, at + 0x08, 8) + number(table, at + 0x20, 8));
  }
  return static_cast<std::int64_t>(end);
}

// Read in slices, so that checking a package of large files does not hold a whole file.
std::string dataDigest(const PackageSource& source, const FileEntry& entry) {
  // Reads 1 MiB at a time: a 2.5 MiB entry is read as 1, 1 and 0.5 MiB, and a zero-size entry
  // reads nothing, so it is checked against the empty input's digest.
  constexpr std::int64_t kSlice = 1 << 20;
  Sha256 hash;
  for (std::int64_t done = 0; done < entry.size; done += kSlice)
    hash.update(source.read(entry.offset + done, std::min(kSlice, entry.size - done)));
  return hash.hexDigest();
}

}  // namespace

std::unique_ptr<PackageSource> openFileSource(const std::filesystem::path& path) {
  return std::make_unique<FileSource>(path);
}

// Trims only spaces, not tabs. At most 18 digits are allowed, so the value stays below 10^18 and
// value * 10 cannot overflow. On false, `value` may already be partly overwritten.
bool parseCount(std::u16string_view text, std::int64_t& value) {
  std::size_t b = text.find_first_not_of(u' ');
  if (b == std::u16string_view::npos) return false;
  std::size_t e = text.find_last_not_of(u' ');
  text = text.substr(b, e - b + 1);
  if (text.size() > 18) return false;
  value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

// "plot\\a.txt" becomes plot/a.txt. A leading "\\" or "/", or a drive letter such as "C:", is
// refused, and "a\\\\b" yields an empty component and is refused as well.
std::filesystem::path safeRelativePath(std::u16string_view headerPath) {
  std::filesystem::path out;
  if (headerPath.empty()) throw PackageError("a file entry without a path");
  if (headerPath.front() == u'\\' || headerPath.front() == u'/' ||
      (headerPath.size() >= 2 && headerPath[1] == u':'))
    throw PackageError("a file entry with an absolute path");
  for (const Text& part : splitText(headerPath, u"\\")) {
    // A "/" inside a component would make a folder on this system the header does not name.
    if (part.empty() || part == u"." || part == u".." || part.find(u'/') != Text::npos ||
        part.find(u'\0') != Text::npos)
      throw PackageError("a file entry whose path leaves the product folder");
    out /= toUtf8(part);
  }
  return out;
}

// "plot\\a.txt" gives "a.txt"; a path without "\\" is returned whole.
Text entryFileName(std::u16string_view headerPath) {
  std::size_t at = headerPath.rfind(u'\\');
  return Text(at == std::u16string_view::npos ? headerPath : headerPath.substr(at + 1));
}

// For example, 1572864 bytes are 1.50 MB, a tie that rounds to the even 2; 2.5 MB would round to 2
// as well.
long neededMegabytes(std::int64_t bytes) {
  // nearbyint rounds ties to even in the default rounding mode.
  double mb = static_cast<double>(bytes) / 1024.0 / 1024.0;
  double twoDecimals = std::nearbyint(mb * 100.0) / 100.0;
  return static_cast<long>(std::nearbyint(twoDecimals));
}

Text PackageInfo::displayName() const {
  return shortName + u"-" + title + u" V" + version;
}

// Only the entries' data sizes are counted; the header and licence are not copied, so they are
// left out.
std::int64_t PackageInfo::neededBytes() const {
  std::int64_t sum = 0;
  for (const FileEntry& e : entries) sum += e.size;
  return sum;
}

PackageInfo readPackage(const PackageSource& source) {
  std::int64_t length = source.size();
  if (length < 4) throw PackageError("the file is too short to hold a package");
  std::int64_t position = length - 4;
  std::string raw = source.read(position, 4);
  // The four bytes are reinterpreted as a signed 32-bit value, so a set high bit gives a negative
  // length that stepBack refuses.
  auto headerLength = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<unsigned char>(raw[0])) |
      static_cast<std::uint32_t>(static_cast<unsigned char>(raw[1])) << 8 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(raw[2])) << 16 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(raw[3])) << 24);
  // For example, a 1000-byte file puts the length at 996; a length of 96 then places the header at
  // 900 to 995.
  position = stepBack(position, headerLength, "the header length");

  PackageInfo info;
  info.fields = splitText(decodeBlock(source.read(position, headerLength)), kFieldSeparator);
  if (info.fields.size() < 5) throw PackageError("the header lacks a field");
  info.shortName = info.fields[0];
  info.version = info.fields[1];
  info.title = info.fields[2];
  info.systems = info.fields[4];
  // The product folder is made from the short name: one plain folder name.
  if (info.shortName.find(u'\\') != Text::npos) throw PackageError("a short name with folders");
  safeRelativePath(info.shortName);
  std::int64_t licenceLength = 0;
  if (!parseCount(info.fields[3], licenceLength))
    throw PackageError("the licence length is not a number");
  position = stepBack(position, licenceLength, "the licence length");
  info.licence = decodeBlock(source.read(position, licenceLength));
  // The licence's start, which is also where the last entry's data ends.
  info.licenceOffset = position;

  // The data lies in header order in front of the licence; the last entry's data is nearest it.
  info.entries.resize(info.fields.size() - 5);
  // The loop walks from the last field down to field 5, because each entry's data lies just in
  // front of the next one's. For example, with the licence at 800 and sizes 100 (field 5) and 50
  // (field 6), field 6 starts at 750 and field 5 at 650.
  for (std::size_t i = info.fields.size(); i-- > 5;) {
    std::vector<Text> parts = splitText(info.fields[i], kPartSeparator);
    FileEntry& entry = info.entries[i - 5];
    if (parts.size() < 2) throw PackageError("a file entry lacks its size");
    if (!parseCount(parts[1], entry.size)) throw PackageError("a file size is not a number");
    safeRelativePath(parts[0]);
    entry.relativePath = parts[0];
    // Without a third part, sha256 stays empty and the checksum pass below skips the entry.
    if (parts.size() >= 3) {
      if (!isSha256Hex(parts[2])) throw PackageError("a file checksum is not a SHA-256");
      entry.sha256 = toUtf8(parts[2]);
    }
    position = stepBack(position, entry.size, "a file size");
    entry.offset = position;
  }
  // Continuing the example, an ELF image must end at exactly 650; a package that does not begin
  // with an ELF64 image skips this test.
  if (auto imageEnd = elfImageEnd(source); imageEnd && *imageEnd != position)
    throw PackageError("the files' data does not begin where the program image ends");
  // Checksums are compared only after every offset and the image end are accepted, so no data is
  // hashed for a package whose layout is already refused.
  for (const FileEntry& entry : info.entries)
    if (!entry.sha256.empty() && dataDigest(source, entry) != entry.sha256)
      throw PackageError("the data of " + toUtf8(entry.relativePath) +
                         " does not match its checksum");
  return info;
}

}  // namespace vel::setup
