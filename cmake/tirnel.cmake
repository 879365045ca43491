# Helpers that declare a library, its test executable, its benchmarks and a
# program in a few lines each.

include(CheckLinkerFlag)

# A launcher given on the command line (the build-cost script's timer) wins.
find_program(TIRNEL_CCACHE ccache)
if(TIRNEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${TIRNEL_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TIRNEL_CCACHE}")
endif()

# Unity batches and precompiled headers: most of a clean build was the same
# Qt, standard and GoogleTest headers parsed again for every file. The batch
# size trades a clean build against the rebuild after a one-file change.
option(TIRNEL_UNITY "Compile the project's targets in unity batches" ON)
set(TIRNEL_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
# The few targets of many files (the shell, its tests, the model, the engine)
# were most of a clean build: their files share nearly every header and
# template, so a batch four times larger costs little more than one of eight
# files, and they keep enough batches to use a machine's cores.
set(TIRNEL_UNITY_LARGE_TARGET_FILES 64 CACHE STRING "Source files from which a target gets the large batches")
set(TIRNEL_UNITY_LARGE_BATCH_SIZE 32 CACHE STRING "Source files per unity batch of a large target")
# Such a batch takes up to 3 GB to compile (more under the sanitizers): a
# build as wide as a large machine's cores would run out of memory, so these
# compiles share a pool sized by the machine's memory.
cmake_host_system_information(RESULT _tirnel_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _tirnel_large_jobs "${_tirnel_memory_mb} / 3500")
if(_tirnel_large_jobs LESS 1)
  set(_tirnel_large_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tirnel_large_unity=${_tirnel_large_jobs})
option(TIRNEL_PCH "Precompile the common headers of the project's targets" ON)
# The agent's tests each bring several of its nested namespaces into scope
# with using-directives, whose names clash once files share a batch.
set(TIRNEL_UNITY_EXCLUDED cirrow_tests CACHE STRING "Targets compiled file by file")

# lld links the large test executables several times faster than ld.bfd.
set(TIRNEL_LINKER lld CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(TIRNEL_LINKER)
  check_linker_flag(CXX "-fuse-ld=${TIRNEL_LINKER}" TIRNEL_HAVE_LINKER_${TIRNEL_LINKER})
  if(TIRNEL_HAVE_LINKER_${TIRNEL_LINKER})
    add_link_options("-fuse-ld=${TIRNEL_LINKER}")
  endif()
endif()

# full: the build type's -g; lines: -g1, enough for backtraces and sanitizer
# reports at a fraction of the cost (CI uses it); none: -g0.
set(TIRNEL_DEBUG_INFO full CACHE STRING "Debug information: full, lines or none")
set_property(CACHE TIRNEL_DEBUG_INFO PROPERTY STRINGS full lines none)
if(TIRNEL_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(TIRNEL_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(NOT TIRNEL_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "TIRNEL_DEBUG_INFO must be full, lines or none, not ${TIRNEL_DEBUG_INFO}")
endif()

if(TIRNEL_SANITIZE)
  # -O1 runs the suite markedly faster than -O0 and keeps the reports exact
  # enough with frame pointers; test code keeps its own -O0.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # gcc's sanitizers' records of every check and global gave a position-
  # independent test program two million start-up relocations; its programs
  # are linked at a fixed address instead (libraries stay position-
  # independent). clang's leak check loses the platform's screens in such a
  # program, and its start costs only a twentieth of a second more without.
  add_link_options($<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<CXX_COMPILER_ID:GNU>>:-no-pie>)
  # The code asks for the address sanitizer by gcc's macro, which clang
  # defines only from version 16; the list names system code whose reports
  # are not ours to mend.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
      add_compile_definitions(__SANITIZE_ADDRESS__=1)
    endif()
    set(_tirnel_ignorelist "${CMAKE_CURRENT_LIST_DIR}/sanitizer_ignorelist.txt")
    add_compile_options("-fsanitize-ignorelist=${_tirnel_ignorelist}")
    # Its hash among the flags, so that an edit of it recompiles what it
    # covers (scripts/build.sh has the compiler cache hash it too).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tirnel_ignorelist}")
    file(SHA1 "${_tirnel_ignorelist}" _tirnel_ignorelist_hash)
    string(SUBSTRING "${_tirnel_ignorelist_hash}" 0 12 _tirnel_ignorelist_hash)
    add_compile_definitions(TIRNEL_SANITIZER_IGNORELIST=${_tirnel_ignorelist_hash})
    # The runtime as one shared library, as gcc links it: a preloaded
    # library (faketime's) then comes before it; a runtime linked into each
    # program hangs in such a library's first clock call.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _tirnel_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_tirnel_asan_runtime_dir "${_tirnel_asan_runtime}" DIRECTORY)
    add_link_options(-shared-libsan "-Wl,-rpath,${_tirnel_asan_runtime_dir}")
  endif()
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

set(TIRNEL_WARNINGS -Wall -Wextra)

# Headers that nearly every file of the project includes, parsed once per
# target. Project headers stay out: they change too often to be worth it.
set(TIRNEL_PCH_STD <algorithm> <array> <cstdint> <functional> <map> <memory> <set>
  <stdexcept> <string> <utility> <vector>)
set(TIRNEL_PCH_QT <QtGlobal> <QObject> <QString> <QStringList> <QByteArray> <QList>
  <QVector> <QMap> <QHash> <QVariant> <QUuid> <QFile> <QDir> <QDateTime>)
set(TIRNEL_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
# The containers of the model, the engine and the core's bit vector: a third
# of what a batch of the shell's tests parsed was these, again per batch.
set(TIRNEL_PCH_BOOST <boost/multi_index_container.hpp> <boost/multi_index/member.hpp>
  <boost/multi_index/mem_fun.hpp> <boost/multi_index/ordered_index.hpp>
  <boost/multi_index/sequenced_index.hpp> <boost/multi_index/random_access_index.hpp>
  <boost/dynamic_bitset.hpp> <boost/range/any_range.hpp>)
# For the targets that link Qt Widgets (and, for their tests, Qt Test) only:
# the headless libraries never see these.
set(TIRNEL_PCH_WIDGETS <QAction> <QApplication> <QWidget> <QLabel> <QVBoxLayout>
  <QHBoxLayout> <QGridLayout> <QPainter> <QImage> <QIcon> <QColor> <QLineEdit>
  <QComboBox> <QListView> <QToolBar> <QSpinBox> <QPushButton> <QToolButton>
  <QStackedWidget> <QStandardItemModel> <QUndoStack> <QMouseEvent> <QKeyEvent>
  <QCoreApplication> <QTimer> <QPointer>)
# Not <QTest>: it tests QT_NETWORK_LIB, which only some of these tests define,
# and a header made with or without it is refused by the others.
set(TIRNEL_PCH_WIDGETS_TEST <QSignalSpy> <QTemporaryDir>)

# Whether target compiles with lib's headers: it links lib itself, or lib
# comes with a target it links (a private link of those brings no headers).
function(_tirnel_links out target lib)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo)
  endif()
  set(seen)
  set(found FALSE)
  if(lib IN_LIST todo)
    set(found TRUE)
  endif()
  while(todo AND NOT found)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    set(links)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(link STREQUAL lib)
        set(found TRUE)
        break()
      endif()
      if(NOT link MATCHES "^\\$<")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# _tirnel_speed_up(target QT? TEST? UNITY?): unity batches and precompiled
# headers. A target of a few files gains nothing from a precompiled header of
# its own.
function(_tirnel_speed_up target qt test unity)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(TIRNEL_UNITY AND unity AND NOT target IN_LIST TIRNEL_UNITY_EXCLUDED)
    set(batch ${TIRNEL_UNITY_BATCH_SIZE})
    if(count GREATER_EQUAL TIRNEL_UNITY_LARGE_TARGET_FILES)
      set(batch ${TIRNEL_UNITY_LARGE_BATCH_SIZE})
      set_target_properties(${target} PROPERTIES JOB_POOL_COMPILE tirnel_large_unity)
    endif()
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # C files declare their helpers static under the same names; the few of
    # them stay translation units of their own.
    get_target_property(all_sources ${target} SOURCES)
    list(FILTER all_sources INCLUDE REGEX "\\.c$")
    if(all_sources)
      set_source_files_properties(${all_sources} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    # GCC takes a source file included into a batch for a header and warns
    # that its classes hold types of the file's anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  endif()
  if(TIRNEL_PCH AND count GREATER_EQUAL 4)
    set(headers ${TIRNEL_PCH_STD})
    set(widgets FALSE)
    if(qt)
      list(APPEND headers ${TIRNEL_PCH_QT} ${TIRNEL_PCH_BOOST})
      _tirnel_links(widgets ${target} Qt5::Widgets)
      if(widgets AND test)
        _tirnel_links(widgets ${target} Qt5::Test)
      endif()
    endif()
    if(test)
      list(APPEND headers ${TIRNEL_PCH_TEST})
    endif()
    if(widgets)
      list(APPEND headers ${TIRNEL_PCH_WIDGETS})
      if(test)
        list(APPEND headers ${TIRNEL_PCH_WIDGETS_TEST})
      endif()
    endif()
    # One header per kind of target, compiled once and shared: a header of
    # its own per target cost each target a compile of it and 80-125 MB.
    # Programs are compiled position-independent as executables, libraries
    # as shared code: a header made for the one is refused by the other.
    get_target_property(type ${target} TYPE)
    set(kind lib)
    if(test)
      set(kind test)
    elseif(type STREQUAL "EXECUTABLE")
      set(kind program)
    endif()
    if(qt)
      set(kind ${kind}_qt)
    endif()
    if(widgets)
      set(kind ${kind}_widgets)
    endif()
    set(donor tirnel_pch_${kind})
    if(NOT TARGET ${donor})
      # C++ headers only, for the targets that also hold C files; the
      # header's own closing angle would end the expression early.
      list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>")
      list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
      list(TRANSFORM headers APPEND ">")
      if(type STREQUAL "EXECUTABLE")
        add_executable(${donor} "${PROJECT_SOURCE_DIR}/cmake/pch_donor.cpp")
      else()
        add_library(${donor} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch_donor.cpp")
      endif()
      # The flags that decide whether a compile may use the header: those of
      # the targets that share it.
      target_compile_options(${donor} PRIVATE ${TIRNEL_WARNINGS})
      if(test)
        target_compile_options(${donor} PRIVATE -O0)
        if(TIRNEL_SANITIZE)
          target_compile_options(${donor} PRIVATE -fno-sanitize=null,alignment)
        endif()
        target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
      endif()
      if(widgets)
        target_link_libraries(${donor} PRIVATE Qt5::Widgets)
        if(test)
          target_link_libraries(${donor} PRIVATE Qt5::Test)
        endif()
      elseif(qt)
        target_link_libraries(${donor} PRIVATE Qt5::Core)
      endif()
      target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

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
  # Each function and datum in a section of its own, so that a program's link
  # drops what it never reaches: objects are batched, and one call into a
  # batch would otherwise bring in every library the whole batch uses, all
  # loaded at every start (the crash monitor needs Qt Core alone).
  target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  _tirnel_speed_up(${name} "${A_QT}" FALSE TRUE)
  _tirnel_record_headers(${name} "${A_INCLUDE_ROOT}" ${sources})
endfunction()

# The headers of a C++ library, as its users include them, for the header
# check of tirnel_add_header_check.
function(_tirnel_record_headers name root)
  set(headers)
  set(has_cpp FALSE)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(source MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    elseif(source MATCHES "\\.(h|hpp)$")
      file(RELATIVE_PATH relative "${root}" "${source}")
      if(relative MATCHES "^\\.\\./")
        set(relative "${source}")
      endif()
      list(APPEND headers "${relative}")
    endif()
  endforeach()
  if(has_cpp AND headers)
    set_property(GLOBAL APPEND PROPERTY TIRNEL_HEADER_CHECK_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY TIRNEL_HEADER_CHECK_${name} "${headers}")
  endif()
endfunction()

# tirnel_add_header_check()
# One translation unit that includes every header of every C++ library, so
# that two different classes of one name (which no single library's build
# sees, and the linker takes for one) fail the build. Called once, after
# every library is added.
function(tirnel_add_header_check)
  get_property(libraries GLOBAL PROPERTY TIRNEL_HEADER_CHECK_LIBRARIES)
  set(content "// Generated by tirnel_add_header_check: every library header in one translation unit.\n")
  foreach(library IN LISTS libraries)
    get_property(headers GLOBAL PROPERTY TIRNEL_HEADER_CHECK_${library})
    string(APPEND content "\n// ${library}\n")
    foreach(header IN LISTS headers)
      string(APPEND content "#include \"${header}\"\n")
    endforeach()
  endforeach()
  set(file "${CMAKE_BINARY_DIR}/header_check/all_headers.cpp")
  # Written only when it changes, so a reconfigure does not rebuild it.
  file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
  add_library(tirnel_header_check OBJECT "${file}")
  target_link_libraries(tirnel_header_check PRIVATE ${libraries})
  target_compile_options(tirnel_header_check PRIVATE ${TIRNEL_WARNINGS} -O0 -g0)
endfunction()

# tirnel_add_tests(library [QT] [GUI] [SOURCES ...] [DEPS ...] [ENVIRONMENT var=value ...]
#                  [BRIEF_UNDER_SANITIZERS suite|suite.test ...]
#                  [SUITES_PER_PROCESS n] [OWN_PROCESS suite ...])
# One GoogleTest executable, <library>_tests, from tests/*.cpp. Fixture files
# live in tests/data, reachable as TIRNEL_TEST_DATA_DIR. GUI: the tests show
# widgets, and the sanitizers are told what the platform keeps.
# BRIEF_UNDER_SANITIZERS: suites that only drive widgets through code other
# suites run under the sanitizers; the sanitizer tree runs one test of each
# (the one named, or the suite's first), labelled "brief", and the normal
# tree all of them.
# SUITES_PER_PROCESS: up to n suites run in one process, one CTest test named
# after them all (lib:First+Second+...); 1 by default. OWN_PROCESS: suites
# that still run alone (those about a fresh start, or that a suite before them
# disturbs).
function(tirnel_add_tests lib)
  cmake_parse_arguments(A "QT;GUI" "SUITES_PER_PROCESS" "SOURCES;DEPS;ENVIRONMENT;BRIEF_UNDER_SANITIZERS;OWN_PROCESS" ${ARGN})
  if(NOT A_SUITES_PER_PROCESS)
    set(A_SUITES_PER_PROCESS 1)
  endif()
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
  if(A_GUI)
    list(APPEND sources "${PROJECT_SOURCE_DIR}/cmake/sanitizer_keep_loaded.cpp"
         "${PROJECT_SOURCE_DIR}/cmake/gui_leak_suppressions.cpp")
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${sources})
  # Test code is compiled without optimisation: it halves the time of the
  # largest part of the build, and the code under test keeps its own flags.
  target_compile_options(${exe} PRIVATE ${TIRNEL_WARNINGS} -O0)
  if(TIRNEL_SANITIZE)
    # These two checks instrument every pointer access and cost a quarter of
    # the test code's compile; AddressSanitizer still stops a null access, and
    # the code under test keeps every check.
    target_compile_options(${exe} PRIVATE -fno-sanitize=null,alignment)
  endif()
  target_compile_definitions(${exe} PRIVATE
    TIRNEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TIRNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TIRNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  _tirnel_speed_up(${exe} "${A_QT}" TRUE TRUE)
  # CTest tests over groups of suites (cmake/tirnel_gtest_suites.cmake),
  # listed when CTest starts and the executable is newer than the last listing.
  set(brief "")
  if(TIRNEL_SANITIZE)
    set(brief ${A_BRIEF_UNDER_SANITIZERS})
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TIRNEL_SUITES_EXE [==[$<TARGET_FILE:${exe}>]==])
set(TIRNEL_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake]==])
set(TIRNEL_SUITES_PREFIX [==[${lib}]==])
set(TIRNEL_SUITES_ENV [==[QT_QPA_PLATFORM=offscreen;${A_ENVIRONMENT}]==])
set(TIRNEL_SUITES_TIMEOUT 900)
set(TIRNEL_SUITES_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TIRNEL_SUITES_BRIEF [==[${brief}]==])
set(TIRNEL_SUITES_PER_PROCESS ${A_SUITES_PER_PROCESS})
set(TIRNEL_SUITES_OWN [==[${A_OWN_PROCESS}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/tirnel_gtest_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# tirnel_add_test_translations(library file.ts ...): compiles the listed
# tests/data translation sources with lrelease into the build tree, for the
# library's tests as TIRNEL_TEST_QM_DIR.
function(tirnel_add_test_translations lib)
  find_program(TIRNEL_LRELEASE NAMES lrelease lrelease-qt5 PATHS /usr/lib/qt5/bin REQUIRED)
  set(exe ${lib}_tests)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/test_translations")
  set(outputs)
  foreach(ts ${ARGN})
    get_filename_component(base "${ts}" NAME_WE)
    set(qm "${dir}/${base}.qm")
    add_custom_command(OUTPUT "${qm}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
      COMMAND "${TIRNEL_LRELEASE}" -silent "${CMAKE_CURRENT_SOURCE_DIR}/tests/data/${ts}" -qm "${qm}"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/data/${ts}" VERBATIM)
    list(APPEND outputs "${qm}")
  endforeach()
  add_custom_target(${exe}_translations DEPENDS ${outputs})
  add_dependencies(${exe} ${exe}_translations)
  target_compile_definitions(${exe} PRIVATE TIRNEL_TEST_QM_DIR="${dir}")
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
  # Batched like the tests: a library's benchmarks share their heavy headers.
  _tirnel_speed_up(${exe} "${A_QT}" FALSE TRUE)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# An installed desktop program keeps its companions (the crash monitor and
# reporter, which it starts from its own folder) and its shipped folders in one
# folder; bin/ gets a link to it.
set(TIRNEL_PROGRAM_INSTALL_DIR "lib/tirnel")

# tirnel_add_program(name [QT] [INSTALL] SOURCES ... [DEPS ...]): a program's
# main, a few lines over a library; INSTALL puts it in that folder.
function(tirnel_add_program name)
  cmake_parse_arguments(A "QT;INSTALL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION "${TIRNEL_PROGRAM_INSTALL_DIR}")
  endif()
  target_compile_options(${name} PRIVATE ${TIRNEL_WARNINGS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,--as-needed)
endfunction()

include(tirnel_fuzz)
