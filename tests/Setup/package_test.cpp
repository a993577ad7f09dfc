/*
 * Tests the package format both in memory and on disk. writePackage or the velpack tool builds the
 * bytes, BytesSource or openFileSource wraps them, and readPackage parses them into a PackageInfo
 * whose entries are compared with the source files. rawPackage builds packages by hand, so headers
 * that no writer would emit can still reach the reader. Header fields are separated by ";"
 * followed by a fullwidth semicolon. A file entry is a path, a size and an optional SHA-256,
 * joined by fullwidth commas. Damaged input must throw PackageError; the space estimate and the
 * path helpers are tested as well.
 */
#include "Setup/package.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Setup/package_writer.h"
#include "Setup/sha256.h"
#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::setup {
namespace {

using vel::testing::ScratchFolder;

// Parent folders are created first, so nested paths such as product/plotters/a.device need no
// extra setup; binary mode keeps \r\n and embedded \0 bytes unchanged.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the whole package in a string stream with scratch/image as the program image, so the
// result can be read back through a BytesSource without writing a file.
std::string packageBytes(const ScratchFolder& scratch, const PackageDescription& d) {
  std::ostringstream out;
  writePackage(out, scratch / "image", d);
  return out.str();
}

// Wraps a plain header and licence the way a builder would, without checking them.
std::string rawPackage(const std::string& image, const std::string& data, const Text& licence,
                       const Text& header) {
  // Lays out the program image, then the file data, the encoded licence block and the encoded
  // header block, in that order; nothing here checks whether the fields are valid.
  std::string bytes = image + data + encodeBlock(licence);
  std::string h = encodeBlock(header);
  bytes += h;
  auto n = static_cast<std::uint32_t>(h.size());
  // Appends the header block's length as four bytes, least significant first; for example, a
  // 300-byte block (0x12C) ends the package with 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  return bytes;
}

// Writes a byte count as ASCII digits widened to Text, for the header's licence-length field; for
// example, 12 becomes u"12".
Text decimal(std::size_t n) {
  std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

TEST(Package, RoundTripsHeaderLicenceAndEveryFileByteForByte) {
  ScratchFolder scratch("setup-package");
  writeFile(scratch / "image", "#!installer image\n");
  writeFile(scratch / "product/Velora", std::string("\x7f"
                                                    "ELF\0\1\2",
                                                    7));
  writeFile(scratch / "product/plotters/a.device", "name = A\r\n");
  writeFile(scratch / "product/说明.txt", "中文\n");
  writeFile(scratch / "product/plotters/empty", "");
  // Fields in order: short name, version, title, systems, licence, and the files found below the
  // product folder.
  PackageDescription d{u"Velora",
                       u"2.0",
                       u"批量打印",
                       u"Windows XP、Windows 7",
                       u"许可协议\r\n第一条：……\r\n\r\n",
                       filesBelow(scratch / "product")};
  // The four files are expected in the order Velora, plotters\a.device, plotters\empty, 说明.txt,
  // with forward slashes turned into backslashes.
  ASSERT_EQ(d.files.size(), 4u);
  EXPECT_EQ(d.files[1].relativePath, u"plotters\\a.device");

  BytesSource source(packageBytes(scratch, d));
  PackageInfo info = readPackage(source);
  EXPECT_EQ(info.shortName, u"Velora");
  EXPECT_EQ(info.version, u"2.0");
  EXPECT_EQ(info.title, u"批量打印");
  EXPECT_EQ(info.systems, u"Windows XP、Windows 7");
  EXPECT_EQ(info.licence, d.licence);
  EXPECT_EQ(info.displayName(), u"Velora-批量打印 V2.0");
  ASSERT_EQ(info.entries.size(), 4u);
  // "#!installer image\n" is 18 bytes long, so the first file's data starts at offset 18.
  EXPECT_EQ(info.entries[0].offset, 18);  // right behind the image
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(info.entries[i].relativePath, d.files[i].relativePath);
    std::ifstream in(d.files[i].source, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(source.read(info.entries[i].offset, info.entries[i].size), expected);
    EXPECT_EQ(info.entries[i].sha256, sha256Hex(expected));
  }
  EXPECT_EQ(info.entries[2].size, 0);  // an empty file is an entry like any other
  // The data of the files is contiguous and ends exactly where the licence block begins.
  EXPECT_EQ(info.licenceOffset, info.entries[3].offset + info.entries[3].size);
}

TEST(Package, VelpackBuildsFromAListOfRelativePaths) {
#ifndef VEL_HAVE_VELPACK
  // Without the velpack tool in this build, the test is reported as skipped rather than failed.
  GTEST_SKIP() << "velpack is not built here";
#endif
  ScratchFolder scratch("setup-velpack");
  writeFile(scratch / "image", "IMAGE");
  writeFile(scratch / "root/bin/tool", "tool bytes");
  // Contains both \r\n and a lone \r; the checks below require these bytes to come back unchanged,
  // with no line-end conversion.
  writeFile(scratch / "root/说明.txt", "第一行\r\n第二行\r");
  writeFile(scratch / "list", "bin/tool\n说明.txt\n");
  writeFile(scratch / "licence", "许可协议\r\n第一条\r第二条\n");
  std::string command = std::string(VEL_BINARY_DIR "/bin/velpack --installer ") +
                        (scratch / "image").string() + " --out " + (scratch / "Setup").string() +
                        " --name Velora --version 1.2 --title 批量打印 --systems 'Windows XP'" +
                        " --licence " + (scratch / "licence").string() + " --list " +
                        (scratch / "list").string() + " --root " + (scratch / "root").string() +
                        " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto source = openFileSource(scratch / "Setup");
  PackageInfo info = readPackage(*source);
  EXPECT_EQ(info.licence, u"许可协议\r\n第一条\r第二条\n");
  EXPECT_EQ(info.displayName(), u"Velora-批量打印 V1.2");
  ASSERT_EQ(info.entries.size(), 2u);
  // A path taken from the list file is stored with a backslash separator, just like the paths that
  // come from a folder walk.
  EXPECT_EQ(info.entries[0].relativePath, u"bin\\tool");
  EXPECT_EQ(source->read(0, 5), "IMAGE");
  EXPECT_EQ(source->read(info.entries[0].offset, info.entries[0].size), "tool bytes");
  EXPECT_EQ(source->read(info.entries[1].offset, info.entries[1].size), "第一行\r\n第二行\r");
}

TEST(Package, VelpackPacksEmptyFilesRefusesLinksAndLeavesNoPartialFile) {
#ifndef VEL_HAVE_VELPACK
  GTEST_SKIP() << "velpack is not built here";
#endif
  ScratchFolder scratch("setup-velpack");
  writeFile(scratch / "image", "IMAGE");
  writeFile(scratch / "licence", "L");
  writeFile(scratch / "product/empty", "");
  writeFile(scratch / "product/target.txt", "target");
  // Runs velpack over the whole product folder, sends its error output to scratch/log, and returns
  // the raw status from std::system.
  auto velpack = [&](const std::string& out) {
    std::string command = std::string(VEL_BINARY_DIR "/bin/velpack --installer ") +
                          (scratch / "image").string() + " --out " + (scratch / out).string() +
                          " --name V --version 1 --title T --systems L --licence " +
                          (scratch / "licence").string() + " --folder " +
                          (scratch / "product").string() + " 2>" + (scratch / "log").string();
    return std::system(command.c_str());
  };
  ASSERT_EQ(velpack("Setup"), 0);
  PackageInfo info = readPackage(*openFileSource(scratch / "Setup"));
  ASSERT_EQ(info.entries.size(), 2u);
  EXPECT_EQ(info.entries[0].relativePath, u"empty");
  EXPECT_EQ(info.entries[0].size, 0);

  // A link, to a file or to a folder, is refused by its own name; nothing is left behind.
  for (const char* link : {"link.txt", "linked-folder"}) {
    // The folder link points at the scratch root, which itself contains the product folder, so
    // following the link would lead back into the walk.
    if (std::string(link) == "link.txt")
      std::filesystem::create_symlink(scratch / "product/target.txt", scratch / "product" / link);
    else
      std::filesystem::create_directory_symlink(scratch.path(), scratch / "product" / link);
    EXPECT_NE(velpack("Refused"), 0);
    std::ifstream log(scratch / "log");
    std::string message((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(message.find((scratch / "product" / link).string() + " is a symbolic link"),
              std::string::npos)
        << message;
    // Neither the requested output file nor a ".partial" file beside it may remain after a
    // refusal.
    EXPECT_FALSE(std::filesystem::exists(scratch / "Refused"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "Refused.partial"));
    // Removing the link ensures the next pass meets exactly one link.
    std::filesystem::remove(scratch / "product" / link);
  }
}

TEST(Package, AHeaderWithoutFilesNeedsNoSpace) {
  // A header with only the five fixed fields and no entries; the licence length is the encoded
  // size of the licence block.
  BytesSource source(rawPackage(
      "img", "", u"L",
      u"A;\uFF1B1;\uFF1BT;\uFF1B" + decimal(encodeBlock(u"L").size()) + u";\uFF1BLinux"));
  PackageInfo info = readPackage(source);
  EXPECT_TRUE(info.entries.empty());
  // No files means zero bytes needed, which rounds to zero megabytes.
  EXPECT_EQ(neededMegabytes(info.neededBytes()), 0);
}

TEST(Package, NeededSpaceRoundsTiesToEven) {
  const std::int64_t mb = 1024 * 1024;
  EXPECT_EQ(neededMegabytes(0), 0);
  EXPECT_EQ(neededMegabytes(mb / 2 - 1), 0);          // below half a megabyte
  EXPECT_EQ(neededMegabytes(mb / 2), 0);              // 0.5 goes to the even 0
  EXPECT_EQ(neededMegabytes(3 * mb / 2), 2);          // 1.5 goes to the even 2
  EXPECT_EQ(neededMegabytes(mb * 34951 / 10000), 4);  // 3.4951 -> 3.50 -> 4 (rounded twice)
  EXPECT_EQ(neededMegabytes(1000 * mb), 1000);
}

TEST(Package, RefusesDamagedOrDangerousPackages) {
  const Text licence = u"许可";
  // The licence block's encoded length as decimal text; every valid header below carries it as its
  // fourth field.
  const Text t = decimal(encodeBlock(licence).size());
  const Text f = u";\uFF1B";
  const Text head = u"Velora" + f + u"1.0" + f + u"Title" + f;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Without checksums, as packages were made before them, and with one.
  std::string good = rawPackage("image", "abc", licence, head + t + f + u"Linux" + f + u"a.txt，3");
  // The "good" package has no checksum field; the next one carries the SHA-256 of "abc" as a third
  // part of the entry.
  ASSERT_NO_THROW(readPackage(BytesSource(good)));
  ASSERT_NO_THROW(readPackage(BytesSource(rawPackage(
      "image", "abc", licence, head + t + f + u"L" + f + u"a，3，" + fromUtf8(sha256Hex("abc"))))));
  std::string lengthBeforeStart = good;
  lengthBeforeStart[lengthBeforeStart.size() - 1] = '\x7F';  // a huge positive length
  std::string negativeLength = good;
  // 0xFF in the most significant length byte sets the sign bit of the 32-bit value.
  negativeLength[negativeLength.size() - 1] = '\xFF';
  const Case cases[] = {
      {"no package", "just a program image without anything appended"},
      {"empty file", ""},
      {"cut short", good.substr(0, good.size() - 10)},
      {"header length before the start", lengthBeforeStart},
      {"negative header length", negativeLength},
      {"licence length larger than the file",
       rawPackage("", "", licence, head + u"99999" + f + u"Linux")},
      {"licence length not a number", rawPackage("i", "", licence, head + u"x1" + f + u"Linux")},
      {"missing field", rawPackage("i", "", licence, head + t)},
      {"file size not a number",
       rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"a，3x")},
      {"file entry without size", rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"a")},
      {"file sizes beyond the file's start",
       rawPackage("", "abc", licence, head + t + f + u"L" + f + u"a，3" + f + u"b，1")},
      {"absolute path", rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"\\etc\\x，3")},
      {"slash path", rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"/etc/x，3")},
      {"drive path", rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"C:\\x，3")},
      {"parent component",
       rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"a\\..\\..\\x，3")},
      {"slash inside a component",
       rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"a\\../x，3")},
      {"data that does not match its checksum",
       rawPackage("i", "abd", licence,
                  head + t + f + u"L" + f + u"a，3，" + fromUtf8(sha256Hex("abc")))},
      {"a checksum that is not a SHA-256",
       rawPackage("i", "abc", licence, head + t + f + u"L" + f + u"a，3，abc")},
      {"short name with a parent",
       rawPackage("i", "", licence, u".." + f + u"1" + f + u"T" + f + t + f + u"L")},
  };
  for (const Case& c : cases)
    EXPECT_THROW(readPackage(BytesSource(c.bytes)), PackageError) << c.what;

  // Tampering with any single byte of the header block is refused or still reads sensibly; it
  // never reads outside the file.
  std::size_t headerStart =
      good.size() - 4 - encodeBlock(head + t + f + u"Linux" + f + u"a.txt，3").size();
  // Flips each header byte in turn with 0x55; each result must either throw PackageError or yield
  // entries that all end at or before licenceOffset.
  for (std::size_t i = headerStart; i < good.size() - 4; ++i) {
    std::string tampered = good;
    tampered[i] = static_cast<char>(tampered[i] ^ 0x55);
    try {
      PackageInfo info = readPackage(BytesSource(tampered));
      for (const FileEntry& e : info.entries) EXPECT_LE(e.offset + e.size, info.licenceOffset);
    } catch (const PackageError&) {
    }
  }
}

TEST(Package, BehindAProgramImageTheDataMustStartWhereTheImageEnds) {
  // The test program itself is the image.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  // Reads this test's own executable, so the image is a real program whose end the reader can
  // check.
  std::string image((std::istreambuf_iterator<char>(self)), {});
  const Text licence = u"L";
  const Text t = decimal(encodeBlock(licence).size());
  const Text head = u"V;\uFF1B1;\uFF1BT;\uFF1B" + t + u";\uFF1BLinux;\uFF1B";
  EXPECT_NO_THROW(readPackage(BytesSource(rawPackage(image, "abc", licence, head + u"a，3"))));
  // A size changed on the way (2 for 3) would copy a byte of the image's end.
  EXPECT_THROW(readPackage(BytesSource(rawPackage(image, "abc", licence, head + u"a，2"))),
               PackageError);
  // With the image one byte short, the data begins one byte earlier than where the program image
  // ends, and the package must be refused.
  EXPECT_THROW(readPackage(BytesSource(
                   rawPackage(image.substr(0, image.size() - 1), "abc", licence, head + u"a，3"))),
               PackageError);
}

TEST(Package, WriterRefusesPathsTheInstallerWouldRefuse) {
  ScratchFolder scratch("setup-package");
  writeFile(scratch / "image", "img");
  writeFile(scratch / "a", "a");
  // "..\a" would leave the install folder, so the writer throws before any bytes are produced.
  PackageDescription d{u"V", u"1", u"T", u"L", u"", {{u"..\\a", scratch / "a"}}};
  EXPECT_THROW(packageBytes(scratch, d), PackageError);
}

TEST(Package, FileSourceReadsAProgramFile) {
  ScratchFolder scratch("setup-package");
  std::string bytes = rawPackage("image", "abc", u"L",
                                 u"V;\uFF1B1;\uFF1BT;\uFF1B" + decimal(encodeBlock(u"L").size()) +
                                     u";\uFF1BLinux;\uFF1Bsub\\a，3");
  writeFile(scratch / "Setup", bytes);
  auto source = openFileSource(scratch / "Setup");
  PackageInfo info = readPackage(*source);
  ASSERT_EQ(info.entries.size(), 1u);
  EXPECT_EQ(source->read(info.entries[0].offset, 3), "abc");
  // The stored backslash path becomes a relative filesystem path with "/" separators;
  // entryFileName keeps only the last component.
  EXPECT_EQ(safeRelativePath(info.entries[0].relativePath), std::filesystem::path("sub/a"));
  EXPECT_EQ(entryFileName(info.entries[0].relativePath), u"a");
  // A missing file throws instead of returning an empty source.
  EXPECT_THROW(openFileSource(scratch / "missing"), PackageError);
}

}  // namespace
}  // namespace vel::setup
