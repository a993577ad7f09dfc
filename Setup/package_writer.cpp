/*
 * Writes an installer package to a stream and gathers the files to put in one. writePackage checks
 * every product file's path and type first, then writes the installer image, each file's bytes,
 * the encoded licence, the encoded header and the header's length as four little-endian bytes.
 * copyInto takes each file's size and SHA-256 from the bytes it actually writes. headerText pairs
 * those results with description.files by index, so they must stay in the same order. filesBelow
 * lists a folder's files under backslash-joined relative paths, sorted.
 */
#include "Setup/package_writer.h"

#include <algorithm>
#include <fstream>

#include "Setup/package.h"
#include "Setup/sha256.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace {

// Digits are ASCII, so copying them one by one into Text is enough: 1234 gives u"1234".
Text decimal(std::int64_t n) {
  std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

// A link would be packed as the file it points at, under the link's name; the installer makes
// regular files only, so a link is refused rather than silently turned into a copy.
void requireRegularFile(const std::filesystem::path& source) {
  std::error_code error;
  // symlink_status looks at the link itself; status would follow it and see the target.
  auto status = std::filesystem::symlink_status(source, error);
  if (error) throw PackageError("cannot read " + source.string() + ": " + error.message());
  if (std::filesystem::is_symlink(status))
    throw PackageError(source.string() +
                       " is a symbolic link; a package holds regular files only (put the file "
                       "itself there, or leave the link out)");
  if (!std::filesystem::is_regular_file(status))
    throw PackageError(source.string() +
                       " is not a regular file; a package holds regular files only");
}

// Copies a file's bytes, counting and hashing them; an empty file is an entry like any other.
PackedData copyInto(std::ostream& out, const std::filesystem::path& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw PackageError("cannot read " + source.string());
  PackedData packed;
  Sha256 hash;
  std::string buffer(1 << 16, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::string_view slice(buffer.data(), static_cast<std::size_t>(in.gcount()));
    // An empty slice means the file ended exactly at a chunk boundary. A 65536-byte file fills the
    // first read and gets 0 on the second; an empty file gets 0 at once, giving size 0 and the
    // digest of no bytes.
    if (slice.empty()) break;
    hash.update(slice);
    out.write(slice.data(), static_cast<std::streamsize>(slice.size()));
    if (!out) throw PackageError("cannot write the package");
    packed.size += static_cast<std::int64_t>(slice.size());
  }
  // Reaching the end sets eof and fail, which is expected here; only bad() marks a read error.
  if (in.bad()) throw PackageError("cannot read " + source.string());
  packed.sha256 = hash.hexDigest();
  return packed;
}

}  // namespace

Text headerText(const PackageDescription& d, const std::vector<PackedData>& data) {
  // The licence is encoded the same way writePackage writes it, so the length recorded here
  // matches the block that comes before the header.
  std::string licenceBlock = encodeBlock(d.licence);
  Text header = d.shortName + Text(kFieldSeparator) + d.version + Text(kFieldSeparator) + d.title +
                Text(kFieldSeparator) + decimal(static_cast<std::int64_t>(licenceBlock.size())) +
                Text(kFieldSeparator) + d.systems;
  // data is indexed by i, so it needs at least as many entries as d.files.
  for (std::size_t i = 0; i < d.files.size(); ++i)
    header += Text(kFieldSeparator) + d.files[i].relativePath + Text(kPartSeparator) +
              decimal(data[i].size) + Text(kPartSeparator) + fromUtf8(data[i].sha256);
  return header;
}

void writePackage(std::ostream& out, const std::filesystem::path& installerImage,
                  const PackageDescription& d) {
  // A refused path or non-regular file throws before anything is written to out.
  for (const PackageFile& f : d.files) {
    safeRelativePath(f.relativePath);
    requireRegularFile(f.source);
  }
  // The image's size and digest are dropped, because only product files get header entries.
  copyInto(out, installerImage);
  std::vector<PackedData> data;
  for (const PackageFile& f : d.files) data.push_back(copyInto(out, f.source));
  out << encodeBlock(d.licence);
  std::string header = encodeBlock(headerText(d, data));
  out << header;
  auto h = static_cast<std::uint32_t>(header.size());
  // Little-endian, for example 300 becomes 2C 01 00 00; the length is fixed at four bytes and sits
  // at the very end.
  char length[4] = {static_cast<char>(h & 0xFF), static_cast<char>((h >> 8) & 0xFF),
                    static_cast<char>((h >> 16) & 0xFF), static_cast<char>((h >> 24) & 0xFF)};
  out.write(length, 4);
  // Flushing first lets a buffered write error show in out's state before the check.
  out.flush();
  if (!out) throw PackageError("cannot write the package");
}

std::vector<PackageFile> filesBelow(const std::filesystem::path& folder) {
  std::vector<PackageFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // The iterator descends into real folders, so they are skipped. A link to a folder is not
    // skipped; it reaches requireRegularFile and is refused.
    if (entry.is_directory() && !entry.is_symlink()) continue;
    requireRegularFile(entry.path());
    // Lexically: relative() would resolve a link to its target's name.
    Text relative;
    // Components are joined with '\\', so bin/lib/a.so becomes u"bin\\lib\\a.so".
    for (const auto& part : entry.path().lexically_relative(folder)) {
      if (!relative.empty()) relative += u'\\';
      relative += fromUtf8(part.string());
    }
    files.push_back({relative, entry.path()});
  }
  // Sorting makes the order independent of the listing order; paths compare by UTF-16 code units.
  std::sort(files.begin(), files.end(), [](const PackageFile& a, const PackageFile& b) {
    return a.relativePath < b.relativePath;
  });
  return files;
}

}  // namespace vel::setup
