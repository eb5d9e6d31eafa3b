# Helpers that keep each folder's CMakeLists.txt short: a folder's sources are the .cpp/.c
# files in it (tests are the *_test.cpp files under tests/<folder>), so adding a file needs no
# list edit and two people adding files to different folders never touch the same line.

# zk_collect_sources(<out-var> <dir>...): every .c/.cpp file below the given folders.
function(zk_collect_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zk_add_test_folder(<name> <dir> LIBS <libs>...): one GoogleTest program from the
# *_test.cpp (and *_test.c helpers) in <dir>, each test registered with CTest.
function(zk_add_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZK_TEST_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
