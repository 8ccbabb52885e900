# cmake -P script: install, configure and build examples/ModuleExample
# against the installed package, run it, and check the pkg-config file.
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
foreach(header OrvaneTools.h utl/Branch.h tls/VTankResponse.h InclinedShowers/TankResponse/Simple/TankResponse.h)
  if(NOT EXISTS "${prefix}/include/OrvaneTools/${header}")
    message(FATAL_ERROR "not installed: include/OrvaneTools/${header}")
  endif()
endforeach()

# A library built against Geant4 looks for it again in the module.
set(geant4_hint)
if(GEANT4_DIR)
  set(geant4_hint "-DGeant4_DIR=${GEANT4_DIR}")
endif()
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/ModuleExample" -B "${WORK_DIR}/module" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release ${geant4_hint})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/module")
run("${WORK_DIR}/module/module-example" "${SOURCE_DIR}/examples/SimpleTankResponse.xml")
message(STATUS "${run_output}")

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  execute_process(COMMAND ${PKG_CONFIG} --libs OrvaneTools RESULT_VARIABLE result OUTPUT_VARIABLE libs)
  if(NOT result EQUAL 0 OR NOT libs MATCHES "-lOrvaneTools")
    message(FATAL_ERROR "pkg-config does not know OrvaneTools: ${libs}")
  endif()
endif()
message("${run_output}")
