// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_MODELROOTFILE_H
#define INCLINEDSHOWERS_MODELROOTFILE_H

// Reading a model's ROOT data file while the model is built: the one place
// where rootio::Error becomes the model's own exception. The model's message
// is fixed (tests and users match it); the cause, rootio's reason with the
// path and byte offset, is kept: logged at error level before the throw for
// a file that cannot be opened (the command line prints it beside the
// message), appended to the message for a histogram that cannot be decoded.
// Used by the interpolated and Skelmar tank response models and the
// histogram muon profile; not installed.

#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <utl/ErrorLogger.h>

#include <memory>
#include <string>

namespace tls {

/// The ROOT file `path`, opened read-only. Where it cannot be opened or is
/// not a readable ROOT file, rootio's reason is logged at error level and
/// Exception(`message`) is thrown.
template <class Exception>
std::unique_ptr<rootio::File>
OpenModelFile(const std::string& path, const std::string& message)
{
  try {
    return rootio::File::Open(path);
  } catch (const rootio::Error& error) {
    ORVANE_ERROR(error.what());
  }
  throw Exception(message);
}

/// The object `name` of `file` as histogram class H (rootio::Hist1D or
/// rootio::Hist2D), or nullptr when the file has no key of that name. A key
/// of another class or a record that cannot be decoded throws
/// Exception(`unreadable` + ": " + rootio's reason).
template <class H, class Exception>
std::unique_ptr<H>
FindModelHistogram(const rootio::File& file, const std::string& name, const std::string& unreadable)
{
  try {
    return file.Get<H>(name);
  } catch (const rootio::Error& error) {
    throw Exception(unreadable + ": " + error.what());
  }
}

/// As FindModelHistogram, but a missing key throws Exception(`missing`).
template <class H, class Exception>
std::unique_ptr<H>
RequireModelHistogram(const rootio::File& file, const std::string& name, const std::string& unreadable,
                      const std::string& missing)
{
  std::unique_ptr<H> histogram = FindModelHistogram<H, Exception>(file, name, unreadable);
  if (!histogram)
    throw Exception(missing);
  return histogram;
}

}  // namespace tls

#endif
