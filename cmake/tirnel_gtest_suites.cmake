# Read by CTest (a test include file): registers one CTest test per GoogleTest
# suite of a test executable. Starting an executable costs more than most of
# its tests (under the sanitizers, well over half a second for the large
# ones), so a process per suite rather than per test.
# Set by the including file: TIRNEL_SUITES_EXE, TIRNEL_SUITES_LIST (the cached
# registrations), TIRNEL_SUITES_PREFIX, TIRNEL_SUITES_ENV, TIRNEL_SUITES_TIMEOUT,
# TIRNEL_SUITES_WORKDIR, TIRNEL_SUITES_BRIEF (suites run in brief: each entry a
# suite, which then runs its first test only, or a suite and test as
# Suite.Test; empty outside the sanitizer tree).

if(NOT EXISTS "${TIRNEL_SUITES_EXE}")
  add_test("${TIRNEL_SUITES_PREFIX}:NOT_BUILT" "${TIRNEL_SUITES_EXE}")
  return()
endif()

# The cached registrations name the brief list they were made for: a changed
# list remakes them.
string(REPLACE ";" " " brief_key "brief: ${TIRNEL_SUITES_BRIEF}")
set(cached_key "")
if(EXISTS "${TIRNEL_SUITES_LIST}")
  file(STRINGS "${TIRNEL_SUITES_LIST}" cached_key LIMIT_COUNT 1)
endif()
if(NOT cached_key STREQUAL "# ${brief_key}" OR "${TIRNEL_SUITES_EXE}" IS_NEWER_THAN "${TIRNEL_SUITES_LIST}")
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
  set(script "# ${brief_key}\n")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(suites "")
  set(tests "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a full stop, perhaps
    # followed by a comment naming the type or value parameter; their tests
    # follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(filter_${suite} "${suite}.*")
      set(first_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)" AND NOT "${suite}" STREQUAL "")
      set(test "${suite}.${CMAKE_MATCH_1}")
      list(APPEND tests "${test}")
      # A disabled test would make the brief form run nothing.
      if("${first_${suite}}" STREQUAL "" AND NOT test MATCHES "\\.DISABLED_")
        set(first_${suite} "${test}")
      endif()
    endif()
  endforeach()
  foreach(entry IN LISTS TIRNEL_SUITES_BRIEF)
    if(entry MATCHES "^([^.]+)\\.(.+)$")
      set(suite "${CMAKE_MATCH_1}")
      set(chosen "${entry}")
    else()
      set(suite "${entry}")
      set(chosen "${first_${suite}}")
    endif()
    # An entry that names no listed suite or test fails visibly rather than
    # running nothing, or the suite in full, unnoticed.
    list(FIND tests "${chosen}" at)
    if(at LESS 0)
      string(APPEND script
        "add_test([==[${TIRNEL_SUITES_PREFIX}:BRIEF_NAMES_NO_TEST:${entry}]==] false)\n")
      continue()
    endif()
    set(filter_${suite} "${chosen}")
    set(brief_${suite} TRUE)
  endforeach()
  foreach(suite IN LISTS suites)
    set(name "${TIRNEL_SUITES_PREFIX}:${suite}")
    set(labels "")
    if(brief_${suite})
      set(labels " LABELS brief")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${TIRNEL_SUITES_EXE}]==] [==[--gtest_filter=${filter_${suite}}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${TIRNEL_SUITES_WORKDIR}]==]"
      " TIMEOUT ${TIRNEL_SUITES_TIMEOUT}"
      "${labels}"
      " ENVIRONMENT [==[${TIRNEL_SUITES_ENV}]==])\n")
  endforeach()
  file(WRITE "${TIRNEL_SUITES_LIST}" "${script}")
endif()
include("${TIRNEL_SUITES_LIST}")
