# cmake -P script: the layers of docs/architecture.md as include rules. A
# file of a layer includes the headers of the layers below it and of none
# above it; the model families meet only through tls/; the tool and the
# Python package take a model's own header only where the interface does
# not give what they need. Each break is named with its file and include.
cmake_minimum_required(VERSION 3.22)

# The Geant4 run management's public headers in tls/.
set(geant4_tls "tls/(DefaultPhysicsList|DummyProcessAtRest|G4OutputHandler|G4VPhysicsListCustomization|Geant4Customization|Geant4Manager|GlobalGeometry|GlobalPhysicsList)\\.h")
set(geant4_headers "(G4[A-Za-z0-9_]*\\.hh|globals\\.hh|${geant4_tls})")
set(families "(TankResponse|EMComponent|MuonProfile)")

# Each layer: its files (a regex on the path from SOURCE_DIR) and what they
# must not include (a regex on the included path).
set(layers framework rootio models reconstruction simulator g4 tool)
set(framework_files "^framework/")
set(framework_forbidden "^(tls|InclinedShowers|RootIO|TankResponse|apps)/|^${geant4_headers}")
set(rootio_files "^RootIO/")
set(rootio_forbidden "^(tls|InclinedShowers|TankResponse|fwk|apps)/|^${geant4_headers}")
set(models_files "^(tls/|InclinedShowers/[^/]+$|InclinedShowers/Geometry/|InclinedShowers/${families}/)")
set(models_forbidden "^(InclinedShowers/Reconstruction|TankResponse|apps)/|^${geant4_headers}")
set(reconstruction_files "^InclinedShowers/Reconstruction/")
set(reconstruction_forbidden
    "^InclinedShowers/${families}/|^InclinedShowers/ModelRootFile\\.h|^(TankResponse|RootIO|apps)/|^${geant4_headers}")
set(simulator_files "^TankResponse/")
set(simulator_forbidden "^(tls|InclinedShowers|RootIO|apps)/|^${geant4_headers}")
set(g4_files "^(Geant4/|${geant4_tls}$)")
set(g4_forbidden "^(InclinedShowers|TankResponse|RootIO|apps)/")
set(tool_files "^apps/orvane/")
set(tool_forbidden "^InclinedShowers/Reconstruction/|^${geant4_headers}")

# What the tool and the Python package take from a model's own folder.
set(own_headers "^InclinedShowers/(TankResponse/OndrelInter/TankResponse|EMComponent/ZenithClamp)\\.h$")

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.h")
list(FILTER files EXCLUDE REGEX "^(build[^/]*|out)/")
set(breaks "")
foreach(file IN LISTS files)
  # The last layer whose files match: tls/'s Geant4 headers are the g4 layer's.
  set(layer "")
  foreach(candidate IN LISTS layers)
    if(file MATCHES "${${candidate}_files}")
      set(layer "${candidate}")
    endif()
  endforeach()
  set(python OFF)
  if(file MATCHES "^python/src/")
    set(python ON)
  endif()
  if(layer STREQUAL "" AND NOT python)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" included "${line}")
    set(why "")
    if(NOT layer STREQUAL "" AND included MATCHES "${${layer}_forbidden}")
      set(why "the ${layer} layer does not include it")
    elseif(layer STREQUAL "g4" AND included MATCHES "^tls/" AND NOT included MATCHES "^${geant4_tls}$")
      set(why "the Geant4 run management does not include the models")
    elseif(layer STREQUAL "models" AND file MATCHES "^InclinedShowers/${families}/"
           AND included MATCHES "^InclinedShowers/${families}/")
      string(REGEX REPLACE "^InclinedShowers/([^/]+)/.*" "\\1" from "${file}")
      string(REGEX REPLACE "^InclinedShowers/([^/]+)/.*" "\\1" to "${included}")
      if(NOT from STREQUAL to)
        set(why "one model family reaches another only through tls/")
      endif()
    elseif((layer STREQUAL "tool" OR python) AND included MATCHES "^InclinedShowers/${families}/"
           AND NOT included MATCHES "${own_headers}")
      set(why "the tool and the Python package reach the models through tls/")
    elseif(python AND included MATCHES "^${geant4_headers}")
      set(why "the Python package does not reach Geant4")
    endif()
    if(NOT why STREQUAL "")
      string(APPEND breaks "\n  ${file}: #include <${included}>: ${why}")
    endif()
  endforeach()
endforeach()
if(NOT breaks STREQUAL "")
  message(FATAL_ERROR "includes across the layers of docs/architecture.md:${breaks}")
endif()
