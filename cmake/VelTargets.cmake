# Target helpers. Every library is named vel_<name> with the alias Vel::<name>; `include/` is the
# only public include folder, and the project root is private to each target (for its own
# internal headers), so a library reaches another only through what that one declares in
# include/vel/. tests/boundaries_check.sh guards the rest.

# vel_library(name STATIC|SHARED|INTERFACE SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#             [EXPORTS exports.map] [OUTPUT_NAME name])
# A shared library exports exactly the symbols its exports.map lists and links with no undefined
# symbol left.
function(vel_library name kind)
  cmake_parse_arguments(ARG "" "EXPORTS;OUTPUT_NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(vel_${name} ${kind} ${ARG_SOURCES})
  add_library(Vel::${name} ALIAS vel_${name})
  if(kind STREQUAL "INTERFACE")
    target_include_directories(vel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(vel_${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  target_include_directories(vel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include
                                         PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(vel_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_OUTPUT_NAME)
    set_target_properties(vel_${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_EXPORTS)
    target_link_options(vel_${name} PRIVATE -Wl,--version-script=${ARG_EXPORTS} -Wl,--no-undefined)
    set_target_properties(vel_${name} PROPERTIES LINK_DEPENDS ${ARG_EXPORTS})
  endif()
endfunction()

# vel_program(name SOURCES ... LIBS ...)
function(vel_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# vel_benchmark(name SOURCES ... LIBS ...): a Google Benchmark binary, or a plain tool when
# PLAIN is given (the timing scripts call those).
function(vel_benchmark name)
  cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;LIBS" ${ARGN})
  vel_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  if(NOT ARG_PLAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
endfunction()

# One GoogleTest binary registered with CTest: vel_add_test(name SOURCES ... LIBS ... [LABELS ...]).
# Unit tests (the default label) run again under the sanitizers.
function(vel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if("unit" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY VEL_UNIT_TESTS ${name})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "VELORA_ACP=65001")
endfunction()
