#include "Setup/package_writer.h"

#include <algorithm>
#include <fstream>

#include "Setup/package.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace {

Text decimal(std::int64_t n) {
  std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

void copyInto(std::ostream& out, const std::filesystem::path& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw PackageError("cannot read " + source.string());
  out << in.rdbuf();
  if (!out) throw PackageError("cannot write the package");
}

}  // namespace

Text headerText(const PackageDescription& d, const std::vector<std::int64_t>& sizes) {
  std::string licenceBlock = encodeBlock(d.licence);
  Text header = d.shortName + Text(kFieldSeparator) + d.version + Text(kFieldSeparator) + d.title +
                Text(kFieldSeparator) + decimal(static_cast<std::int64_t>(licenceBlock.size())) +
                Text(kFieldSeparator) + d.systems;
  for (std::size_t i = 0; i < d.files.size(); ++i)
    header +=
        Text(kFieldSeparator) + d.files[i].relativePath + Text(kPartSeparator) + decimal(sizes[i]);
  return header;
}

void writePackage(std::ostream& out, const std::filesystem::path& installerImage,
                  const PackageDescription& d) {
  std::vector<std::int64_t> sizes;
  for (const PackageFile& f : d.files) {
    safeRelativePath(f.relativePath);
    std::error_code error;
    auto size = std::filesystem::file_size(f.source, error);
    if (error) throw PackageError("cannot read " + f.source.string());
    sizes.push_back(static_cast<std::int64_t>(size));
  }
  copyInto(out, installerImage);
  for (const PackageFile& f : d.files) copyInto(out, f.source);
  out << encodeBlock(d.licence);
  std::string header = encodeBlock(headerText(d, sizes));
  out << header;
  auto h = static_cast<std::uint32_t>(header.size());
  char length[4] = {static_cast<char>(h & 0xFF), static_cast<char>((h >> 8) & 0xFF),
                    static_cast<char>((h >> 16) & 0xFF), static_cast<char>((h >> 24) & 0xFF)};
  out.write(length, 4);
  if (!out) throw PackageError("cannot write the package");
}

std::vector<PackageFile> filesBelow(const std::filesystem::path& folder) {
  std::vector<PackageFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    Text relative;
    for (const auto& part : std::filesystem::relative(entry.path(), folder)) {
      if (!relative.empty()) relative += u'\\';
      relative += fromUtf8(part.string());
    }
    files.push_back({relative, entry.path()});
  }
  std::sort(files.begin(), files.end(), [](const PackageFile& a, const PackageFile& b) {
    return a.relativePath < b.relativePath;
  });
  return files;
}

}  // namespace vel::setup
