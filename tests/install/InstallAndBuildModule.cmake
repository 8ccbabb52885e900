# cmake -P script: install the build into a scratch prefix, then use it as
# module writers and tool users do, with nothing of the source tree but the
# module example's source:
#  - the module example configured with find_package(OrvaneTools) while the
#    libraries' private dependencies are hidden from CMake, built and run;
#  - a module with a Geant4 of its own gets that Geant4's headers, not the
#    stand-in's;
#  - the module example built with the README's pkg-config line and run
#    without a library path;
#  - the README's tool examples run from <prefix>/share/OrvaneTools, also
#    after the prefix has been moved.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}\n${errors}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(header OrvaneTools.h utl/Branch.h tls/VTankResponse.h InclinedShowers/TankResponse/Simple/TankResponse.h
               InclinedShowers/EMComponent/EMComponentZor.h InclinedShowers/TankResponse/TabulatedPDF.h)
  if(NOT EXISTS "${prefix}/include/OrvaneTools/${header}")
    message(FATAL_ERROR "not installed: include/OrvaneTools/${header}")
  endif()
endforeach()
# The forwarding headers of 0.1.0's former tls/ paths are gone.
foreach(header tls/EMComponentZor.h tls/SimpleEMComponent.h tls/ZeroEMComponent.h tls/TabulatedPDF.h)
  if(EXISTS "${prefix}/include/OrvaneTools/${header}")
    message(FATAL_ERROR "still installed: include/OrvaneTools/${header}")
  endif()
endforeach()

# A library built against Geant4 looks for it again in the module.
set(geant4_hint)
if(GEANT4_DIR)
  set(geant4_hint "-DGeant4_DIR=${GEANT4_DIR}")
endif()
# What the exported targets do not need must not be looked for. A real
# Geant4's own configuration finds its EXPAT through pkg-config.
set(hidden_packages LibXml2 muparser OpenMP ZLIB LibLZMA zstd PkgConfig Eigen3 CLI11 nlohmann_json)
if(GEANT4_DIR)
  list(REMOVE_ITEM hidden_packages PkgConfig)
endif()
set(hidden)
foreach(package IN LISTS hidden_packages)
  list(APPEND hidden "-DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON")
endforeach()
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/ModuleExample" -B "${WORK_DIR}/module" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release ${geant4_hint} ${hidden})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/module")
run("${WORK_DIR}/module/module-example" "${SOURCE_DIR}/examples/SimpleTankResponse.xml")
set(module_output "${run_output}")

if(NOT GEANT4_DIR)
  # A module's own Geant4, stood in for by a folder with one marked header,
  # linked after the library as an imported Geant4 target would be.
  set(own "${WORK_DIR}/own-geant4")
  file(WRITE "${own}/include/G4Box.hh" "#define MODULE_OWN_GEANT4 1\n")
  file(WRITE "${own}/module.cc" [=[
#include <OrvaneTools.h>
#include <G4Box.hh>
#ifndef MODULE_OWN_GEANT4
#error the Geant4 stand-in shadows the module's own Geant4
#endif
int main() { return 0; }
]=])
  file(WRITE "${own}/uses-standin.cc" [=[
#include <OrvaneTools.h>
int main() { return tls::kTankRadius > 0 && &utl::Singleton<tls::Geant4Manager>::GetInstance ? 0 : 1; }
]=])
  file(WRITE "${own}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.22)
project(OwnGeant4 LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(OrvaneTools REQUIRED)
add_library(OwnGeant4 INTERFACE IMPORTED)
set_target_properties(OwnGeant4 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/include")
add_executable(module module.cc)
target_link_libraries(module PRIVATE OrvaneTools::OrvaneTools OwnGeant4)
# A module that wants the run management of a stand-in build links the stand-in.
add_executable(uses-standin uses-standin.cc)
target_link_libraries(uses-standin PRIVATE OrvaneTools::OrvaneTools OrvaneTools::G4StandIn)
]=])
  run(${CMAKE_COMMAND} -S "${own}" -B "${own}/build" -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}")
  run(${CMAKE_COMMAND} --build "${own}/build")
  run("${own}/build/uses-standin")
endif()

# The README's one-line pkg-config build, run without LD_LIBRARY_PATH.
find_program(PKG_CONFIG pkg-config)
find_program(CXX_COMPILER NAMES c++ g++ clang++)
if(PKG_CONFIG AND CXX_COMPILER AND NOT GEANT4_DIR)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  unset(ENV{LD_LIBRARY_PATH})
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs OrvaneTools RESULT_VARIABLE result OUTPUT_VARIABLE flags
                  ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT flags MATCHES "-lOrvaneTools")
    message(FATAL_ERROR "pkg-config does not know OrvaneTools: ${flags} ${errors}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CXX_COMPILER} -std=c++17 "${SOURCE_DIR}/examples/ModuleExample/ModuleExample.cc" ${flags}
      -o "${WORK_DIR}/module-example-pkgconfig")
  run("${WORK_DIR}/module-example-pkgconfig" "${SOURCE_DIR}/examples/SimpleTankResponse.xml")
endif()

# The tool's examples of the README, from the installed examples; the
# libraries are found relative to the tool, so a moved prefix works too.
file(STRINGS "${SOURCE_DIR}/README.md" readme_lines REGEX "^orvane ")
if(NOT readme_lines)
  message(FATAL_ERROR "no orvane example lines found in README.md")
endif()
file(RENAME "${prefix}" "${WORK_DIR}/moved")
set(share "${WORK_DIR}/moved/share/OrvaneTools")
foreach(line IN LISTS readme_lines)
  string(REGEX REPLACE "^orvane " "" arguments "${line}")
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  execute_process(COMMAND "${WORK_DIR}/moved/bin/orvane" ${arguments} WORKING_DIRECTORY "${share}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR output STREQUAL "")
    message(FATAL_ERROR "README example failed from the installed prefix (status ${result}): ${line}\n${errors}")
  endif()
endforeach()
message("${module_output}")
