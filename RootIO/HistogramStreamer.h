// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_HISTOGRAMSTREAMER_H
#define ROOTIO_HISTOGRAMSTREAMER_H

// Reading TH1D/TH1F/TH2D/TH2F objects of every stored class version from
// their streamed bytes, and writing TH1D/TH2D as ROOT 6 streams them.
// Members that are not needed are jumped over through the byte counts.
// Internal to the ROOT-file layer (not installed).

#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>

#include <cstddef>
#include <memory>
#include <string>

namespace rootio {

class ByteReader;
class ByteWriter;

class HistogramStreamer {
 public:
  /// Decodes an object of class `className` (one of the four) from `in`.
  static std::unique_ptr<Hist1D> ReadHist1D(ByteReader& in, const std::string& className);
  static std::unique_ptr<Hist2D> ReadHist2D(ByteReader& in, const std::string& className);

  /// Streams the histogram as a TH1D / TH2D of ROOT 6's class versions.
  static void Write(ByteWriter& out, const Hist1D& hist);
  static void Write(ByteWriter& out, const Hist2D& hist);

  /// Class versions written, and the versions of the classes they use.
  static constexpr int kTH1DVersion = 3;
  static constexpr int kTH2DVersion = 3;
  static constexpr int kTH1Version = 8;
  static constexpr int kTH2Version = 4;
  static constexpr int kTAxisVersion = 10;

 private:
  static void ReadTH1(ByteReader& in, Histogram& hist, std::unique_ptr<Axis> (&axes)[3]);
  static void TakeTH1Part(ByteReader& in, Histogram& scratch, std::size_t cells, Histogram& hist);
  static void WriteTH1(ByteWriter& out, const Histogram& hist);
};

}  // namespace rootio

#endif
