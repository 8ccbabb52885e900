// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_OUTPUTFILE_H
#define APPS_ORVANE_OUTPUTFILE_H

// The file a generator writes: its option and the file-size limit.

#include <CLI/CLI.hpp>

#include <string>

namespace orvane {

/// Declares -o/--output FILE, required, for the one file a command writes.
void AddOutputOption(CLI::App& command, std::string& path, const std::string& description);
/// Declares -o/--output DIR, required, for the folder a command writes its
/// files into (never the working directory by default).
void AddOutputFolderOption(CLI::App& command, std::string& path, const std::string& description);

/// Ignores SIGXFSZ, so that a write beyond the file-size limit (ulimit -f)
/// fails with an error that is reported, instead of killing the process
/// without a word.
void ReportFileSizeLimit();

}  // namespace orvane

#endif
