# Helpers that declare a library, its test executable, its benchmarks and a
# program in a few lines each.

find_program(TIRNEL_CCACHE ccache)
if(TIRNEL_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${TIRNEL_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TIRNEL_CCACHE}")
endif()

if(TIRNEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

set(TIRNEL_WARNINGS -Wall -Wextra)

# Sources of the current folder, without its tests/, benchmarks/ and fuzz/.
function(_tirnel_glob_sources out)
  # Relative paths, so that folders above the library (a checkout named
  # "tests", say) cannot match the filter.
  file(GLOB_RECURSE found RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.hpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER found EXCLUDE REGEX "(^|/)(tests|benchmarks|fuzz)/")
  list(TRANSFORM found PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tirnel_add_library(name [SHARED] [QT] [INCLUDE_ROOT dir] [SOURCES ...]
#                    [EXCLUDE regex ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Without SOURCES every source below the folder is taken. Headers are included
# as "<folder>/<path>.h": the include root defaults to the folder's parent.
function(tirnel_add_library name)
  cmake_parse_arguments(A "SHARED;QT" "INCLUDE_ROOT" "SOURCES;EXCLUDE;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(A_SOURCES)
    set(sources ${A_SOURCES})
  else()
    _tirnel_glob_sources(sources)
  endif()
  foreach(rx IN LISTS A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()
  if(A_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  if(NOT A_INCLUDE_ROOT)
    get_filename_component(A_INCLUDE_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/.." ABSOLUTE)
  endif()
  target_include_directories(${name} PUBLIC "${A_INCLUDE_ROOT}")
  target_compile_options(${name} PRIVATE ${TIRNEL_WARNINGS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# tirnel_add_tests(library [QT] [SOURCES ...] [DEPS ...] [ENVIRONMENT var=value ...])
# One GoogleTest executable, <library>_tests, from tests/*.cpp. Fixture files
# live in tests/data, reachable as TIRNEL_TEST_DATA_DIR.
function(tirnel_add_tests lib)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(A_SOURCES)
    set(sources ${A_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h")
  endif()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${sources})
  # Test code is compiled without optimisation: it halves the time of the
  # largest part of the build, and the code under test keeps its own flags.
  target_compile_options(${exe} PRIVATE ${TIRNEL_WARNINGS} -O0)
  target_compile_definitions(${exe} PRIVATE
    TIRNEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TIRNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TIRNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENVIRONMENT}")
endfunction()

# tirnel_add_benchmarks(library [DEPS ...]): <library>_bench from benchmarks/*.cpp.
function(tirnel_add_benchmarks lib)
  if(NOT TIRNEL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe ${lib}_bench)
  add_executable(${exe} ${sources})
  target_compile_options(${exe} PRIVATE ${TIRNEL_WARNINGS})
  if(A_QT)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# tirnel_add_program(name [QT] SOURCES ... [DEPS ...]): a program's main, a few
# lines over a library.
function(tirnel_add_program name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TIRNEL_WARNINGS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

include(tirnel_fuzz)
