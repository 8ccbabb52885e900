# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script: the files made from the built tool for the shell.
#   -DORVANE=<tool> -DCOMPLETION=<file>              orvane completion bash > file
#   -DORVANE=<tool> -DMAN=<file> -DHELP2MAN=<help2man> -DSECTIONS=<file>
#       the man page, from --help-all and --version, with the sections of <file>
if(DEFINED COMPLETION)
  execute_process(COMMAND "${ORVANE}" completion bash OUTPUT_FILE "${COMPLETION}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "orvane completion bash failed: ${status}")
  endif()
endif()
if(DEFINED MAN)
  # help2man takes the synopsis and the top options from --help; every
  # subcommand's help, from --help-all, goes into a section of its own as
  # preformatted text.
  execute_process(COMMAND "${ORVANE}" --help-all OUTPUT_VARIABLE all RESULT_VARIABLE status)
  string(FIND "${all}" "\nSubcommands:\n" start)
  string(FIND "${all}" "\nThe example configurations" end)
  if(NOT status EQUAL 0 OR start LESS 0 OR end LESS start)
    message(FATAL_ERROR "orvane --help-all did not list the subcommands: ${status}\n${all}")
  endif()
  math(EXPR length "${end} - ${start} - 1")
  string(SUBSTRING "${all}" ${start} ${length} tree)
  string(REPLACE "\\" "\\e" tree "${tree}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" tree "${tree}")
  file(READ "${SECTIONS}" sections)
  file(WRITE "${MAN}.include" "[SUBCOMMANDS]\n.nf${tree}\n.fi\n${sections}")
  execute_process(COMMAND "${HELP2MAN}" --no-info --version-option=--version "--include=${MAN}.include"
                          "--name=evaluate the libOrvaneTools models on configurations and data files"
                          "--output=${MAN}" "${ORVANE}"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed: ${status}\n${errors}")
  endif()
endif()
