set(VEL_HOST_MODEL_SOURCES
  drawing.cpp
)
