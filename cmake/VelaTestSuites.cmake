# Run by CTest for each test program made by vela_test: lists the program's GoogleTest
# suites once per build of the program and adds one test per suite, which runs the
# suite's cases in one process (--gtest_filter=<Suite>.*).
# Set by the caller: vela_test_program, vela_test_name, vela_test_list_file,
# vela_test_dir, vela_test_labels, vela_test_lock, vela_test_env.

if(NOT EXISTS "${vela_test_program}")
  # Not built: a test that says so instead of silently running nothing.
  add_test("${vela_test_name}.NOT_BUILT" "${vela_test_program}")
  return()
endif()

if(NOT EXISTS "${vela_test_list_file}"
    OR "${vela_test_program}" IS_NEWER_THAN "${vela_test_list_file}"
    OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${vela_test_list_file}")
  execute_process(COMMAND "${vela_test_program}" --gtest_list_tests
    WORKING_DIRECTORY "${vela_test_dir}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE listed
    TIMEOUT 60)
  set(content "")
  if(NOT listed EQUAL 0)
    # A program that cannot list its cases fails as one test, with its output.
    string(APPEND content "add_test([==[${vela_test_name}.LIST]==] [==[${vela_test_program}]==] --gtest_list_tests)\n")
    set(suites)
  else()
    # Suite lines start in the first column and end with a dot, or with a dot and
    # "  # TypeParam = ..." for typed suites; case lines are indented.
    string(REGEX MATCHALL "\n[A-Za-z0-9_/]+\\.(\n|  #)" lines "\n${listing}")
    set(suites)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^\n([A-Za-z0-9_/]+)\\..*$" "\\1" suite "${line}")
      list(APPEND suites "${suite}")
    endforeach()
    list(REMOVE_DUPLICATES suites)
  endif()
  set(properties "LABELS [==[${vela_test_labels}]==]")
  if(vela_test_lock)
    string(APPEND properties " RESOURCE_LOCK ${vela_test_lock}")
  endif()
  if(vela_test_env)
    string(APPEND properties " ENVIRONMENT [==[${vela_test_env}]==]")
  endif()
  # A suite whose cases were all skipped (no display, say) counts as skipped.
  string(APPEND properties " SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests]==]")
  foreach(suite IN LISTS suites)
    set(test "${vela_test_name}.${suite}")
    string(APPEND content
      "add_test([==[${test}]==] [==[${vela_test_program}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${vela_test_dir}]==] ${properties})\n")
  endforeach()
  if(NOT content)
    string(APPEND content "add_test([==[${vela_test_name}.NO_TESTS]==] [==[${vela_test_program}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${vela_test_name}.NO_TESTS]==] PROPERTIES WILL_FAIL TRUE)\n")
  endif()
  file(WRITE "${vela_test_list_file}" "${content}")
endif()
include("${vela_test_list_file}")
