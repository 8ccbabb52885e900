# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script: clang-format --dry-run over the project's C++ files.
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hh" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.cpp")
list(FILTER files EXCLUDE REGEX "^(build[^/]*|out)/|/node_modules/")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${files}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${complaints}")
  list(LENGTH lines count)
  if(count GREATER 20)
    list(SUBLIST lines 0 20 lines)
  endif()
  string(REPLACE ";" "\n" lines "${lines}")
  message(FATAL_ERROR "${count} places do not follow .clang-format (run clang-format -i):\n${lines}")
endif()
