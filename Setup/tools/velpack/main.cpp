// velpack: builds an installer package. The product files come from a folder (every file below
// it) or from a list of relative paths; the header fields and the licence text are given on the
// command line. Each file travels with its size and SHA-256; an empty file is packed like any
// other, and a symbolic link is refused by name (the installer makes regular files only).
//   velpack --installer SETUP --out FILE --name SHORT --version V --title TITLE
//           --systems TEXT --licence FILE (--folder DIR | --list FILE [--root DIR])
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "Setup/package_writer.h"
#include "vel/platform/text.h"

namespace {

int usage(const std::string& why) {
  std::cerr << "velpack: " << why << "\n"
            << "usage: velpack --installer SETUP --out FILE --name SHORT --version V --title TITLE"
               " --systems TEXT --licence FILE (--folder DIR | --list FILE [--root DIR])\n";
  return 2;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vel::setup::PackageError("cannot read " + path.string());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes OUT.partial and renames it to OUT once complete, so a package is whole or absent; a
// failure removes the partial file.
template <typename Write>
void writeAtomically(const std::filesystem::path& out, Write write) {
  std::filesystem::path partial = out.string() + ".partial";
  try {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) throw vel::setup::PackageError("cannot write " + partial.string());
    write(file);
    file.close();
    if (!file) throw vel::setup::PackageError("cannot write " + partial.string());
    std::filesystem::permissions(
        partial, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
    std::filesystem::rename(partial, out);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vel::setup;
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    std::string key = argv[i];
    if (!key.starts_with("--") || i + 1 >= argc) return usage("unexpected " + key);
    options[key.substr(2)] = argv[++i];
  }
  for (const char* required :
       {"installer", "out", "name", "version", "title", "systems", "licence"})
    if (!options.count(required)) return usage(std::string("--") + required + " is missing");
  if (options.count("folder") == options.count("list"))
    return usage("give either --folder or --list");
  try {
    PackageDescription d;
    d.shortName = vel::fromUtf8(options["name"]);
    d.version = vel::fromUtf8(options["version"]);
    d.title = vel::fromUtf8(options["title"]);
    d.systems = vel::fromUtf8(options["systems"]);
    d.licence = vel::fromUtf8(readAll(options["licence"]));
    if (options.count("folder")) {
      d.files = filesBelow(options["folder"]);
    } else {
      std::filesystem::path root = options.count("root") ? options["root"] : ".";
      std::istringstream list(readAll(options["list"]));
      for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        vel::Text relative = vel::fromUtf8(line);
        for (char16_t& c : relative)
          if (c == u'/') c = u'\\';
        d.files.push_back({relative, root / line});
      }
    }
    std::filesystem::path out = options["out"];
    writeAtomically(out, [&](std::ostream& file) { writePackage(file, options["installer"], d); });
    std::cerr << "velpack: " << out.string() << ": " << d.files.size() << " files\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "velpack: " << e.what() << "\n";
    return 1;
  }
}
