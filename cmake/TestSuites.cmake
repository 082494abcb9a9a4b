# Run by CTest when it reads the tests (never by the build): lists the tests of one GoogleTest
# program and writes its CTest tests into TM_TESTS_FILE: small suites that follow each other
# together, up to TM_PER_PROCESS tests a process, and a suite of more than TM_PER_PROCESS tests
# split into shares through GoogleTest's sharding variables. A process starts once per group or
# share instead of once per test: the start and exit of a sanitizer build of a test program cost
# about a second of CPU, more than most of its tests. TM_WEIGHT (default 1) scales the cost of
# each test of the program, so that CTest starts the programs whose tests take long first.
#   cmake -D TM_EXE=... -D TM_NAME=... -D TM_WORKDIR=... -D TM_TESTS_FILE=... -D TM_PER_PROCESS=N
#         -D TM_TIMEOUT=S [-D TM_WEIGHT=W] [-D TM_ALONE=SuiteA,SuiteB] -P TestSuites.cmake
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...) in script mode
execute_process(COMMAND "${TM_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${TM_WORKDIR}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
  TIMEOUT 120)
set(out "")
if(NOT status EQUAL 0)
  # Registered as a test that fails, so that a program that cannot list its tests is not skipped.
  string(APPEND out "add_test([==[${TM_NAME}:LISTING]==] \"${TM_EXE}\" --gtest_list_tests)\n")
  file(WRITE "${TM_TESTS_FILE}" "${out}")
  return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND suites)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
if(NOT TM_WEIGHT)
  set(TM_WEIGHT 1)
endif()
# add_entry(NAME FILTER COUNT [ENV]): one CTest test running the tests FILTER selects. Its cost
# (the tests it runs times the program's weight) lets CTest start the long ones first.
function(add_entry name filter count env)
  math(EXPR cost "${count} * ${TM_WEIGHT}")
  string(APPEND out "add_test([==[${name}]==] \"${TM_EXE}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${TM_WORKDIR}\" TIMEOUT ${TM_TIMEOUT} COST ${cost} ${env})\n")
  set(out "${out}" PARENT_SCOPE)
endfunction()
# Small suites that follow each other share a process, up to TM_PER_PROCESS tests:
# the test is named after all of them (program:SuiteA+SuiteB).
set(group_names "")
set(group_filter "")
set(group_count 0)
macro(flush_group)
  if(group_count GREATER 0)
    add_entry("${TM_NAME}:${group_names}" "${group_filter}" ${group_count} "")
  endif()
  set(group_names "")
  set(group_filter "")
  set(group_count 0)
endmacro()
# Suites named in TM_ALONE (separated by commas) run in a process of their own: they wait on a
# store's real clock, and CTest then runs other tests beside them.
string(REPLACE "," ";" alone "${TM_ALONE}")
foreach(suite IN LISTS suites)
  set(n ${count_${suite}})
  if(suite IN_LIST alone)
    flush_group()
    add_entry("${TM_NAME}:${suite}" "${suite}.*" ${n} "")
    continue()
  endif()
  if(n GREATER TM_PER_PROCESS)
    flush_group()
    math(EXPR shares "(${n} + ${TM_PER_PROCESS} - 1) / ${TM_PER_PROCESS}")
    math(EXPR last "${shares} - 1")
    foreach(i RANGE ${last})
      math(EXPR shown "${i} + 1")
      math(EXPR share_count "(${n} - ${i} + ${shares} - 1) / ${shares}")
      add_entry("${TM_NAME}:${suite}:${shown}of${shares}" "${suite}.*" ${share_count}
        "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${i}]==]")
    endforeach()
    continue()
  endif()
  math(EXPR total "${group_count} + ${n}")
  if(total GREATER TM_PER_PROCESS)
    flush_group()
  endif()
  if(group_count GREATER 0)
    string(APPEND group_names "+")
    string(APPEND group_filter ":")
  endif()
  string(APPEND group_names "${suite}")
  string(APPEND group_filter "${suite}.*")
  math(EXPR group_count "${group_count} + ${n}")
endforeach()
flush_group()
file(WRITE "${TM_TESTS_FILE}" "${out}")
