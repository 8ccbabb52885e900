# cmake -P script: run PROGRAM with the "|"-separated ARGUMENTS, check its exit status against EXPECTED_EXIT
# and its standard output and error together against EXPECTED_OUTPUT.
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(all "${output}${errors}")
if(NOT status STREQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_EXIT}\n${all}")
endif()
if(NOT all MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "output does not match \"${EXPECTED_OUTPUT}\":\n${all}")
endif()
message(STATUS "${all}")
