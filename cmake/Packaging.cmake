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
        DESTINATION ${ORVANE_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config knows the stand-in build only; with a real Geant4 use the CMake
# package, which finds Geant4 itself.
if(ORVANE_WITH_GEANT4)
  # CLHEP is Geant4's own then: a -lCLHEP would bring in a second copy.
  set(ORVANE_PC_EXTRA_CFLAGS "")
  set(ORVANE_PC_EXTRA_LIBS "")
else()
  set(ORVANE_PC_EXTRA_CFLAGS " -I\${includedir}/g4standin")
  set(ORVANE_PC_EXTRA_LIBS " -lOrvaneG4StandIn -lCLHEP")
endif()
configure_file(cmake/OrvaneTools.pc.in "${PROJECT_BINARY_DIR}/OrvaneTools.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/OrvaneTools.pc"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
