# Read by ctest before it runs (see fw_add_tests in FwHelpers.cmake): lists
# a test program's GoogleTest suites and adds one test per suite, which runs
# that suite's cases in one process.

# fw_suite_tests(<program> <label> <timeout> <working dir>)
function(fw_suite_tests program label timeout dir)
  if(NOT EXISTS "${program}")
    get_filename_component(name "${program}" NAME)
    add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
                  WORKING_DIRECTORY "${dir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${listing}${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends with a dot; a comment
    # may follow for typed suites.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      add_test("${suite}" "${program}" "--gtest_filter=${suite}.*")
      set_tests_properties("${suite}" PROPERTIES
        LABELS "${label}" TIMEOUT "${timeout}" WORKING_DIRECTORY "${dir}")
      # A suite named ...Timing judges how soon something happens: it runs
      # alone, so that the load of other tests neither fails it nor makes
      # its bound wide enough for its fault to pass. So do the quit
      # journeys, which bound how soon the application ends.
      if(suite MATCHES "Timing$" OR suite MATCHES "^JourneyQuitRobots")
        set_tests_properties("${suite}" PROPERTIES RUN_SERIAL TRUE)
      endif()
    endif()
  endforeach()
endfunction()
