# Helpers shared by every folder of the build.
include(QuelvoLayers)

# quelvo_add_folder(<dir>): adds a listed source folder; a listed folder that is missing stops
# the configuration with its name.
function(quelvo_add_folder dir)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "The build lists the folder '${dir}', but ${dir}/CMakeLists.txt is missing")
  endif()
  # The layer order: a folder's libraries link only folders added before it.
  set_property(GLOBAL APPEND PROPERTY QUELVO_LAYER_ORDER ${dir})
  add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/build_${dir})
endfunction()

# quelvo_library(<target> [QT] [DEPS <targets...>]): the static library of one folder,
# built from every .cpp in the folder itself (not its subfolders). DEPS are the libraries below
# it: the only folders whose headers it may include (QuelvoLayers.cmake).
function(quelvo_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  quelvo_layer(${target})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# A sanitized build with Qt builds and runs only the window and display suites this list names
# (the test script names those it runs under the sanitizers); the others stay out of its build.
set(QUELVO_SANITIZE_WINDOW_SUITES "" CACHE STRING
  "Window and display suites a QUELVO_SANITIZE=ON build with QUELVO_QT=ON builds and runs")

# quelvo_test_suite(<name> [GUI | GL [OWN_DISPLAY]] [SOURCES <files...>] [LIBS <targets...>]):
# one GoogleTest program. Without SOURCES every .cpp of the current folder is used, so a folder
# with several suites names the sources of each. GUI suites run on Qt's offscreen platform; GL
# suites need a real display (xcb): the test script runs CTest under xvfb-run when there is none.
# Their tests take turns on that one display; a GL suite with OWN_DISPLAY starts a display of its
# own in each test's program (tests/support/VirtualDisplay.h) and runs beside the others.
# A suite that is neither GUI nor GL is one CTest entry: the program runs all its tests in one
# process, printing only the failing ones (their names, messages and the closing list of failures;
# a suite that hangs ends at its timeout, and run alone it shows the test). A window or display
# suite keeps one entry per test, each in a process of its own, so that a test that
# leaves a window, a context or the display in a bad state does not take the next ones with it
# and a hung test fails under its own name; its tests are listed when CTest starts (not at build
# time), under the same platform as they run, so a display suite is listed inside xvfb-run too.
# Every entry has a timeout. A program that is missing, lists no test or runs none is a failing
# CTest entry.
# The installation record beside the program: the digest of every file the build makes for the
# installation, which the program checks each such file against (cmake/RecordDigest.cmake).
set(QUELVO_INSTALLATION_RECORD ${QUELVO_BIN_DIR}/QuelvoResources.sha256)
# The command that writes the digest of a built file into the installation record, for a custom
# command's COMMAND list.
function(quelvo_record_digest_command out_var file)
  set(${out_var} ${CMAKE_COMMAND} -DFILE=${file} -DRECORD=${QUELVO_INSTALLATION_RECORD}
      -DLOCK=${CMAKE_BINARY_DIR}/QuelvoResources.sha256.lock -P ${CMAKE_SOURCE_DIR}/cmake/RecordDigest.cmake
      PARENT_SCOPE)
endfunction()
# Records a library target's file each time it is linked.
function(quelvo_record_digest target)
  quelvo_record_digest_command(command $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${command} VERBATIM)
endfunction()

# The session bus address of the window and display tests' programs (quelvo_test_suite).
set(QUELVO_TEST_NO_SESSION_BUS "DBUS_SESSION_BUS_ADDRESS=disabled:")
set(QUELVO_TEST_TIMEOUT 300 CACHE STRING "Timeout of one CTest entry of a single test in seconds")
set(QUELVO_SUITE_TIMEOUT 600 CACHE STRING "Timeout of a suite run in one process in seconds")
include(GoogleTest)
function(quelvo_test_suite name)
  cmake_parse_arguments(ARG "GUI;GL;OWN_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI AND ARG_GL)
    message(FATAL_ERROR "quelvo_test_suite(${name}): GUI and GL exclude each other")
  endif()
  if(ARG_OWN_DISPLAY AND NOT ARG_GL)
    message(FATAL_ERROR "quelvo_test_suite(${name}): OWN_DISPLAY is for a GL suite")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quelvo_test_suite(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "quelvo_test_suite(${name}): ${CMAKE_CURRENT_SOURCE_DIR} has no test sources")
  endif()
  # The suite's libraries of this project must exist (test folders come after every source
  # folder): a missing one stops the configuration with its name instead of a link error.
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^(quelvo_|Quelvo)" AND NOT TARGET ${lib})
      message(FATAL_ERROR "quelvo_test_suite(${name}): the library '${lib}' is not defined by the build")
    endif()
  endforeach()
  set(left_out FALSE)
  if(QUELVO_SANITIZE AND (ARG_GUI OR ARG_GL) AND NOT name IN_LIST QUELVO_SANITIZE_WINDOW_SUITES)
    set(left_out TRUE)
  endif()
  if(left_out)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    QUELVO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QUELVO_BIN_DIR="${QUELVO_BIN_DIR}"
    QUELVO_SHARED_DIR="${QUELVO_SHARED_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_GL)
    set(label gl)
    set(platform xcb)
  elseif(ARG_GUI)
    set(label gui)
    set(platform offscreen)
  else()
    set(label core)
    set(platform none)
  endif()
  set_target_properties(${name} PROPERTIES QUELVO_TEST_LABEL ${label} QUELVO_TEST_PLATFORM ${platform}
    QUELVO_TEST_OWN_DISPLAY "${ARG_OWN_DISPLAY}")
  if(NOT label STREQUAL "core")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    # The listing and every test run through this launcher, so both see the suite's platform, and
    # no session bus: the toolkit's accessibility bridge asks the session bus whether an
    # accessibility bus runs as a window is first shown, and waits as long as the bus takes to
    # answer (the test display's, started on demand, or the developer's). An address of no known
    # kind fails at once, and the bridge stays off, as on a desktop without one.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=${platform};${QUELVO_TEST_NO_SESSION_BUS}")
  endif()
  # Sanitized: the window and display programs keep the OpenGL driver mapped to the end, so that
  # the leak check can search its memory and name its module.
  if(QUELVO_SANITIZE AND NOT label STREQUAL "core")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/KeepGLDriversMapped.cpp)
    target_link_options(${name} PRIVATE LINKER:--export-dynamic-symbol=dlclose)
  endif()
  quelvo_register_suite(${name} "")
endfunction()

# A locale whose numbers have a decimal comma: the suites of the number texts run once more in it.
set(QUELVO_DECIMAL_COMMA_LOCALE de_DE.UTF-8)

# quelvo_register_suite(<suite> <locale>): the CTest entries of a suite program. With a locale
# ("de_DE.UTF-8") the same program is registered once more, its entries named with the locale
# after a dot and run with LANG and LC_ALL set to it, as the program runs on such a system.
function(quelvo_register_suite name locale)
  get_target_property(label ${name} QUELVO_TEST_LABEL)
  get_target_property(platform ${name} QUELVO_TEST_PLATFORM)
  get_target_property(own_display ${name} QUELVO_TEST_OWN_DISPLAY)
  set(environment "")
  set(suffix "")
  if(locale)
    set(environment "LANG=${locale}" "LC_ALL=${locale}")
    set(suffix ".${locale}")
    if(label STREQUAL "core")
      # A Qt-free program takes the environment's locale itself, as the window toolkit does.
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/EnvironmentLocale.cpp)
    endif()
  endif()
  set(lock "")
  if(label STREQUAL "gl" AND NOT own_display)
    # All display tests share one X server: one at a time, so no window takes another's focus.
    set(lock RESOURCE_LOCK display)
  endif()
  if(NOT label STREQUAL "core")
    list(APPEND environment "QT_QPA_PLATFORM=${platform}")
  endif()
  # Sanitized: the leak check skips what system libraries keep for good (the file names them),
  # added to the developer's own LSAN_OPTIONS. intercept_tls_get_addr=0: the sanitizer does not
  # note each thread's blocks of the thread-local variables of libraries loaded with dlopen (the
  # calculation and language libraries, the OpenGL driver's LLVM). GCC 12's sanitizer reads the
  # bounds of a block that starts 16 bytes into a page from the 16 bytes before it, as an old C
  # library laid them out; in its own allocator those hold the block's header, so its leak check
  # then searches from a small address that is no memory and its tracer dies at the program's end
  # ("Tracer caught signal 11"), after every test passed. Every other such block it notes as
  # empty. The leak check still searches these blocks: the loader allocates them on the heap and
  # keeps them in a table of each thread, and the check reaches them through it
  # (tests/cmake/SanitizedLeakCheckTest.cpp).
  set(sanitizer "")
  if(QUELVO_SANITIZE)
    set(sanitizer ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=string_append::suppressions=\"${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.txt\":intercept_tls_get_addr=0")
  endif()
  if(left_out)
    return()
  endif()
  if(label STREQUAL "core")
    # gtest prints "0 tests" when its program holds none or the filter left none.
    add_test(NAME ${name}${suffix} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}${suffix} PROPERTIES LABELS ${label} TIMEOUT ${QUELVO_SUITE_TIMEOUT}
      FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from" ${sanitizer})
    if(environment)
      set_tests_properties(${name}${suffix} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    return()
  endif()
  # A listed test takes one variable only (a list does not pass through the listing): the suite's
  # platform comes with the launcher, and LC_ALL names the locale (it overrides LANG).
  if(locale)
    set(environment "LC_ALL=${locale}")
  endif()
  string(MAKE_C_IDENTIFIER "${name}${suffix}" list)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_SUFFIX "${suffix}"
    TEST_LIST ${list}_TESTS
    PROPERTIES LABELS ${label} TIMEOUT ${QUELVO_TEST_TIMEOUT} ENVIRONMENT "${environment}" ${lock} ${sanitizer})
  # Included after the listing: a program that lists no test becomes one failing entry.
  set(check ${CMAKE_CURRENT_BINARY_DIR}/${list}_has_tests.cmake)
  file(WRITE ${check}
    "if(NOT ${list}_TESTS)\n"
    "  add_test(${name}${suffix}_LISTS_NO_TEST \"${CMAKE_COMMAND}\" -E false)\n"
    "  set_tests_properties(${name}${suffix}_LISTS_NO_TEST PROPERTIES LABELS ${label} TIMEOUT ${QUELVO_TEST_TIMEOUT})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${check})
endfunction()

# quelvo_needs_installation(<suite>): the suite runs on the build tree's installation (the
# program, both calculation libraries, the sample data, the pictures and every language
# library), so all of it is built before the suite.
function(quelvo_needs_installation suite)
  add_dependencies(${suite} QuelvoHelmquad Quelvo_EURO Quelvo_SK quelvo_sample_data quelvo_pictures
    QuelvoResources_deu QuelvoResources_eng QuelvoResources_fin QuelvoResources_fra QuelvoResources_pol)
endfunction()
