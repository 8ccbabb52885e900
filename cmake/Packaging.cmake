# SPDX-License-Identifier: BSD-3-Clause
# Installation: libraries, headers, the CMake package OrvaneTools and a
# pkg-config file.
include(CMakePackageConfigHelpers)
get_property(ORVANE_EXPORTED_TARGETS GLOBAL PROPERTY ORVANE_EXPORTED_TARGETS)

install(TARGETS ${ORVANE_EXPORTED_TARGETS} OrvaneTools
        EXPORT OrvaneToolsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        INCLUDES DESTINATION ${ORVANE_INSTALL_INCLUDEDIR})
install(EXPORT OrvaneToolsTargets NAMESPACE OrvaneTools::
        DESTINATION ${ORVANE_INSTALL_CMAKEDIR} COMPONENT Development)

configure_package_config_file(cmake/OrvaneToolsConfig.cmake.in
  "${PROJECT_BINARY_DIR}/OrvaneToolsConfig.cmake"
  INSTALL_DESTINATION ${ORVANE_INSTALL_CMAKEDIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/OrvaneToolsConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/OrvaneToolsConfig.cmake"
              "${PROJECT_BINARY_DIR}/OrvaneToolsConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/OrvaneImportCLHEP.cmake"
        DESTINATION ${ORVANE_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: the libraries with the run path of the installed ones, so that
# a module linked by hand runs without LD_LIBRARY_PATH. In a stand-in build
# the Geant4 stand-in has a file of its own (OrvaneToolsG4StandIn), so that
# its headers never stand in front of a real Geant4 a module uses; with a
# real Geant4 use the CMake package, which finds Geant4 itself.
# The prefix is found from the file's own folder, so that a moved prefix
# works, whatever depth the library folder has (lib, lib/x86_64-linux-gnu).
file(RELATIVE_PATH ORVANE_PC_TO_PREFIX "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" ORVANE_PC_TO_PREFIX "${ORVANE_PC_TO_PREFIX}")
file(RELATIVE_PATH ORVANE_PC_LIBDIR "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_LIBDIR}")
if(ORVANE_WITH_GEANT4)
  # CLHEP is Geant4's own then: a -lCLHEP would bring in a second copy.
  set(ORVANE_PC_EXTRA_LIBS "")
else()
  set(ORVANE_PC_EXTRA_LIBS " -lCLHEP")
  configure_file(cmake/OrvaneToolsG4StandIn.pc.in "${PROJECT_BINARY_DIR}/OrvaneToolsG4StandIn.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/OrvaneToolsG4StandIn.pc"
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endif()
configure_file(cmake/OrvaneTools.pc.in "${PROJECT_BINARY_DIR}/OrvaneTools.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/OrvaneTools.pc"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# The example configurations and data, so that the tool's examples run from
# an installed prefix (orvane --help names the folder).
# The interpolated model's data files are not among them, whatever a run of
# scripts/run-examples.sh left in the source tree: orvane make-example
# ondrel-inter writes them (the tool says so when they are missing).
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/OrvaneTools/examples COMPONENT Runtime
        PATTERN ".gitignore" EXCLUDE
        PATTERN "ondrel-inter-signals.root" EXCLUDE
        PATTERN "ondrel-inter-silent*.txt" EXCLUDE)
