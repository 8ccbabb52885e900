// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_INPUTFILE_H
#define TANKRESPONSE_INPUTFILE_H

// The text files the simulator reads (Geant4 result files, table files),
// opened as utl::OpenRegularFileStream opens them (a FIFO or a folder is
// refused at once) and closed when the handle goes. Internal to the
// simulator (not installed).

#include <utl/RegularFile.h>

#include <cstdio>
#include <memory>
#include <string>

namespace TabulatedTankSimulatorNS {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

/// The file at `path` for reading, or none when it cannot be opened or is
/// not a regular file.
inline InputFile
OpenInputFile(const std::string& path)
{
  std::string reason;
  return InputFile(utl::OpenRegularFileStream(path, reason));
}

}  // namespace TabulatedTankSimulatorNS

#endif
