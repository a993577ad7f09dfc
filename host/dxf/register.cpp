// Gives the host its DXF reader and writer when velhost loads.
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/model/document_loader.h"

namespace vel::dxf {
namespace {

const bool registered = [] {
  host::setDrawingLoader(&readDxfFile);
  host::setDrawingSaver(&writeDxfFile);
  return true;
}();

}  // namespace
}  // namespace vel::dxf
