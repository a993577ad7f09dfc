// The container layer of the DWG reader: from the bytes of a file to the raw, decompressed bytes of
// its sections, for every version the reader knows. What the sections mean (header variables,
// classes, objects) is decoded above this layer; here only pages, maps, compression and checksums
// are undone, and every size and offset the file states is checked before it is used.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vel::dwg {

// AC1014, AC1015, AC1018, AC1021, AC1024, AC1027, AC1032 in file order.
enum class DwgVersion { kR14, kR2000, kR2004, kR2007, kR2010, kR2013, kR2018 };

struct DwgSections {
  DwgVersion version = DwgVersion::kR2000;
  std::string magic;           // the first six bytes: "AC1015" ...
  int maintenanceVersion = 0;  // byte 0x0B of the file
  int codePage = 0;            // the code page number at 0x13 (30 is ANSI_1252, 39 ANSI_936 ...)

  // Each section below starts at its first byte. From R2004 on (except R2007) a section decodes to
  // whole pages, so it may go on with zeros past its content; readers go by the sizes it states.

  // Header variables, from their start sentinel to their end sentinel, as stored.
  std::string header;
  // Classes, from their start sentinel to their end sentinel, as stored.
  std::string classes;
  // The object map: chunks of big-endian size, handle and offset deltas, ending with a chunk of 2.
  std::string handles;
  // Where the object map's offsets point. Up to R2000 they are absolute file offsets, so this holds
  // the whole file; from R2004 on it is the AcDb:AcDbObjects section and offsets count from its
  // start. Either way an object starts at objects[objectsBase + offset]; objectsBase is 0 in both.
  std::string objects;
  std::size_t objectsBase = 0;

  // Every other section the file holds, by its name: AcDb:Template (MEASUREMENT),
  // AcDb:ObjFreeSpace, AcDb:AuxHeader, AcDb:AppInfo, AcDb:SummaryInfo, AcDb:Preview ... Up to R2000
  // the locator records 3, 4 and 5 appear here as AcDb:ObjFreeSpace, AcDb:Template and
  // AcDb:AuxHeader.
  std::map<std::string, std::string, std::less<>> others;
};

// fileName only names the drawing in failures. A file that cannot be read whole is refused with
// the host failure (dxf::failAt) saying what is wrong; nothing here reads or writes files.
DwgSections readDwgSections(std::string_view file, const std::string& fileName);

// "R2000" for kR2000 ..., for messages.
std::string_view versionName(DwgVersion version);

}  // namespace vel::dwg
