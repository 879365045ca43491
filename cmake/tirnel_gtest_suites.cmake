# Read by CTest (a test include file): registers CTest tests for the
# GoogleTest suites of a test executable. Starting an executable costs more
# than most of its tests (under the sanitizers, seconds for the large ones),
# so suites share a process in groups: each CTest test runs up to
# TIRNEL_SUITES_PER_PROCESS suites, in listing order, and is named after them
# (prefix:First+Second+...), so a regex on a suite's name still finds it.
# Set by the including file: TIRNEL_SUITES_EXE, TIRNEL_SUITES_LIST (the cached
# registrations), TIRNEL_SUITES_PREFIX, TIRNEL_SUITES_ENV, TIRNEL_SUITES_TIMEOUT
# (per suite), TIRNEL_SUITES_WORKDIR, TIRNEL_SUITES_PER_PROCESS,
# TIRNEL_SUITES_OWN (suites that keep a process of their own),
# TIRNEL_SUITES_BRIEF (suites run in brief: each entry a suite, which then
# runs its first test only, or a suite and test as Suite.Test; empty outside
# the sanitizer tree). Brief suites are grouped only with each other, so the
# "brief" label names exactly them.

if(NOT EXISTS "${TIRNEL_SUITES_EXE}")
  add_test("${TIRNEL_SUITES_PREFIX}:NOT_BUILT" "${TIRNEL_SUITES_EXE}")
  return()
endif()

# The cached registrations name the brief list and the grouping they were
# made for: a change remakes them, as does a newer program or this file.
string(REPLACE ";" " " brief_key
  "brief: ${TIRNEL_SUITES_BRIEF} per process: ${TIRNEL_SUITES_PER_PROCESS} own: ${TIRNEL_SUITES_OWN}")
set(cached_key "")
if(EXISTS "${TIRNEL_SUITES_LIST}")
  file(STRINGS "${TIRNEL_SUITES_LIST}" cached_key LIMIT_COUNT 1)
endif()
if(NOT cached_key STREQUAL "# ${brief_key}" OR "${TIRNEL_SUITES_EXE}" IS_NEWER_THAN "${TIRNEL_SUITES_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${TIRNEL_SUITES_LIST}")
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
  foreach(suite IN LISTS TIRNEL_SUITES_OWN)
    list(FIND suites "${suite}" at)
    if(at LESS 0)
      string(APPEND script
        "add_test([==[${TIRNEL_SUITES_PREFIX}:OWN_PROCESS_NAMES_NO_SUITE:${suite}]==] false)\n")
    endif()
  endforeach()
  set(per_process "${TIRNEL_SUITES_PER_PROCESS}")
  if(NOT per_process MATCHES "^[1-9][0-9]*$")
    set(per_process 1)
  endif()
  # Writes the group kept in group_<kind> (suites) and filters_<kind>; form
  # is "brief" when its suites run in brief. (CTest reads this file without
  # the policies that let if() take TRUE as true: strings are compared.)
  macro(_tirnel_write_group kind form)
    if(NOT "${group_${kind}}" STREQUAL "")
      string(REPLACE ";" "+" name "${TIRNEL_SUITES_PREFIX}:${group_${kind}}")
      string(REPLACE ";" ":" filter "${filters_${kind}}")
      list(LENGTH group_${kind} count)
      # A hang still ends the group, but a group of slow suites on a loaded
      # machine is not cut short.
      math(EXPR timeout "${TIRNEL_SUITES_TIMEOUT} * ${count}")
      # A fresh tree has no timings of its own: the groups, which take
      # minutes, start first, and the many short tests fill the cores at the
      # end rather than a late group keeping one core busy alone. The suites
      # kept in a process of their own start before them all: among them is
      # the longest of all, one that starts a program in every case.
      set(cost "${count}")
      if(DEFINED cost_of_${kind})
        set(cost "${cost_of_${kind}}")
      endif()
      set(labels "")
      if("${form}" STREQUAL "brief")
        set(labels " LABELS brief")
      endif()
      string(APPEND script
        "add_test([==[${name}]==] [==[${TIRNEL_SUITES_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${TIRNEL_SUITES_WORKDIR}]==]"
        " TIMEOUT ${timeout}"
        " COST ${cost}"
        "${labels}"
        " ENVIRONMENT [==[${TIRNEL_SUITES_ENV}]==])\n")
      set(group_${kind} "")
      set(filters_${kind} "")
    endif()
  endmacro()
  math(EXPR cost_of_own "${per_process} * 2")
  # The brief and the whole suites fill groups of their own, side by side.
  foreach(kind brief whole own)
    set(group_${kind} "")
    set(filters_${kind} "")
  endforeach()
  foreach(suite IN LISTS suites)
    set(kind whole)
    if(brief_${suite})
      set(kind brief)
    endif()
    list(FIND TIRNEL_SUITES_OWN "${suite}" own)
    if(own GREATER_EQUAL 0)
      set(group_own "${suite}")
      set(filters_own "${filter_${suite}}")
      _tirnel_write_group(own ${kind})
      continue()
    endif()
    list(APPEND group_${kind} "${suite}")
    list(APPEND filters_${kind} "${filter_${suite}}")
    list(LENGTH group_${kind} count)
    if(count GREATER_EQUAL per_process)
      _tirnel_write_group(${kind} ${kind})
    endif()
  endforeach()
  _tirnel_write_group(whole whole)
  _tirnel_write_group(brief brief)
  file(WRITE "${TIRNEL_SUITES_LIST}" "${script}")
endif()
include("${TIRNEL_SUITES_LIST}")
