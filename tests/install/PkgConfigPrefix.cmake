# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script: the pkg-config file of a build whose library folder is
# deeper than lib/ (Debian's lib/<triplet>) still finds its prefix, library
# and include folders from where it is installed.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/usr")
set(libdir "lib/x86_64-linux-gnu")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
                        -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_INSTALL_LIBDIR=${libdir}
                        -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCHMARKS=OFF -DORVANE_PYTHON=OFF
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring with CMAKE_INSTALL_LIBDIR=${libdir} failed:\n${errors}")
endif()
file(COPY "${WORK_DIR}/build/OrvaneTools.pc" DESTINATION "${prefix}/${libdir}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "${prefix}/${libdir}/pkgconfig")
foreach(variable prefix libdir includedir)
  execute_process(COMMAND ${PKG_CONFIG} --variable=${variable} OrvaneTools OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  file(REAL_PATH "${path}" found)
  set(expected_prefix "${prefix}")
  set(expected_libdir "${prefix}/${libdir}")
  set(expected_includedir "${prefix}/include/OrvaneTools")
  file(MAKE_DIRECTORY "${expected_${variable}}")
  file(REAL_PATH "${expected_${variable}}" expected)
  if(NOT result EQUAL 0 OR NOT found STREQUAL expected)
    message(FATAL_ERROR "pkg-config ${variable}: ${path} (${found}), expected ${expected}")
  endif()
endforeach()
message(STATUS "pkg-config finds the prefix from ${libdir}/pkgconfig")
