# Two precompiled headers, each built once and reused by the libraries: a header precompiled per
# target would cost more than it saves. tm_pch (the standard library and JSON) serves the
# libraries below the platform's views; tm_pch_ui adds the platform headers that nearly every
# screen includes, for the libraries that link the views. Names in quotes are found through the
# include folders, so that the header's text is the same in every clone (cmake/ccache-launcher).
set(TM_PCH_HEADERS <string> <string_view> <vector> <map> <memory> <functional> <optional> <any>
    <nlohmann/json.hpp>)
set(TM_PCH_UI_HEADERS ${TM_PCH_HEADERS} [["foundation/value.h"]] [["foundation/log.h"]]
    [["foundation/text.h"]] [["foundation/lifetime.h"]] [["ui/application.h"]] [["ui/controls.h"]]
    [["ui/navigation.h"]] [["ui/table_view.h"]])
set(TM_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
add_library(tm_pch STATIC ${TM_PCH_SOURCE})
target_link_libraries(tm_pch PUBLIC nlohmann_json::nlohmann_json)
target_precompile_headers(tm_pch PRIVATE ${TM_PCH_HEADERS})
# Made once the platform's targets exist (tm_ui_pch()).
macro(tm_ui_pch)
  add_library(tm_pch_ui STATIC ${TM_PCH_SOURCE})
  target_link_libraries(tm_pch_ui PUBLIC platform_ui)
  target_precompile_headers(tm_pch_ui PRIVATE ${TM_PCH_UI_HEADERS})
endmacro()

# tm_library(NAME DIR <dir> [DEPS ...]): one static library from every .cpp below <dir>
# (an interface library while the folder has no sources yet). Sources are globbed so that
# adding a file needs no edit here.
# INCLUDE names the include root the library's own headers are found under (platform/ or src/);
# a library sees the roots of what it links, so platform libraries never see src/.
function(tm_library name)
  cmake_parse_arguments(ARG "" "DIR;INCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(TARGET tm_pch_ui AND platform_ui IN_LIST ARG_DEPS)
      target_precompile_headers(${name} REUSE_FROM tm_pch_ui)
    else()
      target_precompile_headers(${name} REUSE_FROM tm_pch)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TM_LIBRARIES ${name})
endfunction()

# tm_build_paths(TARGET NAME VALUE [NAME VALUE ...]): defines each `build_paths::NAME` (declared in
# tests/support/build_paths.h) as VALUE for the target, in a small source made here. Paths of the
# clone kept out of the other sources' compile lines let a second clone reuse their cache entries.
function(tm_build_paths target)
  set(text "// Made by CMake (tm_build_paths): where this clone and its build are.\n")
  string(APPEND text "#include \"support/build_paths.h\"\n\nnamespace build_paths {\n\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args key value)
    string(APPEND text "const char* const ${key} = \"${value}\";\n")
  endwhile()
  string(APPEND text "\n}  // namespace build_paths\n")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
  target_sources(${target} PRIVATE ${file})
  set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tm_test(NAME DIR <dir> LIBS <libs>): one GoogleTest program from every .cpp below <dir>, linked
# with the test support and LIBS, each test registered in CTest so that they run in parallel.
function(tm_test name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM test_support)
  add_dependencies(${name} bundle)
  tm_register_suites(${name})
endfunction()

# tm_register_suites(TARGET): CTest lists the program's tests when it reads the tests (again only
# after the program was rebuilt) and runs one process per group of small suites, or per share of
# a large suite (cmake/TestSuites.cmake). The target's TM_TEST_WEIGHT property (a number, default
# 1) tells how long its tests take against the others', so that CTest starts them first; its
# TM_TEST_ALONE property names suites (separated by commas) that run in a process each.
function(tm_register_suites name)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  string(REGEX REPLACE "^test_" "" short ${name})
  file(GENERATE OUTPUT ${base}_suites_include.cmake CONTENT
"if(NOT EXISTS \"${base}_suites.cmake\" OR NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -D \"TM_EXE=$<TARGET_FILE:${name}>\" -D TM_NAME=${short}
    -D \"TM_WORKDIR=${CMAKE_BINARY_DIR}/bin\" -D \"TM_TESTS_FILE=${base}_suites.cmake\" -D TM_PER_PROCESS=8
    -D TM_TIMEOUT=600 -D \"TM_WEIGHT=$<TARGET_PROPERTY:${name},TM_TEST_WEIGHT>\"
    -D \"TM_ALONE=$<TARGET_PROPERTY:${name},TM_TEST_ALONE>\" -P \"${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake\")
endif()
include(\"${base}_suites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()
