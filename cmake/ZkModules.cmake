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

# Each test of a GoogleTest program is a CTest test of its own (ctest -R finds it by name), and
# so a process of its own: under the sanitizers a process takes about a second to start, longer
# than most tests run. With ZK_TEST_SHARDS (continuous integration) each program runs instead as
# a few CTest tests, each a GoogleTest shard of about eight test files' worth, so every test
# still runs, in fewer processes.
option(ZK_TEST_SHARDS "Run each GoogleTest program as a few shards, not one process per test" OFF)
set(zk_test_files_per_shard 8)

# zk_add_test_folder(<name> <dir> LIBS <libs>...): one GoogleTest program from the
# *_test.cpp (and *_test.c helpers) in <dir>, each test registered with CTest.
function(zk_add_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  zk_include_root(${name} PRIVATE DIR ${PROJECT_SOURCE_DIR}/tests PREFIX tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # Fixtures and golden files are read from the source tree, so a test finds them wherever the
  # build folder is.
  target_compile_definitions(${name} PRIVATE ZK_TEST_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                             ZK_TEST_SOURCE_DIR="${dir}")
  if(ZK_TEST_SHARDS)
    list(LENGTH srcs num_files)
    zk_add_test_shards(${name} ${num_files})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                         ENVIRONMENT "${ZK_SANITIZER_TEST_ENVIRONMENT}")
  endif()
endfunction()

# zk_add_test_shards(<program> <num-files>): the program as CTest tests <program>.shard_<i>,
# one per GoogleTest shard. The cost (the test files per shard) lets ctest -j start the largest
# first, so that no long shard is left to run alone at the end.
function(zk_add_test_shards name num_files)
  math(EXPR num_shards "(${num_files} + ${zk_test_files_per_shard} - 1) / ${zk_test_files_per_shard}")
  math(EXPR last "${num_shards} - 1")
  math(EXPR cost "${num_files} / ${num_shards}")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.shard_${shard} COMMAND ${name})
    set_tests_properties(${name}.shard_${shard} PROPERTIES TIMEOUT 1800 COST ${cost} ENVIRONMENT
                         "GTEST_TOTAL_SHARDS=${num_shards};GTEST_SHARD_INDEX=${shard};${ZK_SANITIZER_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# zk_layer(<target> DIR <folder> PREFIX <include-prefix> [USES <targets>...] [LIBS <libs>...]
#          [PRIVATE_LIBS <libs>...])
# One layer of the code as one object library: the .c/.cpp files directly in <folder>. Its
# headers are reachable only as "<include-prefix>/name.h", and only from this layer and the
# layers that name it (directly or through another layer) under USES. Each layer gets an include
# folder of its own in the build tree that holds a link to its own source folder; the layers it
# uses add theirs. So a header of a layer that is not below this one is simply not found, and an
# include against the layer order fails to compile. LIBS are outside libraries the layer calls;
# PRIVATE_LIBS those whose headers must not reach the layers above (an adapter's library).
function(zk_layer target)
  cmake_parse_arguments(ARG "" "DIR;PREFIX" "USES;LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(srcs)
    add_library(${target} OBJECT ${srcs})
    set(scope PUBLIC)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  zk_include_root(${target} ${scope} DIR ${ARG_DIR} PREFIX ${ARG_PREFIX})
  target_link_libraries(${target} ${scope} ${ARG_USES} ${ARG_LIBS})
endfunction()

# zk_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> DIR <folder> PREFIX <include-prefix>)
# Makes the headers of <folder> reachable from <target> (and, unless PRIVATE, from the targets
# that link it) as "<include-prefix>/name.h" and as nothing else: the target's include folder in
# the build tree holds a link to <folder> under that prefix, so no other folder of the source
# tree becomes reachable with it.
function(zk_include_root target scope)
  cmake_parse_arguments(ARG "" "DIR;PREFIX" "" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layer_include/${target})
  get_filename_component(parent ${root}/${ARG_PREFIX} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${ARG_DIR} ${root}/${ARG_PREFIX} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
