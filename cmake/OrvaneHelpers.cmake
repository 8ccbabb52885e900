# Build conventions shared by every folder of the project.

set(ORVANE_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/OrvaneTools")
set(ORVANE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/OrvaneTools")
set(ORVANE_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/include")

# Tests compare results bit for bit with the formulas evaluated in the order
# the code writes them: no product may be fused into a multiply-add behind
# the code's back, whatever -march.
add_compile_options(-ffp-contract=off)

if(ORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORVANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Beyond -Wall -Wextra: a shadowed name, a C cast, a hidden overload, 0 as a
# pointer and a polymorphic class without a virtual destructor have each
# hidden a real fault somewhere; none of them costs a line to avoid.
function(orvane_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Woverloaded-virtual
                                           -Wzero-as-null-pointer-constant -Wnon-virtual-dtor)
  if(ORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# orvane_public_headers(BASE <dir> [GEANT4] FILES <h>...)
# Installs headers under include/OrvaneTools/ keeping their path relative to
# BASE, and lists them in the umbrella header OrvaneTools.h. GEANT4 marks
# headers that include Geant4's: in a stand-in build the umbrella includes
# them only for modules that link the stand-in (OrvaneTools::G4StandIn).
function(orvane_public_headers)
  cmake_parse_arguments(ARG "GEANT4" "BASE" "FILES" ${ARGN})
  set(list ORVANE_UMBRELLA_HEADERS)
  if(ARG_GEANT4)
    set(list ORVANE_UMBRELLA_GEANT4_HEADERS)
  endif()
  foreach(header IN LISTS ARG_FILES)
    get_filename_component(absolute "${header}" ABSOLUTE)
    file(RELATIVE_PATH relative "${ARG_BASE}" "${absolute}")
    get_filename_component(subdir "${relative}" DIRECTORY)
    install(FILES "${absolute}" DESTINATION "${ORVANE_INSTALL_INCLUDEDIR}/${subdir}" COMPONENT Development)
    set_property(GLOBAL APPEND PROPERTY ${list} "${relative}")
  endforeach()
endfunction()

function(orvane_write_umbrella_header)
  get_property(headers GLOBAL PROPERTY ORVANE_UMBRELLA_HEADERS)
  get_property(geant4_headers GLOBAL PROPERTY ORVANE_UMBRELLA_GEANT4_HEADERS)
  set(lines "")
  foreach(header IN LISTS headers)
    string(APPEND lines "#include <${header}>\n")
  endforeach()
  set(geant4_lines "")
  foreach(header IN LISTS geant4_headers)
    string(APPEND geant4_lines "#include <${header}>\n")
  endforeach()
  if(NOT ORVANE_WITH_GEANT4)
    string(CONCAT geant4_lines
           "\n// Built against the Geant4 stand-in: the run management's headers come with\n"
           "// the stand-in's target (OrvaneTools::G4StandIn), so that the stand-in never\n"
           "// shadows a real Geant4 that a module uses.\n"
           "#ifdef ORVANE_G4STANDIN\n${geant4_lines}#endif\n")
  endif()
  string(APPEND lines "${geant4_lines}")
  set(ORVANE_UMBRELLA_INCLUDES "${lines}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/OrvaneTools.h.in"
                 "${ORVANE_GENERATED_INCLUDE_DIR}/OrvaneTools.h" @ONLY)
  install(FILES "${ORVANE_GENERATED_INCLUDE_DIR}/OrvaneTools.h"
          DESTINATION "${ORVANE_INSTALL_INCLUDEDIR}" COMPONENT Development)
endfunction()

# orvane_add_test(<name> SOURCES <cc>... [LIBS <lib>...] [LABELS <label>...])
# One GoogleTest executable; each test case becomes a CTest test.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE OrvaneTools::OrvaneTools GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  orvane_set_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                       PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60
                       DISCOVERY_MODE PRE_TEST)
endfunction()

# orvane_add_jsroot_check(<name> SCRIPT <mjs> [ARGS <arg>...] [FIXTURES <fixture>...] [LABELS <label>...])
# A check that node runs with JSROOT, the independent ROOT-file reader that the
# RootIO tests' fixture RootIOJsroot installs (it is always required). Where
# node was not found when configuring, the test is there all the same and
# fails saying so, rather than passing unseen.
function(orvane_add_jsroot_check name)
  cmake_parse_arguments(ARG "" "SCRIPT" "ARGS;FIXTURES;LABELS" ${ARGN})
  find_program(ORVANE_NODE node)
  if(ORVANE_NODE)
    add_test(NAME ${name} COMMAND ${ORVANE_NODE} "${ARG_SCRIPT}" ${ARG_ARGS})
  else()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -E echo "node was not found when configuring; the JSROOT check cannot run")
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "node was not found")
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "RootIOJsroot;${ARG_FIXTURES}" TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# orvane_add_benchmark(<name> SOURCES <cc>... [LIBS <lib>...])
# One Google Benchmark program, with bench/ (common/) and the plain reference
# implementations of tests/reference/ on its include path.
function(orvane_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE OrvaneTools::OrvaneTools orvane_reference benchmark::benchmark ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
  orvane_set_warnings(${name})
endfunction()

# Libraries that are installed and exported next to OrvaneTools itself.
function(orvane_export_target target)
  set_property(GLOBAL APPEND PROPERTY ORVANE_EXPORTED_TARGETS ${target})
endfunction()
