# Every dependency is a Debian 12 package (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(muparser REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(ZLIB REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(zstd REQUIRED)
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
# libdeflate inflates the zlib blocks of ROOT files several times faster than
# zlib, which stays the fallback (and the writer's compressor).
option(ORVANE_USE_LIBDEFLATE "Inflate zlib blocks with libdeflate when it is installed" ON)
if(ORVANE_USE_LIBDEFLATE)
  pkg_check_modules(LIBDEFLATE QUIET IMPORTED_TARGET libdeflate)
endif()
if(LIBDEFLATE_FOUND)
  message(STATUS "libdeflate ${LIBDEFLATE_VERSION} found: the ROOT reader inflates zlib blocks with it")
else()
  message(STATUS "libdeflate not used: the ROOT reader inflates zlib blocks with zlib")
endif()

# Geant4 11, when installed (point CMake to it with -DGeant4_DIR=...), is what
# the run management (Geant4/) builds against; without it the project's
# stand-in (g4standin/) takes its place. ORVANE_WITH_GEANT4 records which.
find_package(Geant4 QUIET)
if(Geant4_FOUND)
  if(Geant4_VERSION VERSION_LESS 11)
    message(FATAL_ERROR "Geant4 ${Geant4_VERSION} at ${Geant4_DIR} is too old: the run management needs Geant4 11 "
                        "(or configure with -DCMAKE_DISABLE_FIND_PACKAGE_Geant4=ON to use the stand-in)")
  endif()
  set(ORVANE_WITH_GEANT4 ON)
  message(STATUS "Geant4 ${Geant4_VERSION} found at ${Geant4_DIR}: the run management uses it")
  # Installed libraries find Geant4's (and its CLHEP) where they were linked
  # from, without a library path set by hand.
  set(CMAKE_INSTALL_RPATH_USE_LINK_PATH ON)
  # Geant4's libraries carry no run path, and a RUNPATH serves only the
  # object that holds it: libG4event.so, needed by the library, would find
  # its own Geant4 dependencies only through LD_LIBRARY_PATH. Our run paths
  # are written as RPATH instead, which the loader searches for those too,
  # so that the build's programs (the man page is made by running orvane),
  # the tests and the installed package run without Geant4's environment.
  add_link_options(LINKER:--disable-new-dtags)
else()
  set(ORVANE_WITH_GEANT4 OFF)
  message(STATUS "Geant4 not found: the run management builds against the stand-in in g4standin/")
endif()

include(cmake/OrvaneImportCLHEP.cmake)
orvane_import_clhep(ORVANE_WITH_GEANT4)

if(ORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ORVANE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# The Python package orvane (python/) is built for Debian's Python 3, the one
# python3-numpy serves, whatever python3 comes first on PATH; it needs
# pybind11 and numpy, and is built by default when both are there.
set(ORVANE_PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python 3 the orvane package is built for")
set(Python_EXECUTABLE "${ORVANE_PYTHON_EXECUTABLE}")
find_package(Python 3 QUIET COMPONENTS Interpreter Development.Module Development.Embed)
set(_orvane_python_ready OFF)
if(Python_FOUND)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 2.10 CONFIG QUIET)
  execute_process(COMMAND "${Python_EXECUTABLE}" -c "import numpy" RESULT_VARIABLE _orvane_numpy_status
                  OUTPUT_QUIET ERROR_QUIET)
  if(pybind11_FOUND AND _orvane_numpy_status EQUAL 0)
    set(_orvane_python_ready ON)
  endif()
endif()
option(ORVANE_PYTHON "Build the Python package orvane (needs pybind11 and numpy)" ${_orvane_python_ready})
if(ORVANE_PYTHON AND NOT _orvane_python_ready)
  message(FATAL_ERROR "ORVANE_PYTHON needs ${ORVANE_PYTHON_EXECUTABLE} with its development files, numpy and pybind11 "
                      "(python3-dev python3-numpy pybind11-dev)")
endif()
