# Remakes the example tables with the documented generator and build mode,
# and compares them with the committed ones.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${ORVANE}" pe generate --out "${WORK}" --entries 100 --seed 1
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvane pe generate failed: ${status}")
endif()
execute_process(COMMAND "${ORVANE}" pe build --data "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvane pe build failed: ${status}\n${output}")
endif()
if(output MATCHES "Could not open|Error reading|Reading wrong file")
  message(FATAL_ERROR "orvane pe build reported problems:\n${output}")
endif()
foreach(name muon electron gamma)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/cdffiles-2010/${name}.dat"
                          "${EXAMPLE}/cdffiles-2010/${name}.dat" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name}.dat differs from the committed example table")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
