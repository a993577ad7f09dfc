set(VEL_HOST_DXF_SOURCES
  block_links.cpp
  dxf_failure.cpp
  dxf_reader.cpp
  dxf_writer.cpp
  encoding.cpp
  entity_fields.cpp
  entity_reader.cpp
  entity_tags.cpp
  hatch_path_patch.cpp
  record_view.cpp
  sections.cpp
  tag_patch.cpp
  tag_writer.cpp
  tags.cpp
  values.cpp)
# The registration needs the host's loader hook, which the model folder provides.
if("document_loader.cpp" IN_LIST VEL_HOST_MODEL_SOURCES)
  list(APPEND VEL_HOST_DXF_SOURCES register.cpp)
endif()
