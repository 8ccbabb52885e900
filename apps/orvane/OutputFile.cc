// SPDX-License-Identifier: BSD-3-Clause
#include "OutputFile.h"

#include "UsageError.h"

#include <csignal>

namespace orvane {

void
AddOutputOption(CLI::App& command, std::string& path, const std::string& description)
{
  command.add_option("-o,--output", path, description)->option_text("FILE REQUIRED")->required();
}

void
AddOutputFolderOption(CLI::App& command, std::string& path, const std::string& description)
{
  command.add_option("-o,--output", path, description)->option_text("DIR REQUIRED")->required();
}

void
ReportFileSizeLimit()
{
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orvane
