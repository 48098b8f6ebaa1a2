# Helpers shared by every folder: one library target per layer, and test
# executables that CTest runs with a time limit.

set(QUORL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wformat=2 -Wimplicit-fallthrough)

function(quorl_warnings target)
  target_compile_options(${target} PRIVATE ${QUORL_WARNINGS})
  # GCC 12 at -O3 takes the copies inside std::string's own concatenation
  # for overlapping ones (a false alarm of that compiler, gone in 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QUORL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quorl_layer(NAME DEPS dep... [EXCLUDE file...]) makes the library
# quorl_NAME from the .cpp files of the calling folder, leaving out main.cpp
# and the files named. A folder without code has no target.
function(quorl_layer name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds no code: a layer gets its target with its first unit")
  endif()
  add_library(quorl_${name} STATIC ${sources})
  target_include_directories(quorl_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quorl_${name} PUBLIC ${L_DEPS})
  quorl_warnings(quorl_${name})
endfunction()

# quorl_test(NAME SOURCES src... LIBS lib... [TIMEOUT s]) builds a GoogleTest
# executable and registers each of its tests with CTest, bounded in time.
function(quorl_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  quorl_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
