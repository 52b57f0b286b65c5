# One CTest test per GoogleTest suite. Each CTest test is a process of its
# own, and a sanitizer build's test program takes most of a second to start;
# a process per suite keeps the run short while `ctest -R Suite` still picks
# suites by name. The suites are read from the program when ctest starts, so
# a new test needs no new CMake code.
function(zelto_add_test_suites target)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "
set(exe \"$<TARGET_FILE:${target}>\")
set(out)
if(EXISTS \"\${exe}\")
  execute_process(COMMAND \"\${exe}\" --gtest_list_tests
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
endif()
if(NOT out OR NOT rc EQUAL 0)
  add_test(${target}_cannot_list_its_tests \"\${exe}\" --gtest_list_tests)
  return()
endif()
# The longest suites start first, so that the last to end in a parallel
# run are short ones; ctest orders by the times it measured once it has run.
set(long_suites HostileRequestsTest ImportReadingTest StorageLimitsTest ImportModuleTest TryLimitsTest
  InstallmentPagesTest HomePageViewsTest SearchPageTest ImportPresentersTest)
string(REPLACE \"\\n\" \";\" lines \"\${out}\")
foreach(line IN LISTS lines)
  if(line MATCHES \"^([A-Za-z0-9_/]+)\\\\.\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_test(\"\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES ENVIRONMENT \"QT_QPA_PLATFORM=offscreen\")
    list(FIND long_suites \"\${suite}\" long)
    if(long GREATER -1)
      set_tests_properties(\"\${suite}\" PROPERTIES COST 100)
    endif()
    # LeakSanitizer's thread tracer faults on the dynamic thread-local
    # storage of the picture plugins these suites load at run time (the
    # main thread's entry of a plugin is read as a range it cannot map);
    # the suites keep AddressSanitizer's memory checks, only their leak
    # check at exit is off.
    if(suite STREQUAL \"ImageCodecTest\" OR suite STREQUAL \"BookCoverImagesTest\")
      set_tests_properties(\"\${suite}\" PROPERTIES ENVIRONMENT
        \"QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1\")
    endif()
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
