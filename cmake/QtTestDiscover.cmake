# Run after a Qt Test program is built (kit_qt_tests): asks the program for its test functions
# (-functions) and writes CTEST_FILE with one CTest entry for each, "TEST_PREFIX.function", which
# runs the program with that function alone on Qt's offscreen platform.
#
#   cmake -DTEST_EXECUTABLE=... -DTEST_PREFIX=... -DCTEST_FILE=... -DTEST_TIMEOUT=... -P this file

foreach(var TEST_EXECUTABLE TEST_PREFIX CTEST_FILE TEST_TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QtTestDiscover: ${var} is not set")
  endif()
endforeach()

# The listing only starts the application object: no display, and a sanitized build's leak
# check is left to the test runs themselves.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${TEST_EXECUTABLE}" -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} -functions failed (${result}):\n${listing}${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(fn "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}.${fn}")
    string(APPEND script "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[${fn}]=])\n")
    string(APPEND script "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT} "
                         "ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} -functions listed no test function:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
