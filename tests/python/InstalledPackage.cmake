# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script: installs the libraries and the Python package into a
# scratch prefix, moves the prefix, and imports the package from there with
# PYTHONPATH alone, from another folder: the module must find the libraries
# through its relative run path.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  WORKING_DIRECTORY "${WORK_DIR}/elsewhere")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}\n${errors}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

foreach(component Runtime Python)
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix" --component ${component})
endforeach()
file(RENAME "${WORK_DIR}/prefix" "${WORK_DIR}/moved")
set(site "${WORK_DIR}/moved/${PYTHON_DIR}")
file(GLOB module "${site}/orvane/_orvane*.so")
if(NOT module)
  message(FATAL_ERROR "no extension module under ${site}/orvane")
endif()

set(ENV{PYTHONPATH} "${site}")
unset(ENV{LD_LIBRARY_PATH})
run("${PYTHON}" -c "import orvane, orvane.plot, orvane.root, orvane.units as u
print(orvane.__file__)
model = orvane.TankResponse('${SOURCE_DIR}/examples/SimpleTankResponse.xml')
print('mean', model.mean(70 * u.deg, 1000.0, 3))")
if(NOT run_output MATCHES "^${site}/orvane/__init__.py\nmean 4.03001057157909")
  message(FATAL_ERROR "the moved package did not answer as expected:\n${run_output}")
endif()
# Every library the module loads comes from the moved prefix, none from the build tree.
run(ldd ${module})
string(REPLACE "${WORK_DIR}/moved/" "<moved>/" loaded "${run_output}")
if(loaded MATCHES "${BUILD_DIR}" OR NOT loaded MATCHES "libOrvaneTools[^\n]*=> <moved>/")
  message(FATAL_ERROR "the moved module does not load the moved libraries:\n${run_output}")
endif()
message("installed package imports after the prefix moved: ${site}")
