# Helpers shared by every folder of the build.

# quelvo_add_folder(<dir>): adds a source folder when it has a CMakeLists.txt.
function(quelvo_add_folder dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/build_${dir})
  endif()
endfunction()

# quelvo_library(<target> [QT] [DEPS <targets...>]): the static library of one folder,
# built from every .cpp in the folder itself (not its subfolders).
function(quelvo_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# quelvo_test_suite(<name> [GUI] [SOURCES <files...>] [LIBS <targets...>]):
# one GoogleTest program per folder under tests/, registered with CTest.
# Without SOURCES every .cpp of the current folder is used. GUI suites run on Qt's
# offscreen platform; the test script runs CTest under xvfb-run for OpenGL suites.
function(quelvo_test_suite name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUELVO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QUELVO_BIN_DIR="${QUELVO_BIN_DIR}"
    QUELVO_SHARED_DIR="${QUELVO_SHARED_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  else()
    set_tests_properties(${name} PROPERTIES LABELS core)
  endif()
endfunction()
