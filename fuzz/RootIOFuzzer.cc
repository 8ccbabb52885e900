// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the ROOT-file reader: any bytes, opened as a file and
// decoded as far as they go. A rootio::Error is the expected answer to a bad
// file; a crash, sanitizer report, leak, timeout or any other exception is a
// bug. See fuzz/README.md for how to run it.

#include <RootIO/AllKeys.h>
#include <RootIO/Error.h>
#include <RootIO/File.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void
ReadDirectory(const rootio::File& file, const std::string& directory, int depth)
{
  // A directory listing itself must not make the harness recurse for ever.
  if (depth > 4)
    return;
  for (const rootio::Key& key : file.GetListOfKeys(directory)) {
    const std::string path = (directory.empty() ? "" : directory + "/") + key.fName + ";" + std::to_string(key.fCycle);
    try {
      if (key.fClassName == "TH1D" || key.fClassName == "TH1F") {
        if (const auto h = file.Get<rootio::Hist1D>(path)) {
          h->GetMean();
          h->GetRMS();
          h->GetBinCenter(h->FindBin(0.5));
          h->GetBinWidth(1);
        }
      } else if (key.fClassName == "TH2D" || key.fClassName == "TH2F") {
        if (const auto h = file.Get<rootio::Hist2D>(path)) {
          h->GetBinContent(h->FindBin(0.5, 0.5));
          h->GetMean(2);
        }
      } else if (key.IsDirectory()) {
        ReadDirectory(file, directory.empty() ? key.fName : directory + "/" + key.fName, depth + 1);
      } else {
        file.ReadPayload(key);
      }
    } catch (const rootio::Error&) {
    }
  }
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  try {
    const auto file = rootio::File::OpenBuffer(std::vector<std::uint8_t>(data, data + size), "fuzz");
    ReadDirectory(*file, "", 0);
    // Every key with its path, as `orvane root ls` and orvane.root list them.
    try {
      rootio::ListAllKeys(*file);
    } catch (const rootio::Error&) {
    }
    file->GetStreamerInfos();
  } catch (const rootio::Error&) {
  }
  return 0;
}
