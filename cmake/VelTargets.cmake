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

# One GoogleTest binary registered with CTest: vel_add_test(name SOURCES ... LIBS ... [LABELS ...]
# [TIMEOUT seconds]). Unit tests (the default label) run again under the sanitizers; with
# VEL_UNIT_TESTS_ONLY the others are still defined (so that later target calls on them hold) but
# neither built by default nor registered. Each case is registered as "<binary>.<Suite>.<Case>",
# so that `ctest -R <binary>` picks one binary, and times out instead of hanging a run.
function(vel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(timeout ${ARG_TIMEOUT})
  if(NOT timeout)
    set(timeout 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(VEL_UNIT_TESTS_ONLY AND NOT "unit" IN_LIST labels)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if("unit" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY VEL_UNIT_TESTS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES LABELS "${labels}" ENVIRONMENT "VELORA_ACP=65001" TIMEOUT ${timeout})
endfunction()
