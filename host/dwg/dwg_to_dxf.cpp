#include "host/dwg/dwg_to_dxf.h"

#include <algorithm>
#include <map>

#include "host/drawing/drawing.h"
#include "host/dwg/dwg_classes.h"
#include "host/dwg/dxf_assembly.h"
#include "host/dwg/header_variables.h"
#include "host/dwg/object_map.h"
#include "host/dwg/object_stream.h"

namespace vel::dwg {

std::string codePageName(int number) {
  // The file numbers code pages in a list of its own; these are the ones with a Windows name.
  static const std::map<int, const char*> kNames = {
      {28, "ANSI_1250"}, {29, "ANSI_1251"}, {30, "ANSI_1252"}, {31, "ANSI_936"},
      {32, "ANSI_1253"}, {33, "ANSI_1254"}, {34, "ANSI_1255"}, {35, "ANSI_1256"},
      {36, "ANSI_1257"}, {37, "ANSI_874"},  {38, "ANSI_932"},  {39, "ANSI_936"},
      {40, "ANSI_949"},  {41, "ANSI_950"},  {42, "ANSI_1361"}, {44, "ANSI_1258"},
  };
  auto it = kNames.find(number);
  return it == kNames.end() ? "ANSI_1252" : it->second;
}

namespace {

struct Tally {
  int count = 0;
  std::uint64_t firstHandle = 0;
  std::string firstProblem;
  // An entity, or an object that failed to decode: something the user may miss on paper. Other
  // objects without a decoder (materials, scales, visual styles, dynamic-block parameters ...)
  // draw nothing, and a line each would bury the warnings that matter.
  bool noticeable = false;
};

std::vector<std::string> warningsOf(const std::map<std::string, Tally>& undecoded) {
  std::vector<std::string> out;
  std::string unseen;
  int unseenCount = 0;
  for (const auto& [kind, t] : undecoded) {
    if (!t.noticeable) {
      unseen += (unseen.empty() ? "" : "、") + kind + " " + std::to_string(t.count) + " 个";
      unseenCount += t.count;
      continue;
    }
    std::string w = "DWG 对象 " + host::formatHandle(t.firstHandle) + " (" + kind + ") 未能解码";
    if (!t.firstProblem.empty()) w += "：" + t.firstProblem;
    if (t.count > 1) w += "；同类共 " + std::to_string(t.count) + " 个";
    out.push_back(std::move(w));
  }
  if (unseenCount > 0)
    out.push_back("DWG 文件中 " + std::to_string(unseenCount) + " 个不出图的对象未能解码（" +
                  unseen + "）");
  return out;
}

bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The file keeps anonymous blocks as "*U", "*D" ... and every paper space but the active one as
// "*Paper_Space"; DXF numbers them by their place in the block table ("*U25", "*Paper_Space0").
void numberAnonymousBlocks(DwgContent& content) {
  for (const auto& [h, table] : content.objects) {
    if (table.kind != "TABLE" || table.name != "BLOCK_RECORD") continue;
    // The first two are *Model_Space and *Paper_Space, outside the count.
    for (std::size_t i = 2; i < table.owned.size(); ++i) {
      auto it = content.objects.find(table.owned[i]);
      if (it == content.objects.end()) continue;
      std::string& name = it->second.name;
      bool anonymous = name.size() == 2 && name[0] == '*';
      if (anonymous || sameText(name, "*Paper_Space")) name += std::to_string(i - 2);
    }
  }
}

}  // namespace

DxfFromDwg convertToDxf(const DwgParts& parts) {
  DwgContent content;
  content.acadVer = "AC" + std::to_string(parts.format.version);
  content.codePage = codePageName(parts.codePage);
  content.classes = readClasses(parts.classes, parts.format, parts.maintenance);
  ObjectMap map = readObjectMap(parts.handles);
  DxfFromDwg result;
  // The drawing stands without its header variables (the model has defaults for each); the user
  // learns that units and scales may be off.
  try {
    content.header = readHeaderVariables(parts.header, parts.format, parts.maintenance);
  } catch (const BitOverrun& e) {
    result.warnings.push_back(std::string("DWG 文件的系统变量未能解码：") + e.what());
  }

  ObjectSource source{parts.objects, parts.format, &content.classes};
  std::map<std::string, Tally> undecoded;
  for (const auto& [handle, offset] : map) {
    ObjectOutcome outcome = decodeObjectAt(source, handle, offset);
    if (outcome.object) {
      content.objects.emplace(handle, std::move(*outcome.object));
      continue;
    }
    if (outcome.skeleton) content.skeletons.emplace(handle, std::move(*outcome.skeleton));
    Tally& t = undecoded[outcome.kind];
    if (t.count++ == 0) {
      t.firstHandle = handle;
      t.firstProblem = outcome.problem;
    }
    t.noticeable =
        t.noticeable || !outcome.problem.empty() || (outcome.skeleton && outcome.skeleton->entity);
  }
  numberAnonymousBlocks(content);
  result.text = writeDxfText(content);
  for (auto& w : warningsOf(undecoded)) result.warnings.push_back(std::move(w));
  return result;
}

}  // namespace vel::dwg
