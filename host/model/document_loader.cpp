#include "host/model/document_loader.h"

#include <fstream>
#include <mutex>
#include <utility>

#include "platform/text.h"
#include "vel/host.h"

namespace vel::host {
namespace {

std::mutex hookMutex;
DrawingLoader& loaderHook() {
  static DrawingLoader hook;
  return hook;
}
DrawingSaver& saverHook() {
  static DrawingSaver hook;
  return hook;
}

// An ASCII DXF starts with group code 0 and SECTION, whatever the spacing and line ends.
bool looksLikeDxf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first, second;
  if (!std::getline(in, first) || !std::getline(in, second)) return false;
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(" \t\r\xEF\xBB\xBF");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  return trim(first) == "0" && trim(second) == "SECTION";
}

}  // namespace

DrawingLoader setDrawingLoader(DrawingLoader loader) {
  std::lock_guard lock(hookMutex);
  return std::exchange(loaderHook(), std::move(loader));
}

DrawingSaver setDrawingSaver(DrawingSaver saver) {
  std::lock_guard lock(hookMutex);
  return std::exchange(saverHook(), std::move(saver));
}

Drawing loadDrawing(const std::string& utf8Path) {
  DrawingLoader loader;
  {
    std::lock_guard lock(hookMutex);
    loader = loaderHook();
  }
  if (loader) return loader(utf8Path);
  Text name = fromUtf8(utf8Path);
  if (looksLikeDxf(utf8Path))
    throw Failure(acad::herr::kNotAvailable, u"本宿主尚不能读取图形文件：" + name);
  throw Failure(acad::herr::kNotADrawing, u"不是有效的图形文件：" + name);
}

void saveDrawing(const Drawing& drawing, const std::string& utf8Path) {
  DrawingSaver saver;
  {
    std::lock_guard lock(hookMutex);
    saver = saverHook();
  }
  if (!saver)
    throw Failure(acad::herr::kNotAvailable, u"本宿主尚不能保存图形文件：" + fromUtf8(utf8Path));
  saver(drawing, utf8Path);
}

}  // namespace vel::host
