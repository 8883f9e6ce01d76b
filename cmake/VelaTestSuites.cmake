# Run by CTest for each test program made by vela_test: lists the program's GoogleTest
# suites once per build of the program and adds one test per suite, which runs the
# suite's cases in one process (--gtest_filter=<Suite>.*).
# Set by the caller: vela_test_program, vela_test_name, vela_test_list_file,
# vela_test_dir, vela_test_labels, vela_test_lock, vela_test_env, vela_test_cost and
# vela_test_isolated (ALL, or the suites whose cases run in a process each) and
# vela_test_settings (the file that set them).

if(NOT EXISTS "${vela_test_program}")
  # Not built: a test that says so instead of silently running nothing.
  add_test("${vela_test_name}.NOT_BUILT" "${vela_test_program}")
  return()
endif()

if(NOT EXISTS "${vela_test_list_file}"
    OR "${vela_test_program}" IS_NEWER_THAN "${vela_test_list_file}"
    OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${vela_test_list_file}"
    OR "${vela_test_settings}" IS_NEWER_THAN "${vela_test_list_file}")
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
    # Suite lines start in the first column and end with a dot, case lines are
    # indented; type and value comments ("  # GetParam() = ...") are dropped first.
    string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
    string(REGEX REPLACE "[^A-Za-z0-9_/.\n ]" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(suite)
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
      elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
        list(APPEND "cases_${suite}" "${CMAKE_MATCH_1}")
      endif()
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
  if(vela_test_cost)
    string(APPEND properties " COST ${vela_test_cost}")
  endif()
  # A suite whose cases were all skipped (no display, say) ends with 77 and counts as
  # skipped; a failing case fails it.
  string(APPEND properties " SKIP_RETURN_CODE 77")
  foreach(suite IN LISTS suites)
    # Suites whose cases need a process each (state that lives once per process).
    list(FIND vela_test_isolated "${suite}" isolated)
    if(vela_test_isolated STREQUAL "ALL" OR NOT isolated EQUAL -1)
      set(filters)
      foreach(case IN LISTS "cases_${suite}")
        list(APPEND filters "${suite}.${case}")
      endforeach()
    else()
      set(filters "${suite}.*")
    endif()
    foreach(filter IN LISTS filters)
      set(test "${vela_test_name}.${filter}")
      string(REGEX REPLACE "\\.\\*$" "" test "${test}")
      string(APPEND content
        "add_test([==[${test}]==] [==[${vela_test_program}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${vela_test_dir}]==] ${properties})\n")
    endforeach()
  endforeach()
  if(NOT content)
    string(APPEND content "add_test([==[${vela_test_name}.NO_TESTS]==] [==[${vela_test_program}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${vela_test_name}.NO_TESTS]==] PROPERTIES WILL_FAIL TRUE)\n")
  endif()
  file(WRITE "${vela_test_list_file}" "${content}")
endif()
include("${vela_test_list_file}")
