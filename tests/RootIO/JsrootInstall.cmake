# SPDX-License-Identifier: BSD-3-Clause
# Installs jsroot 7 into JSROOT_DIR with npm (no install scripts run), unless a
# previous run already did. Fails loudly when npm or the registry is missing,
# so that the JSROOT cross-check can never pass without having run.
if(EXISTS "${JSROOT_DIR}/node_modules/jsroot/modules/main.mjs")
  return()
endif()
if(NOT NPM)
  message(FATAL_ERROR "npm was not found when configuring; the JSROOT cross-check needs node and npm")
endif()
file(MAKE_DIRECTORY "${JSROOT_DIR}")
execute_process(
  COMMAND "${NPM}" install --ignore-scripts --no-audit --no-fund --no-save --prefix "${JSROOT_DIR}" jsroot@7
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${JSROOT_DIR}/node_modules/jsroot/modules/main.mjs")
  message(FATAL_ERROR "npm could not install jsroot@7 into ${JSROOT_DIR} (status ${status})")
endif()
