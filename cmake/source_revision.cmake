# cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> -P source_revision.cmake
# Writes the first seven characters of the checkout's commit into the header,
# and touches the header only when they change, so that an unchanged revision
# rebuilds nothing.
set(revision "unknown")
find_program(TIRNEL_GIT git)
if(TIRNEL_GIT)
  execute_process(COMMAND "${TIRNEL_GIT}" -C "${SOURCE_DIR}" rev-parse HEAD
    OUTPUT_VARIABLE head RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${head}" 0 7 revision)
  endif()
endif()
set(text "#pragma once\n#define TIRNEL_SOURCE_REVISION \"${revision}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
