#ifndef APPS_ORVANE_OUTPUTFILE_H
#define APPS_ORVANE_OUTPUTFILE_H

// The file a generator writes: its option and the file-size limit.

#include <CLI/CLI.hpp>

#include <string>

namespace orvane {

/// Declares -o/--output for the file a command writes; whether it is
/// required is checked by RequireOutput, so that the message is the tool's
/// own one-line usage error.
void AddOutputOption(CLI::App& command, std::string& path, const std::string& description);
/// Throws UsageError "-o/--output is required" when `path` is empty.
void RequireOutput(const std::string& path);

/// Ignores SIGXFSZ, so that a write beyond the file-size limit (ulimit -f)
/// fails with an error that is reported, instead of killing the process
/// without a word.
void ReportFileSizeLimit();

}  // namespace orvane

#endif
