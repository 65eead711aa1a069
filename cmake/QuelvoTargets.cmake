# Helpers shared by every folder of the build.

# quelvo_add_folder(<dir>): adds a listed source folder; a listed folder that is missing stops
# the configuration with its name.
function(quelvo_add_folder dir)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "The build lists the folder '${dir}', but ${dir}/CMakeLists.txt is missing")
  endif()
  add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/build_${dir})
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

# quelvo_test_suite(<name> [GUI | GL] [SOURCES <files...>] [LIBS <targets...>]):
# one GoogleTest program, registered with CTest. Without SOURCES every .cpp of the current folder
# is used, so a folder with several suites names the sources of each. GUI suites run on Qt's
# offscreen platform; GL suites need a real display (xcb): the test script runs CTest under
# xvfb-run when there is none.
function(quelvo_test_suite name)
  cmake_parse_arguments(ARG "GUI;GL" "" "SOURCES;LIBS" ${ARGN})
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
  if(ARG_GUI OR ARG_GL)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  elseif(ARG_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    set_tests_properties(${name} PROPERTIES LABELS core)
  endif()
endfunction()
