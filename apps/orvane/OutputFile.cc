/*
 * Binds the output path when options are declared and checks it after parsing; the signal setting
 * is process-wide and must precede the writes.
 */
#include "OutputFile.h"

#include "UsageError.h"

#include <csignal>

namespace orvane {

void
AddOutputOption(CLI::App& command, std::string& path, const std::string& description)
{
  command.add_option("-o,--output", path, description)->option_text("FILE");
}

void
RequireOutput(const std::string& path)
{
  if (path.empty())
    throw UsageError("-o/--output is required");
}

void
ReportFileSizeLimit()
{
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orvane
