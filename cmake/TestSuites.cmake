# Run by CTest when it reads the tests (never by the build): lists the tests of one GoogleTest
# program and writes one CTest test per suite into TM_TESTS_FILE. A suite of more than
# TM_PER_PROCESS tests is split into shares through GoogleTest's sharding variables. A process
# then starts once per suite or share instead of once per test: the start of a sanitizer build of
# a test program costs more than most of its tests.
#   cmake -D TM_EXE=... -D TM_NAME=... -D TM_WORKDIR=... -D TM_TESTS_FILE=... -D TM_PER_PROCESS=N
#         -D TM_TIMEOUT=S -P TestSuites.cmake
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
foreach(suite IN LISTS suites)
  set(n ${count_${suite}})
  math(EXPR shares "(${n} + ${TM_PER_PROCESS} - 1) / ${TM_PER_PROCESS}")
  if(shares LESS 1)
    set(shares 1)
  endif()
  math(EXPR last "${shares} - 1")
  foreach(i RANGE ${last})
    set(name "${TM_NAME}:${suite}")
    set(env "")
    if(shares GREATER 1)
      math(EXPR shown "${i} + 1")
      set(name "${name}:${shown}of${shares}")
      set(env "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${i}]==]")
    endif()
    string(APPEND out "add_test([==[${name}]==] \"${TM_EXE}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${TM_WORKDIR}\" TIMEOUT ${TM_TIMEOUT} ${env})\n")
  endforeach()
endforeach()
file(WRITE "${TM_TESTS_FILE}" "${out}")
