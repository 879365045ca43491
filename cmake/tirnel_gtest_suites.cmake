# Read by CTest (a test include file): registers one CTest test per GoogleTest
# suite of a test executable. Starting an executable costs more than most of
# its tests (under the sanitizers, well over half a second for the large
# ones), so a process per suite rather than per test.
# Set by the including file: TIRNEL_SUITES_EXE, TIRNEL_SUITES_LIST (the cached
# registrations), TIRNEL_SUITES_PREFIX, TIRNEL_SUITES_ENV, TIRNEL_SUITES_TIMEOUT,
# TIRNEL_SUITES_WORKDIR.

if(NOT EXISTS "${TIRNEL_SUITES_EXE}")
  add_test("${TIRNEL_SUITES_PREFIX}:NOT_BUILT" "${TIRNEL_SUITES_EXE}")
  return()
endif()

if(NOT EXISTS "${TIRNEL_SUITES_LIST}" OR "${TIRNEL_SUITES_EXE}" IS_NEWER_THAN "${TIRNEL_SUITES_LIST}")
  execute_process(
    COMMAND "${TIRNEL_SUITES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TIRNEL_SUITES_WORKDIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result
    TIMEOUT 120)
  if(NOT listing_result EQUAL 0)
    # A program that cannot even list its tests fails visibly, in a test of
    # its own, rather than vanishing from the suite; nothing is cached.
    add_test("${TIRNEL_SUITES_PREFIX}:LISTING" "${TIRNEL_SUITES_EXE}" --gtest_list_tests)
    return()
  endif()
  set(script "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a full stop, perhaps
    # followed by a comment naming the type or value parameter.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${TIRNEL_SUITES_PREFIX}:${suite}")
      string(APPEND script
        "add_test([==[${name}]==] [==[${TIRNEL_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${TIRNEL_SUITES_WORKDIR}]==]"
        " TIMEOUT ${TIRNEL_SUITES_TIMEOUT}"
        " ENVIRONMENT [==[${TIRNEL_SUITES_ENV}]==])\n")
    endif()
  endforeach()
  file(WRITE "${TIRNEL_SUITES_LIST}" "${script}")
endif()
include("${TIRNEL_SUITES_LIST}")
