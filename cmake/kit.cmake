# Build helpers shared by every folder.
#
# kit_library(NAME [DEPS ...])      one static library from the folder's *.cpp (main*.cpp excluded).
# kit_program(NAME SOURCES ... DEPS ...)
# kit_tests(NAME [DEPS ...])        one GoogleTest program from the folder's test_*.cpp, registered
#                                   with CTest; bench_*.cpp become benchmark programs (not tests) and
#                                   fuzz_*.cpp libFuzzer targets when KIT_FUZZ is on.
# kit_script_test(NAME N COMMAND ...) a test that runs a command line (a script, a program with
#                                   arguments) in the private environment every test program has
#                                   (tests/support/isolated); the rest as add_test takes it.
# kit_qt_tests(PREFIX P [DEPS ...]) one Qt Test program P_<file> for each of the folder's
#                                   test_*.cpp; each of its test functions is its own CTest entry
#                                   P.<file>.<function>, found with the program's -functions after
#                                   each build, run on Qt's offscreen platform. Needs Qt6::Test.

# gzip, for the manual pages and the packages' changelog.
find_program(KIT_GZIP gzip REQUIRED)

function(kit_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(KIT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(KIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kit_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main[^/]*\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  kit_compile_options(${name})
endfunction()

function(kit_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  kit_compile_options(${name})
endfunction()

# kit_benches([DEPS ...])          the folder's bench_*.cpp as benchmark programs when KIT_BENCH is on.
function(kit_benches)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(KIT_BENCH)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    foreach(b ${benches})
      get_filename_component(bn ${b} NAME_WE)
      add_executable(${bn} ${b})
      target_link_libraries(${bn} PRIVATE ${A_DEPS} kit_test_support)
      kit_compile_options(${bn})
    endforeach()
  endif()
endfunction()

function(kit_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(tests)
    add_executable(${name} ${tests})
    target_link_libraries(${name} PRIVATE ${A_DEPS} kit_test_support kit_test_environment GTest::gtest
      GTest::gtest_main)
    kit_compile_options(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
  kit_benches(DEPS ${A_DEPS})
  if(KIT_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
    foreach(f ${fuzzers})
      get_filename_component(fn ${f} NAME_WE)
      add_executable(${fn} ${f})
      target_link_libraries(${fn} PRIVATE ${A_DEPS})
      target_compile_options(${fn} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${fn} PRIVATE -fsanitize=fuzzer,address,undefined)
      kit_compile_options(${fn})
    endforeach()
  endif()
endfunction()

set(KIT_ISOLATED ${PROJECT_SOURCE_DIR}/tests/support/isolated)

function(kit_script_test)
  cmake_parse_arguments(A "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${A_NAME} COMMAND ${KIT_ISOLATED} ${A_COMMAND})
endfunction()

# The script a Qt Test program's build runs to write its CTest entries.
set(KIT_QT_DISCOVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QtTestDiscover.cmake)

function(kit_qt_tests)
  cmake_parse_arguments(A "" "PREFIX" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(t ${tests})
    get_filename_component(tn ${t} NAME_WE)
    set(target ${A_PREFIX}_${tn})
    add_executable(${target} ${t})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${A_DEPS} kit_test_support kit_qt_test_environment
      Qt6::Test Qt6::Widgets)
    kit_compile_options(${target})

    set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}>
              -DTEST_PREFIX=${A_PREFIX}.${tn} -DCTEST_FILE=${tests_file} -DTEST_TIMEOUT=120
              -P ${KIT_QT_DISCOVER_SCRIPT}
      BYPRODUCTS ${tests_file} VERBATIM)
    # Until the program is built, one entry that fails and says so.
    file(WRITE ${include_file}
      "if(EXISTS [=[${tests_file}]=])\n"
      "  include([=[${tests_file}]=])\n"
      "else()\n"
      "  add_test([=[${A_PREFIX}.${tn}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endforeach()
endfunction()
