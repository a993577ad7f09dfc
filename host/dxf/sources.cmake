set(VEL_HOST_DXF_SOURCES
  dxf_failure.cpp
  encoding.cpp
  sections.cpp
  tag_writer.cpp
  tags.cpp
  values.cpp)
