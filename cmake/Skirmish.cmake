# Helpers that let each folder own its own CMakeLists.txt.

set(SKIRMISH_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

if(SKIRMISH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a folder when it carries a CMakeLists.txt.
function(skirmish_add_dir dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_BINARY_DIR}/${dir})
  endif()
endfunction()

# Adds every direct child folder of `dir` that carries a CMakeLists.txt, in name order.
function(skirmish_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    skirmish_add_dir(${dir}/${child})
  endforeach()
endfunction()

# Adds every CMakeLists.txt found anywhere below `dir` (tests/ and bench/ mirror the source tree).
function(skirmish_add_tree dir)
  file(GLOB_RECURSE lists RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${d} ${PROJECT_BINARY_DIR}/${d})
  endforeach()
endfunction()

# Drops listed sources that do not exist yet (a folder being written while others build), with a
# warning; on CI a missing source is an error.
function(skirmish_existing_sources out)
  set(found)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(path ${src})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${path})
      list(APPEND found ${src})
    elseif(DEFINED ENV{CI})
      message(FATAL_ERROR "missing source ${path}")
    else()
      message(WARNING "skipping missing source ${path}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# skirmish_library(name SOURCES ... DEPS ...)
function(skirmish_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  skirmish_existing_sources(A_SOURCES ${A_SOURCES})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${SKIRMISH_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# An executable of the listed sources that exist; sets <name>_BUILT in the caller when made.
function(skirmish_executable name sources deps)
  skirmish_existing_sources(found ${sources})
  set(${name}_BUILT FALSE PARENT_SCOPE)
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found})
  target_compile_options(${name} PRIVATE ${SKIRMISH_WARNINGS})
  target_link_libraries(${name} PRIVATE ${deps})
  set(${name}_BUILT TRUE PARENT_SCOPE)
endfunction()

# skirmish_test(name SOURCES ... DEPS ... [DISPLAY])
# One GoogleTest executable; each test case becomes a ctest test.
function(skirmish_test name)
  cmake_parse_arguments(A "DISPLAY" "" "SOURCES;DEPS" ${ARGN})
  skirmish_executable(${name} "${A_SOURCES}" "${A_DEPS};GTest::gtest;GTest::gmock;GTest::gtest_main")
  if(NOT ${name}_BUILT)
    return()
  endif()
  set(labels unit)
  set(extra "")
  if(A_DISPLAY)
    set(labels display)
    if(SKIRMISH_SANITIZE)
      # Mesa's software renderer runs its own threads, which LeakSanitizer's exit-time tracer
      # cannot always stop; address and undefined-behaviour checks stay on. (A property of its
      # own: the test discovery splits list values such as ENVIRONMENT's apart.)
      set(extra ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0")
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${labels}" ENVIRONMENT "SKIRMISH_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content"
                                  ${extra})
endfunction()

# skirmish_bench(name SOURCES ... DEPS ...)
function(skirmish_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  skirmish_executable(${name} "${A_SOURCES}" "${A_DEPS};benchmark::benchmark;benchmark::benchmark_main")
endfunction()
