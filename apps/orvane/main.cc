// SPDX-License-Identifier: BSD-3-Clause
// orvane: look at the library's models from the command line.

#include "CommandLine.h"

int
main(int argc, char** argv)
{
  return orvane::RunCommandLine(argc, argv);
}
