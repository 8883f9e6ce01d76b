# Common flags and helpers for every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Narrow text in the binaries is GBK, sources are UTF-8. Clang (used only for
# the fuzz build) cannot re-encode literals; its fuzz targets keep UTF-8 literals.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GBK)
endif()

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(VELA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for coverage; the fuzz targets link libFuzzer.
if(VELA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# The script CTest runs to list a test program's suites.
set(VELA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelaTestSuites.cmake)

# A fast linker where the toolchain has one: mold for GCC, lld for clang.
find_program(VELA_MOLD mold)
find_program(VELA_LLD ld.lld)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND VELA_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VELA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Test programs' own code is compiled under AddressSanitizer alone: UBSan's checks cost a
# quarter of its compile time. The libraries and programs they test keep every check.
function(vela_test_sanitize target)
  if(VELA_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# Warnings on our own code only.
function(vela_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vela_library(<name> SHARED|STATIC|MODULE SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Public headers: the folder above the library's folder is the include root,
# so code writes #include "basekit/CUtility.h".
function(vela_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent} ${VELA_CONTRACT_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name} PRIVATE ${upper}_BUILD)
  vela_warnings(${name})
  # Plug-ins and the libraries they bring must unload when closed: GCC's unique symbols
  # (inline statics of templates and constexpr members) would pin them for good.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# vela_test(<name> LABEL <deliverable> [gl] SOURCES ... [DEPS ...] [ENV ...] [DISPLAY]
#           [ISOLATED | ISOLATED_SUITES <suite> ...] [SEPARATE_SOURCES])
# Each GoogleTest suite of the program is one CTest test (<name>.<Suite>), run in a process
# of its own; the suites are listed at test time so sanitizer builds stay fast to link.
# Cases that need a process each (state that lives once per process, such as the
# protocol client) run as <name>.<Suite>.<Case>: every suite of an ISOLATED program,
# or the suites named by ISOLATED_SUITES.
# Tests on the X display (label gl, or DISPLAY for those that only inject input or use
# the clipboard) take the resource lock "display": focus, pointer and the clipboard
# are shared, so ctest -j runs them one at a time.
function(vela_test name)
  if(NOT VELA_TESTS)
    return()
  endif()
  # LABEL takes one or more labels, e.g. LABEL stagecore gl or LABEL "stagecore;gl".
  # COST: seconds a suite of the program takes, for programs with long suites; CTest
  # starts the costliest tests first, so that a long one does not run alone at the end.
  cmake_parse_arguments(ARG "DISPLAY;ISOLATED;SEPARATE_SOURCES" "COST" "LABEL;SOURCES;DEPS;ENV;ISOLATED_SUITES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vela_testmain GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${VELA_CONTRACT_INCLUDE})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${VELA_BIN_DIR}")
  vela_warnings(${name})
  vela_test_sanitize(${name})
  # Test sources are compiled eight to a unit: most of their time goes to parsing the
  # same headers (OGRE, CEGUI, GoogleTest, the fixtures) again. SEPARATE_SOURCES keeps
  # a unit per source for programs whose sources share file-local names.
  if(NOT ARG_SEPARATE_SOURCES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Fixtures in unnamed namespaces are fine in a unit of several sources.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set(lock)
  if(ARG_DISPLAY OR "gl" IN_LIST ARG_LABEL)
    set(lock display)
  endif()
  set(isolated ${ARG_ISOLATED_SUITES})
  if(ARG_ISOLATED)
    set(isolated ALL)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(vela_test_program [==[$<TARGET_FILE:${name}>]==])
set(vela_test_name [==[${name}]==])
set(vela_test_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(vela_test_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(vela_test_labels [==[${ARG_LABEL}]==])
set(vela_test_lock [==[${lock}]==])
set(vela_test_env [==[${ARG_ENV}]==])
set(vela_test_cost [==[${ARG_COST}]==])
set(vela_test_isolated [==[${isolated}]==])
set(vela_test_settings [==[${include_file}]==])
include([==[${VELA_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# vela_fuzzer(<name> SOURCES ... DEPS ...): a libFuzzer target with VELA_FUZZ (clang,
# scripts/fuzz). In the test build the same harness links the replay main instead and is
# the CTest test fuzz.<name>: its seeds (fuzz/seeds/<name>/), then inputs edited from
# them for a few seconds, under the build's sanitizers.
function(vela_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VELA_FUZZ)
    if(VELA_TESTS)
      vela_fuzz_replay(${name} "${ARG_SOURCES}" "${ARG_DEPS}")
    endif()
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELA_FUZZ_TARGETS ${name})
endfunction()

function(vela_fuzz_replay name sources deps)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${VELA_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${deps} vela_fuzzreplay)
  vela_test_sanitize(${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  set(args --seconds ${VELA_FUZZ_REPLAY_SECONDS} --crash-file ${CMAKE_BINARY_DIR}/fuzz/${name}.failed)
  # The largest input libFuzzer is told to make, when the target's options name one.
  set(options ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name}.options)
  if(EXISTS ${options})
    file(STRINGS ${options} max_len REGEX "^-max_len=")
    if(max_len)
      list(GET max_len 0 max_len)
      string(REPLACE "-max_len=" "" max_len "${max_len}")
      list(APPEND args --max-len ${max_len})
    endif()
  endif()
  if(EXISTS ${seeds})
    list(APPEND args ${seeds})
  endif()
  add_test(NAME fuzz.${name} COMMAND ${name} ${args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()

# vela_benchmark(<name> SOURCES ... DEPS ...): a Google Benchmark under bench/.
function(vela_benchmark name)
  if(NOT VELA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${VELA_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(vela_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
