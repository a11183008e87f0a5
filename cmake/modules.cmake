# Unity builds: the sources of each module library and each test executable are
# compiled VARDEX_UNITY_BATCH at a time as one unit, which parses their common
# headers once per unit instead of once per file. File-local names must then
# be unique within a folder; the CTest test filelocal checks that
# (tests/layers/checkfilelocal.py). -DVARDEX_UNITY=OFF compiles file by file.
option(VARDEX_UNITY "Compile module libraries and test executables as unity units" ON)
set(VARDEX_UNITY_BATCH 16 CACHE STRING "Source files per unity unit")

function(vardex_unity target)
  if(VARDEX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARDEX_UNITY_BATCH})
    # GCC takes a file a unity unit includes for a header, where a test class
    # derived from a fixture in an anonymous namespace would be a fault.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# One static library per module: every .cpp under the module's source folders
# but the files named in EXCLUDE (e.g. an executable's main.cpp beside them).
# NO_UNITY compiles it file by file always.
function(vardex_module name)
  cmake_parse_arguments(M "NO_UNITY" "" "SOURCES;INCLUDES;DEPENDS;EXCLUDE" ${ARGN})
  set(files)
  foreach(dir ${M_SOURCES})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(file ${found})
      get_filename_component(base ${file} NAME)
      if(NOT base IN_LIST M_EXCLUDE)
        list(APPEND files ${file})
      endif()
    endforeach()
  endforeach()
  if(NOT files)
    # A module whose sources are not written yet still links.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(files ${stub})
  endif()
  add_library(${name} STATIC ${files})
  if(NOT M_NO_UNITY)
    vardex_unity(${name})
  endif()
  foreach(dir ${M_INCLUDES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  target_link_libraries(${name} PUBLIC ${M_DEPENDS})
endfunction()

# One test executable per module folder: every *_test.cpp of tests/<dir> is
# linked into test_<dir>. CTest runs it as a few shards with GoogleTest's own
# sharding (each test runs in exactly one shard, round robin), one shard per
# VARDEX_TEST_FILES_PER_SHARD test files, so that a module costs a few process
# start-ups instead of one per test and the shards of all modules keep the
# cores busy; SHARDS n asks for at least n. COST s gives the seconds the whole
# module's tests take on one core: CTest starts the costliest shards first, so
# that the long ones do not end the run alone (after a run it takes the times
# it measured instead). A failing shard prints its failed tests' names.
# TIMEOUT s gives each shard a time limit of its own, for a module whose
# shards take longer than VARDEX_TEST_TIMEOUT allows for (see
# vardex_test_time_limits below).
#
# In the ThreadSanitizer build (VARDEX_TSAN) only the files listed in
# VARDEX_THREADED_TESTS ("<dir>/<name>_test") are built, into
# test_<dir>_threaded, which joins the target threaded_tests; its CTest test
# carries the label "threaded". With VARDEX_TSAN_ALL as well, every test is
# built and run under ThreadSanitizer, in the shards of the usual build.
option(VARDEX_TSAN_ALL "With VARDEX_TSAN: every test under ThreadSanitizer, not only the threaded ones" OFF)
set(VARDEX_TEST_FILES_PER_SHARD 12 CACHE STRING "Test files per CTest shard of a module's test executable")

# The compile options of the test executables, which the precompiled header
# they share is built with too.
function(vardex_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(VARDEX_SANITIZE)
    # Only the code under test is optimised in the sanitizer build: the test
    # files compile faster unoptimised, and g++ 12 warns falsely on the
    # standard library's regex and function templates at -O1.
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Every test file includes GoogleTest and the standard containers: one
# precompiled header of them, made once and taken by every test executable.
function(vardex_test_header)
  if(TARGET vardex_testheader)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/vardex_testheader.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(vardex_testheader OBJECT ${source})
  vardex_test_options(vardex_testheader)
  target_precompile_headers(vardex_testheader PRIVATE <gtest/gtest.h> <map> <memory> <string> <vector>)
endfunction()

function(vardex_tests dir)
  cmake_parse_arguments(T "" "SHARDS;COST;TIMEOUT;THREADED_TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  string(REPLACE "/" "_" name ${dir})
  set(target test_${name})
  set(threadedOnly OFF)
  if(VARDEX_TSAN AND NOT VARDEX_TSAN_ALL)
    set(threadedOnly ON)
  endif()
  if(threadedOnly)
    set(threaded)
    foreach(src ${sources})
      get_filename_component(base ${src} NAME_WE)
      if("${dir}/${base}" IN_LIST VARDEX_THREADED_TESTS)
        list(APPEND threaded ${src})
      endif()
    endforeach()
    set(sources ${threaded})
    set(target ${target}_threaded)
  endif()
  if(NOT sources)
    return()
  endif()
  vardex_test_header()
  add_executable(${target} ${sources})
  vardex_unity(${target})
  vardex_test_options(${target})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_precompile_headers(${target} REUSE_FROM vardex_testheader)
  if(threadedOnly)
    add_dependencies(threaded_tests ${target})
    add_test(NAME ${dir}-threaded COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${dir}-threaded PROPERTIES LABELS threaded)
    # The costliest first here too (the front end's threaded tests are long).
    if(T_COST)
      set_tests_properties(${dir}-threaded PROPERTIES COST ${T_COST})
    endif()
    # A limit of its own (THREADED_TIMEOUT) for a threaded test that takes minutes of its
    # processor share on a loaded machine.
    if(T_THREADED_TIMEOUT)
      set_tests_properties(${dir}-threaded PROPERTIES TIMEOUT ${T_THREADED_TIMEOUT})
    endif()
    return()
  endif()

  list(LENGTH sources count)
  math(EXPR shards "(${count} + ${VARDEX_TEST_FILES_PER_SHARD} - 1) / ${VARDEX_TEST_FILES_PER_SHARD}")
  # A module of few but long tests asks for more shards (SHARDS n).
  if(T_SHARDS AND T_SHARDS GREATER shards)
    set(shards ${T_SHARDS})
  endif()
  set(cost 0)
  if(T_COST)
    math(EXPR cost "(${T_COST} + ${shards} - 1) / ${shards}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${dir}-${number}/${shards})
    add_test(NAME ${test} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    if(T_TIMEOUT)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
  endforeach()
endfunction()

# Every CTest test has a time limit, so that one that hangs fails by its name
# and the rest of the run goes on (CTest ends it). The limit is generous, many
# times a test's time on two loaded cores (docs/development.md, "Time
# limits"). vardex_test_time_limits() gives it to every test of the calling
# folder that has none of its own (TIMEOUT of vardex_tests).
set(VARDEX_TEST_TIMEOUT 900 CACHE STRING "Seconds a CTest test may run before it fails as hung")

function(vardex_test_time_limits)
  get_directory_property(tests TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${VARDEX_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

# Fails the configuration when the target links the test framework, itself or through any
# library it links: the demo program, the benchmark and the fuzz targets build on the simulated
# system alone, so that they need no GoogleTest.
function(vardex_without_test_framework target)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^(GTest::|gtest|gmock)")
      message(FATAL_ERROR "${target} links the test framework (${current})")
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${current} ${property})
      if(linked)
        list(APPEND pending ${linked})
      endif()
    endforeach()
  endwhile()
endfunction()
