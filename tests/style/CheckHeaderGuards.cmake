# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script: every header's guard is the path it is included by,
# upper-case, with / and . as _ (utl/Units.h: UTL_UNITS_H); headers outside
# the include folders framework/ and g4standin/include/ are included by their
# path from the top (TESTS_COMMON_TEMPORARYDIRECTORY_H).
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hh")
list(FILTER headers EXCLUDE REGEX "^(build[^/]*|out)/|/node_modules/")
set(wrong "")
foreach(header IN LISTS headers)
  string(REGEX REPLACE "^(framework|g4standin/include)/" "" included "${header}")
  string(REGEX REPLACE "[/.]" "_" guard "${included}")
  string(TOUPPER "${guard}" guard)
  file(READ "${SOURCE_DIR}/${header}" text)
  string(FIND "${text}" "#ifndef ${guard}\n#define ${guard}\n" at)
  if(at EQUAL -1)
    string(APPEND wrong "\n  ${header}: expected the guard ${guard}")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "headers whose guard is not their include path:${wrong}")
endif()
