# Fuzz targets: fuzz/<name>.cpp of a library defines LLVMFuzzerTestOneInput.
#
# With TIRNEL_FUZZ (clang, scripts/fuzz.sh, build-fuzz/) each target links
# libFuzzer and every library is instrumented for coverage. In every other
# build the same source links the plain replay main instead: a program that
# feeds it each file named on its command line (folders are walked), and a
# CTest test <name>_corpus replays fuzz/corpus/<name>/ so that whatever the
# corpus holds, reproducers included, is checked by the ordinary suite.

option(TIRNEL_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

set(TIRNEL_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp")

if(TIRNEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TIRNEL_FUZZ needs clang (scripts/fuzz.sh sets it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  find_program(TIRNEL_LLD ld.lld)
  if(TIRNEL_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
  set(TIRNEL_FUZZ_IGNORELIST "${CMAKE_CURRENT_LIST_DIR}/sanitizer_ignorelist.txt")
  add_custom_target(fuzz_targets)
  # name, executable and seed corpus of every target, for scripts/fuzz.sh
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz_targets.txt" "")
endif()

# tirnel_fuzz_ignore_system_code(target): in the fuzz build, the target's
# use of system headers listed in sanitizer_ignorelist.txt goes unreported.
function(tirnel_fuzz_ignore_system_code target)
  if(TIRNEL_FUZZ)
    target_compile_options(${target} PRIVATE "-fsanitize-ignorelist=${TIRNEL_FUZZ_IGNORELIST}")
  endif()
endfunction()

# tirnel_add_fuzz_target(library name [QT] [GUI] [DEPS ...]): GUI for a
# target that paints, which keeps the platform's lifelong allocations out of
# the leak report as the widget tests do.
function(tirnel_add_fuzz_target lib name)
  cmake_parse_arguments(A "QT;GUI" "" "DEPS" ${ARGN})
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cpp")
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}")
  if(TIRNEL_FUZZ)
    add_executable(${name} ${source})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    add_dependencies(fuzz_targets ${name})
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz_targets.txt" "${name} ${CMAKE_BINARY_DIR}/fuzz/${name} ${corpus}\n")
  else()
    # One compile of the driver serves every target of the tree.
    if(NOT TARGET tirnel_fuzz_replay_main)
      add_library(tirnel_fuzz_replay_main OBJECT "${TIRNEL_FUZZ_REPLAY_MAIN}")
      target_compile_options(tirnel_fuzz_replay_main PRIVATE ${TIRNEL_WARNINGS})
    endif()
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE tirnel_fuzz_replay_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    add_test(NAME ${name}_corpus COMMAND ${name} "${corpus}")
    set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  target_compile_options(${name} PRIVATE ${TIRNEL_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  if(A_GUI)
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/gui_leak_suppressions.cpp")
  endif()
  target_link_libraries(${name} PRIVATE ${lib} ${A_DEPS})
endfunction()

# tirnel_add_fuzz_seeds(library [DEPS ...]): <library>_fuzz_seeds from
# fuzz/seeds.cpp, which writes the seed corpus with the library's own writers.
# Built only when asked for by name.
function(tirnel_add_fuzz_seeds lib)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(TIRNEL_FUZZ)
    return()
  endif()
  set(exe ${lib}_fuzz_seeds)
  add_executable(${exe} EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds.cpp")
  target_compile_options(${exe} PRIVATE ${TIRNEL_WARNINGS})
  target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS})
endfunction()
