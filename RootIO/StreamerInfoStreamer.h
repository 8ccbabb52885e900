// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_STREAMERINFOSTREAMER_H
#define ROOTIO_STREAMERINFOSTREAMER_H

// Reading a file's StreamerInfo list (a TList of TStreamerInfo records), and
// writing the records of the classes the Writer stores, with the versions
// and checksums of ROOT 6. Internal to the ROOT-file layer (not installed).

#include <RootIO/StreamerInfo.h>

#include <vector>

namespace rootio {

class ByteReader;
class ByteWriter;

class StreamerInfoStreamer {
 public:
  /// Decodes the list; entries that are not TStreamerInfo records (lists of
  /// schema rules) are counted in `entries` but not returned.
  static std::vector<StreamerInfo> Read(ByteReader& in, int& entries);

  /// Writes a TList of the given records.
  static void Write(ByteWriter& out, const std::vector<StreamerInfo>& infos);

  /// The records a file of TH1D and/or TH2D needs, as ROOT 6 writes them.
  static std::vector<StreamerInfo> ForHistograms(bool with1D, bool with2D);
};

}  // namespace rootio

#endif
