// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteReader.h>
#include <RootIO/ByteWriter.h>
#include <RootIO/HistogramStreamer.h>

#include <stdexcept>

namespace rootio {

namespace {

// TObject bits of a histogram ROOT writes: kNotDeleted, kIsOnHeap, kMustCleanup.
constexpr std::uint32_t kHistogramBits = 0x03000008;
// The histogram's bits without kMustCleanup, used for the TNamed part of an axis.
constexpr std::uint32_t kNamedBits = 0x03000000;
constexpr std::uint32_t kListBits = 0x02000000;

// Reads the version header and jumps to the end it gives, so the members of the class need not be
// known here. This is used for the drawing attributes, which Histogram does not hold.
void
SkipClass(ByteReader& in, const char* className)
{
  const ByteReader::Version version = in.ReadVersion(className);
  in.SkipTo(version, className);
}

void
ReadNamed(ByteReader& in, std::string& name, std::string& title)
{
  const ByteReader::Version version = in.ReadVersion("TNamed");
  in.ReadTObject();
  name = in.String();
  title = in.String();
  // Without a recorded end there is nothing to jump to, and the reader simply stays behind the
  // title.
  if (version.fEnd)
    in.SkipTo(version, "TNamed");
}

std::vector<double>
ReadArrayD(ByteReader& in, const char* what)
{
  return in.F64Array(in.Count(8, what));
}

// Floats are widened on reading, so TH1F and TH2F contents and old axis edges reach the rest of
// the code as doubles.
std::vector<double>
ReadArrayF(ByteReader& in, const char* what)
{
  return in.F32ArrayAsDouble(in.Count(4, what));
}

std::unique_ptr<Axis>
ReadAxis(ByteReader& in)
{
  const ByteReader::Version version = in.ReadVersion("TAxis");
  std::string name, title;
  ReadNamed(in, name, title);
  SkipClass(in, "TAttAxis");
  const int nbins = in.I32();
  double xmin, xmax;
  std::vector<double> edges;
  // Before version 5 the limits and edges were floats.
  if (version.fVersion < 5) {
    xmin = in.F32();
    xmax = in.F32();
    edges = ReadArrayF(in, "axis edges");
  } else {
    xmin = in.F64();
    xmax = in.F64();
    edges = ReadArrayD(in, "axis edges");
  }
  // Jumps over what follows the edges, such as the visible range, time format and labels, none of
  // which Axis receives here.
  in.SkipTo(version, "TAxis");
  // Rejected before the axis is built and before the callers convert the count to size_t, where a
  // negative one would become huge.
  if (nbins < 1)
    in.Fail("axis " + name + " has " + std::to_string(nbins) + " bins");
  // No edges at all means equal bins between xmin and xmax. Otherwise 3 bins need exactly 4 edges.
  if (!edges.empty() && edges.size() != std::size_t(nbins) + 1)
    in.Fail("axis " + name + " has " + std::to_string(edges.size()) + " edges for " + std::to_string(nbins) + " bins");
  auto axis = std::make_unique<Axis>(nbins, xmin, xmax, std::move(edges));
  axis->SetName(name);
  axis->SetTitle(title);
  return axis;
}

int
ReadFunctionCount(ByteReader& in)
{
  const ByteReader::Version version = in.ReadVersion("TList");
  // Older lists are refused rather than read with the field order used below.
  if (version.fVersion < 4)
    in.Fail("list of functions of version " + std::to_string(version.fVersion) + " is not supported");
  in.ReadTObject();
  in.String();
  // Only the count is wanted; the jump to the end of the list passes over the objects themselves,
  // whatever their classes.
  const std::size_t n = in.Count(5, "attached functions");
  in.SkipTo(version, "TList");
  return static_cast<int>(n);
}

void
CheckCells(ByteReader& in, const std::string& name, std::size_t stored, std::size_t cells)
{
  if (stored != cells)
    in.Fail("histogram " + name + " stores " + std::to_string(stored) + " cells, its axes need " +
            std::to_string(cells));
}

std::vector<double>
ReadContents(ByteReader& in, const bool isDouble, const std::string& name, const std::size_t cells)
{
  std::vector<double> contents = isDouble ? ReadArrayD(in, "cell contents") : ReadArrayF(in, "cell contents");
  CheckCells(in, name, contents.size(), cells);
  return contents;
}

}  // namespace

// The TH1 part is read before the cell count is known (the axes come first),
// so it goes into a scratch histogram and is moved over once the cells are.
void
HistogramStreamer::TakeTH1Part(ByteReader& in, Histogram& scratch, const std::size_t cells, Histogram& hist)
{
  hist.fEntries = scratch.fEntries;
  hist.fTsumw = scratch.fTsumw;
  hist.fTsumw2 = scratch.fTsumw2;
  hist.fTsumwx = scratch.fTsumwx;
  hist.fTsumwx2 = scratch.fTsumwx2;
  hist.fNFunctions = scratch.fNFunctions;
  // An empty array is valid and means that no squared weights are kept. A filled one must match
  // cell for cell, because Histogram uses one index for contents and squared weights.
  if (!scratch.fSumw2.empty()) {
    CheckCells(in, scratch.fName, scratch.fSumw2.size(), cells);
    hist.fSumw2 = std::move(scratch.fSumw2);
  }
}

// The fields have no tags and are found by order alone, so unused ones must still be read or
// skipped or everything after them would be misread. The axes go back to the caller, which needs
// them to work out the cell count and build the real histogram.
void
HistogramStreamer::ReadTH1(ByteReader& in, Histogram& hist, std::unique_ptr<Axis> (&axes)[3])
{
  const ByteReader::Version version = in.ReadVersion("TH1");
  ReadNamed(in, hist.fName, hist.fTitle);
  SkipClass(in, "TAttLine");
  SkipClass(in, "TAttFill");
  SkipClass(in, "TAttMarker");
  in.I32();  // fNcells, checked against the contents instead
  for (auto& axis : axes)
    axis = ReadAxis(in);
  in.I16();  // fBarOffset
  in.I16();  // fBarWidth
  hist.fEntries = in.F64();
  hist.fTsumw = in.F64();
  hist.fTsumw2 = in.F64();
  hist.fTsumwx = in.F64();
  hist.fTsumwx2 = in.F64();
  // Three values are passed over either way: 12 bytes as floats, 24 as doubles. The contour levels
  // are read only to move past them.
  if (version.fVersion < 2) {
    in.Skip(3 * 4);  // fMaximum, fMinimum, fNormFactor as floats
    ReadArrayF(in, "contour levels");
  } else {
    in.Skip(3 * 8);
    ReadArrayD(in, "contour levels");
  }
  // The length cannot be judged yet, as the caller works out the cell count later; TakeTH1Part
  // checks it.
  hist.fSumw2 = ReadArrayD(in, "sums of squared weights");
  in.String();  // fOption
  hist.fNFunctions = ReadFunctionCount(in);
  // Passes over the fields behind the function list, such as the buffer and the error options that
  // WriteTH1 also puts there.
  if (version.fEnd)
    in.SkipTo(version, "TH1");
}

std::unique_ptr<Hist1D>
HistogramStreamer::ReadHist1D(ByteReader& in, const std::string& className)
{
  const bool isDouble = className == "TH1D";
  if (!isDouble && className != "TH1F")
    in.Fail("class " + className + " is not a one-dimensional histogram (TH1D or TH1F)");
  const ByteReader::Version version = in.ReadVersion(className.c_str());
  // A one-bin placeholder that receives the name, title and sums; its own axis and cells are never
  // used.
  Hist1D scratch("", "", 1, 0, 1);
  std::unique_ptr<Axis> axes[3];
  ReadTH1(in, scratch, axes);
  // Every cell takes at least 4 bytes of the object, which bounds what the axes may ask for.
  const std::size_t cells = std::size_t(axes[0]->GetNbins()) + 2;
  if (cells > in.GetSize())
    in.Fail("axis of " + std::to_string(axes[0]->GetNbins()) + " bins needs more cells than the object holds");
  std::vector<double> contents = ReadContents(in, isDouble, scratch.fName, cells);
  // The constructor taking contents is private and open to this class as a friend, which
  // std::make_unique is not.
  std::unique_ptr<Hist1D> hist(new Hist1D(scratch.fName, scratch.fTitle, *axes[0], className, std::move(contents)));
  // A one-dimensional histogram still carries y and z axes in the file. Copying them keeps their
  // names and titles, so WriteTH1 can write them out again.
  hist->fYaxis = *axes[1];
  hist->fZaxis = *axes[2];
  TakeTH1Part(in, scratch, cells, *hist);
  if (version.fEnd)
    in.SkipTo(version, className.c_str());
  return hist;
}

std::unique_ptr<Hist2D>
HistogramStreamer::ReadHist2D(ByteReader& in, const std::string& className)
{
  const bool isDouble = className == "TH2D";
  if (!isDouble && className != "TH2F")
    in.Fail("class " + className + " is not a two-dimensional histogram (TH2D or TH2F)");
  const ByteReader::Version version = in.ReadVersion(className.c_str());
  // Two headers are nested here: the outer class holds TH2 and then the cell contents, while TH2
  // holds TH1 and the four numbers read after it.
  const ByteReader::Version th2 = in.ReadVersion("TH2");
  // ReadTH1 touches only the Histogram part, so a one-dimensional scratch serves here too.
  Hist1D scratch("", "", 1, 0, 1);
  std::unique_ptr<Axis> axes[3];
  ReadTH1(in, scratch, axes);
  const double scalefactor = in.F64();
  const double tsumwy = in.F64();
  const double tsumwy2 = in.F64();
  const double tsumwxy = in.F64();
  // TH2 has to be closed before the contents are read, because they belong to the outer class and
  // start right after it.
  if (th2.fEnd)
    in.SkipTo(th2, "TH2");
  // Multiplying as size_t matters: 50000 by 50000 bins need about 2.5 billion cells, more than an
  // int can hold.
  const std::size_t cells = (std::size_t(axes[0]->GetNbins()) + 2) * (std::size_t(axes[1]->GetNbins()) + 2);
  if (cells > in.GetSize())
    in.Fail("axes of " + std::to_string(axes[0]->GetNbins()) + " x " + std::to_string(axes[1]->GetNbins()) +
            " bins need more cells than the object holds");
  std::vector<double> contents = ReadContents(in, isDouble, scratch.fName, cells);
  std::unique_ptr<Hist2D> hist(
      new Hist2D(scratch.fName, scratch.fTitle, *axes[0], *axes[1], className, std::move(contents)));
  // The x and y axes went in through the constructor, which takes no z axis, so that one is copied
  // separately.
  hist->fZaxis = *axes[2];
  hist->fScalefactor = scalefactor;
  hist->fTsumwy = tsumwy;
  hist->fTsumwy2 = tsumwy2;
  hist->fTsumwxy = tsumwxy;
  TakeTH1Part(in, scratch, cells, *hist);
  if (version.fEnd)
    in.SkipTo(version, className.c_str());
  return hist;
}

namespace {

// The mark returned by BeginClass must go back to EndClass. Nested parts follow the same rule
// throughout the writer: the inner one is closed before the outer one.
void
WriteNamed(ByteWriter& out, const std::string& name, const std::string& title, std::uint32_t bits)
{
  const std::size_t start = out.BeginClass(1);
  out.TObject(bits);
  out.String(name);
  out.String(title);
  out.EndClass(start);
}

void
WriteArrayD(ByteWriter& out, const std::vector<double>& values)
{
  out.ArrayD(values);
}

// Follows the order in which ReadAxis reads its double form: name and title, attributes, bin
// count, limits, edges. The attributes are constants because they are not taken from the Axis.
void
WriteAxis(ByteWriter& out, const Axis& axis)
{
  const std::size_t start = out.BeginClass(HistogramStreamer::kTAxisVersion);
  WriteNamed(out, axis.GetName(), axis.GetTitle(), kNamedBits);
  // TAttAxis with ROOT's default style.
  const std::size_t attributes = out.BeginClass(4);
  out.I32(510);  // fNdivisions
  out.I16(1);    // fAxisColor
  out.I16(1);    // fLabelColor
  out.I16(42);   // fLabelFont
  out.F32(0.005f);
  out.F32(0.035f);
  out.F32(0.03f);
  out.F32(1.0f);
  out.F32(0.035f);
  out.I16(1);   // fTitleColor
  out.I16(42);  // fTitleFont
  out.EndClass(attributes);
  out.I32(axis.GetNbins());
  out.F64(axis.GetXmin());
  out.F64(axis.GetXmax());
  // ReadAxis takes an empty array here as equal bins between the two limits just written.
  WriteArrayD(out, axis.GetXbins());
  // Zero for both means that no range is selected and the whole axis is shown.
  out.I32(0);      // fFirst
  out.I32(0);      // fLast
  out.U16(0);      // fBits2
  out.U8(0);       // fTimeDisplay
  out.String("");  // fTimeFormat
  out.U32(0);      // fLabels: none
  out.U32(0);      // fModLabs: none
  out.EndClass(start);
}

}  // namespace

// Must keep the field order that ReadTH1 expects, since a field added or dropped would shift all
// later ones. Line, fill and marker styles are constants, so styles in a file that was read are
// not carried over.
void
HistogramStreamer::WriteTH1(ByteWriter& out, const Histogram& hist)
{
  const std::size_t start = out.BeginClass(kTH1Version);
  WriteNamed(out, hist.fName, hist.fTitle, kHistogramBits);
  const std::size_t line = out.BeginClass(2);
  out.I16(602);  // fLineColor
  out.I16(1);
  out.I16(1);
  out.EndClass(line);
  const std::size_t fill = out.BeginClass(2);
  out.I16(0);     // fFillColor
  out.I16(1001);  // fFillStyle
  out.EndClass(fill);
  const std::size_t marker = out.BeginClass(2);
  out.I16(1);
  out.I16(1);
  out.F32(1.0f);
  out.EndClass(marker);
  // Taken from the contents, so it agrees with the array that the Write methods put after this
  // part. ReadTH1 ignores it and checks the array's own length.
  out.I32(hist.GetNcells());
  WriteAxis(out, hist.fXaxis);
  WriteAxis(out, hist.fYaxis);
  WriteAxis(out, hist.fZaxis);
  out.I16(0);     // fBarOffset
  out.I16(1000);  // fBarWidth
  out.F64(hist.fEntries);
  out.F64(hist.fTsumw);
  out.F64(hist.fTsumw2);
  out.F64(hist.fTsumwx);
  out.F64(hist.fTsumwx2);
  out.F64(-1111);  // fMaximum: not set
  out.F64(-1111);  // fMinimum: not set
  out.F64(0);      // fNormFactor
  // A lone zero count stands for the whole array; ReadTH1 reads it back as no contour levels.
  out.I32(0);      // fContour: none
  WriteArrayD(out, hist.fSumw2);
  out.String("");  // fOption
  // fFunctions, streamed in place: an empty TList.
  const std::size_t functions = out.BeginClass(5);
  out.TObject(kListBits);
  out.String("");
  // The list is written with no members whatever fNFunctions says, because only the number of
  // attached functions was kept on reading.
  out.I32(0);
  out.EndClass(functions);
  out.I32(0);  // fBufferSize
  out.U8(0);   // fBuffer: none
  out.I32(0);  // fBinStatErrOpt: kNormal
  out.I32(2);  // fStatOverflows: kNeutral
  out.EndClass(start);
}

void
HistogramStreamer::Write(ByteWriter& out, const Hist1D& hist)
{
  const std::size_t start = out.BeginClass(kTH1DVersion);
  WriteTH1(out, hist);
  // The contents come after the TH1 part has been closed but still inside the outer class, where
  // ReadHist1D looks for them.
  WriteArrayD(out, hist.fContents);
  out.EndClass(start);
}

void
HistogramStreamer::Write(ByteWriter& out, const Hist2D& hist)
{
  const std::size_t start = out.BeginClass(kTH2DVersion);
  const std::size_t th2 = out.BeginClass(kTH2Version);
  WriteTH1(out, hist);
  // These four belong to TH2 and follow its TH1 part, in the order ReadHist2D takes them.
  out.F64(hist.fScalefactor);
  out.F64(hist.fTsumwy);
  out.F64(hist.fTsumwy2);
  out.F64(hist.fTsumwxy);
  // Closed before the contents, which the outer class holds; writing them inside TH2 would make
  // ReadHist2D jump past them.
  out.EndClass(th2);
  WriteArrayD(out, hist.fContents);
  out.EndClass(start);
}

}  // namespace rootio
