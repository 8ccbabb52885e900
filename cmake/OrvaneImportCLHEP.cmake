# SPDX-License-Identifier: BSD-3-Clause
# Defines CLHEP::CLHEP, for the build and for consumers of the installed
# package alike. With Geant4 it is the CLHEP Geant4 was built with (its own
# G4clhep, or the external CLHEP it found, which then defines CLHEP::CLHEP
# already), never a second copy: the random engine handed to Geant4 must be
# Geant4's. Without Geant4 it is the system's CLHEP, which ships no CMake
# package on Debian.
macro(orvane_import_clhep with_geant4)
  if(NOT TARGET CLHEP::CLHEP)
    if(${with_geant4})
      add_library(CLHEP::CLHEP INTERFACE IMPORTED)
      if(TARGET Geant4::G4clhep)
        set_target_properties(CLHEP::CLHEP PROPERTIES INTERFACE_LINK_LIBRARIES Geant4::G4clhep)
      else()
        set_target_properties(CLHEP::CLHEP PROPERTIES INTERFACE_LINK_LIBRARIES "${Geant4_LIBRARIES}")
      endif()
      # Geant4 installs its CLHEP headers among its own.
      set_target_properties(CLHEP::CLHEP PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${Geant4_INCLUDE_DIRS}")
    else()
      find_library(CLHEP_LIBRARY NAMES CLHEP REQUIRED)
      find_path(CLHEP_INCLUDE_DIR CLHEP/Random/Random.h REQUIRED)
      add_library(CLHEP::CLHEP UNKNOWN IMPORTED)
      set_target_properties(CLHEP::CLHEP PROPERTIES
        IMPORTED_LOCATION "${CLHEP_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${CLHEP_INCLUDE_DIR}")
    endif()
  endif()
endmacro()
