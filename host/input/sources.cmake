set(VEL_HOST_INPUT_SOURCES input_source.cpp script_syntax.cpp script_input.cpp terminal_input.cpp)
