// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteReader.h>
#include <RootIO/ByteWriter.h>
#include <RootIO/StreamerInfoStreamer.h>

#include <map>

namespace rootio {

namespace {

// Turns the list of class descriptions in a ROOT file into StreamerInfo values and back, and
// supplies the descriptions that belong to stored histograms. Decoding descends from the list to
// its records to their elements, with one function per level, while encoding does the same nesting
// in a single function. Both sides spell out one byte layout, so a field added, dropped or moved
// in one has to change in the other. The histogram descriptions come from a constant table,
// filtered by the kinds of histogram stored and copied row by row into the general structure.
constexpr std::uint32_t kListBits = 0x02000000;
// Bits written for the TObject part: kListBits for the TList and the TObjArrays, kElementBits for
// the elements. Reading drops the bits of both, so they are constants here, while those of a
// TStreamerInfo travel in fBits.
constexpr std::uint32_t kElementBits = 0x03000000;

// Version to write in front of an element of the given kind. It has to agree with the tail that
// Write puts behind the common part: ReadElement takes a base version from a TStreamerBase when
// this number is above 2, so with 2 here the field would be written but not read back.
int
ElementClassVersion(const std::string& kind)
{
  return kind == "TStreamerBase" || kind == "TStreamerSTL" ? 3 : 2;
}

// Tells which kinds end with a count: the version of the class holding it, the name of the
// counting member and the name of that class. Reading, writing and FromRow share this test, so a
// kind added here gains the three fields in all of them together.
bool
HasCount(const std::string& kind)
{
  return kind == "TStreamerBasicPointer" || kind == "TStreamerLoop";
}

// Decodes one element whose object tag has been read already, `kind` being the class name from
// that tag. Three versioned blocks lie inside one another: the kind's own, TStreamerElement in it,
// and TNamed innermost. They are left from the inside out, which lets trailing members of a block
// be jumped over without losing the fields behind it.
StreamerInfo::Element
ReadElement(ByteReader& in, const std::string& kind)
{
  StreamerInfo::Element element;
  element.fKind = kind;
  const ByteReader::Version outer = in.ReadVersion(kind.c_str());
  const ByteReader::Version version = in.ReadVersion("TStreamerElement");
  const ByteReader::Version named = in.ReadVersion("TNamed");
  in.ReadTObject();
  element.fName = in.String();
  element.fTitle = in.String();
  // When fEnd is 0 there is no recorded end to jump to, and reading goes on right behind the
  // title.
  if (named.fEnd)
    in.SkipTo(named, "TNamed");
  element.fType = in.I32();
  element.fSize = in.I32();
  element.fArrayLength = in.I32();
  element.fArrayDim = in.I32();
  // Version 1 of TStreamerElement stores the number of indices ahead of them; for the other
  // versions five are read with no count in front.
  std::size_t indices = 5;
  if (version.fVersion == 1)
    indices = in.Count(4, "array dimensions");
  for (std::size_t i = 0; i < indices; ++i) {
    // Indices past the fifth are still read, since the type name follows them, but have no place
    // in fMaxIndex. A count of 7 reads 28 bytes and keeps the first 20; a count of 2 leaves the
    // last three entries at 0.
    const std::uint32_t v = in.U32();
    if (i < 5)
      element.fMaxIndex[i] = v;
  }
  element.fTypeName = in.String();
  // The fields of the kind itself start where the common part ends, so this jump has to come
  // before they are read.
  in.SkipTo(version, "TStreamerElement");
  // The base version lies behind the TStreamerElement block. Records of version 2 or lower do not
  // carry it, and fBaseVersion then stays 0.
  if (kind == "TStreamerBase" && outer.fVersion > 2)
    element.fBaseVersion = in.I32();
  if (HasCount(kind)) {
    element.fCountVersion = in.I32();
    element.fCountName = in.String();
    element.fCountClass = in.String();
  }
  // Kinds with further members of their own, such as TStreamerSTL, have them skipped here, because
  // Element has no fields for them.
  in.SkipTo(outer, kind.c_str());
  return element;
}

// Decodes one TStreamerInfo whose tag Read has consumed: name, checksum and class version, then
// the elements as a nested TObjArray object. The order of the calls is the order of the bytes. If
// the array's tag names no class, the record is returned without elements; an object of another
// class is reported through Fail.
StreamerInfo
ReadInfo(ByteReader& in)
{
  StreamerInfo info;
  const ByteReader::Version version = in.ReadVersion("TStreamerInfo");
  const ByteReader::Version named = in.ReadVersion("TNamed");
  info.fBits = in.ReadTObject();
  info.fClassName = in.String();
  // The title is read to get past it and is not kept; Write puts an empty one in its place.
  in.String();
  if (named.fEnd)
    in.SkipTo(named, "TNamed");
  info.fCheckSum = in.U32();
  info.fClassVersion = in.I32();
  std::size_t arrayEnd = 0;
  // The class name is returned, and the position at which the object ends comes back through the
  // argument.
  const std::string arrayClass = in.ReadObjectTag(arrayEnd);
  if (arrayClass == "TObjArray") {
    const ByteReader::Version array = in.ReadVersion("TObjArray");
    // The layout of TObjArray depends on its version: the name is there from version 2 on and the
    // TObject part from version 3 on. Version 1 starts directly with the element count. Write uses
    // version 3 and so puts out both.
    if (array.fVersion > 2)
      in.ReadTObject();
    if (array.fVersion > 1)
      in.String();
    const std::size_t n = in.Count(4, "streamer elements");
    in.I32();  // lower bound
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t end = 0;
      const std::string kind = in.ReadObjectTag(end);
      // A slot without a class has no body to decode and is left out of fElements, which can
      // therefore end up shorter than n.
      if (kind.empty())
        continue;
      info.fElements.push_back(ReadElement(in, kind));
      // The end recorded in the tag decides where the next element starts, not the place where
      // ReadElement stopped.
      in.SetPos(end);
    }
    // Likewise for the whole array: what follows it in the record is found from its recorded end.
    in.SetPos(arrayEnd);
  } else if (!arrayClass.empty()) {
    in.Fail("streamer record of " + info.fClassName + " holds a " + arrayClass + " instead of its elements");
  }
  in.SkipTo(version, "TStreamerInfo");
  return info;
}

}  // namespace

// Reads the list from its version header on. `entries` is set to the stored count before the first
// entry is decoded, so it can exceed the size of the result: 15 class records and one list of
// rules give 16 entries and 15 infos.
std::vector<StreamerInfo>
StreamerInfoStreamer::Read(ByteReader& in, int& entries)
{
  std::vector<StreamerInfo> infos;
  const ByteReader::Version list = in.ReadVersion("TList");
  // The layout read below, a TObject part, a name, a count and entries with an option each, is
  // accepted from version 4 on. Write produces version 5.
  if (list.fVersion < 4)
    in.Fail("StreamerInfo list of version " + std::to_string(list.fVersion) + " is not supported");
  in.ReadTObject();
  in.String();
  const std::size_t n = in.Count(5, "StreamerInfo entries");
  entries = static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t end = 0;
    const std::string className = in.ReadObjectTag(end);
    if (className == "TStreamerInfo")
      infos.push_back(ReadInfo(in));
    // Entries of other classes are passed over unread by this jump, and a decoded entry is left at
    // its recorded end.
    in.SetPos(end);
    // It lies behind the object's end, so it has to be consumed before the tag of the next entry
    // can be read.
    in.String();  // option of the list entry
  }
  return infos;
}

// Writes the list in the layout that Read takes apart. A Begin call returns a handle for the
// matching End call, and blocks are closed in the reverse order of their opening, because the byte
// count of an outer block covers the inner ones.
void
StreamerInfoStreamer::Write(ByteWriter& out, const std::vector<StreamerInfo>& infos)
{
  const std::size_t list = out.BeginClass(5);
  out.TObject(kListBits);
  out.String("");
  out.I32(static_cast<std::int32_t>(infos.size()));
  for (const StreamerInfo& info : infos) {
    // An entry is an object tag, then a version header, then the members. The class name in the
    // tag is what Read goes by when it picks the entries to decode.
    const std::size_t object = out.BeginObject("TStreamerInfo");
    const std::size_t record = out.BeginClass(9);
    const std::size_t named = out.BeginClass(1);
    out.TObject(info.fBits);
    out.String(info.fClassName);
    out.String("");
    out.EndClass(named);
    out.U32(info.fCheckSum);
    out.I32(info.fClassVersion);
    const std::size_t arrayObject = out.BeginObject("TObjArray");
    const std::size_t array = out.BeginClass(3);
    out.TObject(kListBits);
    out.String("");
    out.I32(static_cast<std::int32_t>(info.fElements.size()));
    // Lower bound of the array, which ReadInfo reads and ignores.
    out.I32(0);
    for (const StreamerInfo::Element& element : info.fElements) {
      const std::size_t elementObject = out.BeginObject(element.fKind);
      // fKind serves twice, as the class name in the tag and as the choice of the version, so it
      // has to be the name of an element class that ROOT knows.
      const std::size_t outer = out.BeginClass(static_cast<std::int16_t>(ElementClassVersion(element.fKind)));
      // TStreamerElement is written with version 4. Since that is not version 1, the five indices
      // below go out without a count in front, as ReadElement expects.
      const std::size_t base = out.BeginClass(4);
      const std::size_t elementNamed = out.BeginClass(1);
      out.TObject(kElementBits);
      out.String(element.fName);
      out.String(element.fTitle);
      out.EndClass(elementNamed);
      out.I32(element.fType);
      out.I32(element.fSize);
      out.I32(element.fArrayLength);
      out.I32(element.fArrayDim);
      // In records made by FromRow the second index holds the checksum of a base class and the
      // other four are 0.
      for (const std::uint32_t index : element.fMaxIndex)
        out.U32(index);
      out.String(element.fTypeName);
      out.EndClass(base);
      // This needs no test of the version, because ElementClassVersion gives 3 for this kind and
      // the reader then expects the field.
      if (element.fKind == "TStreamerBase")
        out.I32(element.fBaseVersion);
      if (HasCount(element.fKind)) {
        out.I32(element.fCountVersion);
        out.String(element.fCountName);
        out.String(element.fCountClass);
      }
      out.EndClass(outer);
      out.EndObject(elementObject);
    }
    out.EndClass(array);
    out.EndObject(arrayObject);
    out.EndClass(record);
    out.EndObject(object);
    // Empty option of the list entry. It goes behind the closed object, where Read consumes one
    // per entry.
    out.String("");
  }
  out.EndClass(list);
}

namespace {

// One member or base class as the table spells it. There are no columns for array length and
// dimension, so both stay 0 in the finished record; a fixed-size array member would need them
// added here and in FromRow. The strings are literals, so the pointers stay valid for the whole
// run.
struct ElementRow {
  const char* fKind;
  const char* fName;
  const char* fTitle;
  int fType;
  int fSize;
  // Checksum of the base class, 0 in rows that describe a member. FromRow puts it into
  // fMaxIndex[1].
  std::uint32_t fBaseCheckSum;
  const char* fTypeName;
  int fVersion;  // of the base class, or of the class holding the count
  // This and the next column are filled for fBuffer, which is counted by fBufferSize of TH1, and
  // empty in the other rows.
  const char* fCountName;
  const char* fCountClass;
};

// One class of the table. Its version and checksum are repeated wherever the class serves as a
// base: TH1 has version 8 and checksum 473383108, and so has the TH1 row under TH1D and under TH2.
// The copies have to change together.
struct InfoRow {
  const char* fClassName;
  int fClassVersion;
  std::uint32_t fCheckSum;
  std::uint32_t fBits;
  std::vector<ElementRow> fElements;
};

// The records ROOT 6.24 writes for TH1D (in its order), then those of TH2 and
// TH2D, whose base TH1 is the same version 8.
const std::vector<InfoRow>&
Rows()
{
  // Built on the first call and shared by later ones. The versions of TH1, TH2, TH1D, TH2D and
  // TAxis equal the constants in HistogramStreamer, which state the layout of the objects written,
  // so neither side can change alone. TArrayD appears as a base and as a member type but has no
  // row of its own, and the row of TString has no elements.
  static const std::vector<InfoRow> rows = {
      {"TNamed",
       1,
       3753331260u,
       0x03010000u,
       {
           {"TStreamerBase", "TObject", "Basic ROOT object", 66, 0, 2417737773u, "BASE", 1, "", ""},
           {"TStreamerString", "fName", "object identifier", 65, 24, 0u, "TString", 0, "", ""},
           {"TStreamerString", "fTitle", "object title", 65, 24, 0u, "TString", 0, "", ""},
       }},
      {"TObject",
       1,
       2417737773u,
       0x03010000u,
       {
           {"TStreamerBasicType", "fUniqueID", "object unique identifier", 13, 4, 0u, "unsigned int", 0, "", ""},
           {"TStreamerBasicType", "fBits", "bit field status word", 15, 4, 0u, "unsigned int", 0, "", ""},
       }},
      {"THashList",
       0,
       3430828481u,
       0x03030000u,
       {
           {"TStreamerBase", "TList", "Doubly linked list", 0, 0, 1774568379u, "BASE", 5, "", ""},
       }},
      {"TList",
       5,
       1774568379u,
       0x03030000u,
       {
           {"TStreamerBase", "TSeqCollection", "Sequenceable collection ABC", 0, 0, 4234951622u, "BASE", 0, "", ""},
       }},
      {"TSeqCollection",
       0,
       4234951622u,
       0x03030000u,
       {
           {"TStreamerBase", "TCollection", "Collection abstract base class", 0, 0, 1474546588u, "BASE", 3, "", ""},
       }},
      {"TCollection",
       3,
       1474546588u,
       0x03030000u,
       {
           {"TStreamerBase", "TObject", "Basic ROOT object", 66, 0, 2417737773u, "BASE", 1, "", ""},
           {"TStreamerString", "fName", "name of the collection", 65, 24, 0u, "TString", 0, "", ""},
           {"TStreamerBasicType", "fSize", "number of elements in collection", 3, 4, 0u, "int", 0, "", ""},
       }},
      {"TObjString",
       1,
       2626570240u,
       0x03030000u,
       {
           {"TStreamerBase", "TObject", "Basic ROOT object", 66, 0, 2417737773u, "BASE", 1, "", ""},
           {"TStreamerString", "fString", "wrapped TString", 65, 24, 0u, "TString", 0, "", ""},
       }},
      {"TString", 2, 95257u, 0x03030000u, {}},
      {"TAttLine",
       2,
       2483504457u,
       0x03030000u,
       {
           {"TStreamerBasicType", "fLineColor", "Line color", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fLineStyle", "Line style", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fLineWidth", "Line width", 2, 2, 0u, "short", 0, "", ""},
       }},
      {"TAttFill",
       2,
       4292422290u,
       0x03030000u,
       {
           {"TStreamerBasicType", "fFillColor", "Fill area color", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fFillStyle", "Fill area style", 2, 2, 0u, "short", 0, "", ""},
       }},
      {"TAttMarker",
       2,
       689802220u,
       0x03030000u,
       {
           {"TStreamerBasicType", "fMarkerColor", "Marker color index", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fMarkerStyle", "Marker style", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fMarkerSize", "Marker size", 5, 4, 0u, "float", 0, "", ""},
       }},
      {"TH1",
       8,
       473383108u,
       0x03030000u,
       {
           {"TStreamerBase", "TNamed", "The basis for a named object (name, title)", 67, 0, 3753331260u, "BASE", 1, "",
            ""},
           {"TStreamerBase", "TAttLine", "Line attributes", 0, 0, 2483504457u, "BASE", 2, "", ""},
           {"TStreamerBase", "TAttFill", "Fill area attributes", 0, 0, 4292422290u, "BASE", 2, "", ""},
           {"TStreamerBase", "TAttMarker", "Marker attributes", 0, 0, 689802220u, "BASE", 2, "", ""},
           {"TStreamerBasicType", "fNcells", "number of bins(1D), cells (2D) +U/Overflows", 3, 4, 0u, "int", 0, "", ""},
           {"TStreamerObject", "fXaxis", "X axis descriptor", 61, 216, 0u, "TAxis", 0, "", ""},
           {"TStreamerObject", "fYaxis", "Y axis descriptor", 61, 216, 0u, "TAxis", 0, "", ""},
           {"TStreamerObject", "fZaxis", "Z axis descriptor", 61, 216, 0u, "TAxis", 0, "", ""},
           {"TStreamerBasicType", "fBarOffset", "(1000*offset) for bar charts or legos", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fBarWidth", "(1000*width) for bar charts or legos", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fEntries", "Number of entries", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumw", "Total Sum of weights", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumw2", "Total Sum of squares of weights", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumwx", "Total Sum of weight*X", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumwx2", "Total Sum of weight*X*X", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fMaximum", "Maximum value for plotting", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fMinimum", "Minimum value for plotting", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fNormFactor", "Normalization factor", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerObjectAny", "fContour", "Array to display contour levels", 62, 24, 0u, "TArrayD", 0, "", ""},
           {"TStreamerObjectAny", "fSumw2", "Array of sum of squares of weights", 62, 24, 0u, "TArrayD", 0, "", ""},
           {"TStreamerString", "fOption", "histogram options", 65, 24, 0u, "TString", 0, "", ""},
           {"TStreamerObjectPointer", "fFunctions", "->Pointer to list of functions (fits and user)", 63, 8, 0u,
            "TList*", 0, "", ""},
           {"TStreamerBasicType", "fBufferSize", "fBuffer size", 6, 4, 0u, "int", 0, "", ""},
           {"TStreamerBasicPointer", "fBuffer", "[fBufferSize] entry buffer", 48, 8, 0u, "double*", 8, "fBufferSize",
            "TH1"},
           {"TStreamerBasicType", "fBinStatErrOpt", "option for bin statistical errors", 3, 4, 0u, "TH1::EBinErrorOpt",
            0, "", ""},
           {"TStreamerBasicType", "fStatOverflows", "per object flag to use under/overflows in statistics", 3, 4, 0u,
            "TH1::EStatOverflows", 0, "", ""},
       }},
      {"TAxis",
       10,
       1514761840u,
       0x03030000u,
       {
           {"TStreamerBase", "TNamed", "The basis for a named object (name, title)", 67, 0, 3753331260u, "BASE", 1, "",
            ""},
           {"TStreamerBase", "TAttAxis", "Axis attributes", 0, 0, 1550843710u, "BASE", 4, "", ""},
           {"TStreamerBasicType", "fNbins", "Number of bins", 3, 4, 0u, "int", 0, "", ""},
           {"TStreamerBasicType", "fXmin", "low edge of first bin", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fXmax", "upper edge of last bin", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerObjectAny", "fXbins", "Bin edges array in X", 62, 24, 0u, "TArrayD", 0, "", ""},
           {"TStreamerBasicType", "fFirst", "first bin to display", 3, 4, 0u, "int", 0, "", ""},
           {"TStreamerBasicType", "fLast", "last bin to display", 3, 4, 0u, "int", 0, "", ""},
           {"TStreamerBasicType", "fBits2", "second bit status word", 12, 2, 0u, "unsigned short", 0, "", ""},
           {"TStreamerBasicType", "fTimeDisplay", "on/off displaying time values instead of numerics", 18, 1, 0u,
            "bool", 0, "", ""},
           {"TStreamerString", "fTimeFormat", "Date&time format, ex: 09/12/99 12:34:00", 65, 24, 0u, "TString", 0, "",
            ""},
           {"TStreamerObjectPointer", "fLabels", "List of labels", 64, 8, 0u, "THashList*", 0, "", ""},
           {"TStreamerObjectPointer", "fModLabs", "List of modified labels", 64, 8, 0u, "TList*", 0, "", ""},
       }},
      {"TAttAxis",
       4,
       1550843710u,
       0x03030000u,
       {
           {"TStreamerBasicType", "fNdivisions", "Number of divisions(10000*n3 + 100*n2 + n1)", 3, 4, 0u, "int", 0, "",
            ""},
           {"TStreamerBasicType", "fAxisColor", "Color of the line axis", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fLabelColor", "Color of labels", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fLabelFont", "Font for labels", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fLabelOffset", "Offset of labels", 5, 4, 0u, "float", 0, "", ""},
           {"TStreamerBasicType", "fLabelSize", "Size of labels", 5, 4, 0u, "float", 0, "", ""},
           {"TStreamerBasicType", "fTickLength", "Length of tick marks", 5, 4, 0u, "float", 0, "", ""},
           {"TStreamerBasicType", "fTitleOffset", "Offset of axis title", 5, 4, 0u, "float", 0, "", ""},
           {"TStreamerBasicType", "fTitleSize", "Size of axis title", 5, 4, 0u, "float", 0, "", ""},
           {"TStreamerBasicType", "fTitleColor", "Color of axis title", 2, 2, 0u, "short", 0, "", ""},
           {"TStreamerBasicType", "fTitleFont", "Font for axis title", 2, 2, 0u, "short", 0, "", ""},
       }},
      {"TH1D",
       3,
       4189148831u,
       0x03010000u,
       {
           {"TStreamerBase", "TH1", "1-Dim histogram base class", 0, 0, 473383108u, "BASE", 8, "", ""},
           {"TStreamerBase", "TArrayD", "Array of doubles", 0, 0, 1899622196u, "BASE", 1, "", ""},
       }},
      {"TH2",
       4,
       2335002084u,
       0x03010000u,
       {
           {"TStreamerBase", "TH1", "1-Dim histogram base class", 0, 0, 473383108u, "BASE", 8, "", ""},
           {"TStreamerBasicType", "fScalefactor", "Scale factor", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumwy", "Total Sum of weight*Y", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumwy2", "Total Sum of weight*Y*Y", 8, 8, 0u, "double", 0, "", ""},
           {"TStreamerBasicType", "fTsumwxy", "Total Sum of weight*X*Y", 8, 8, 0u, "double", 0, "", ""},
       }},
      {"TH2D",
       3,
       3385874549u,
       0x03010000u,
       {
           {"TStreamerBase", "TH2", "2-Dim histogram base class", 0, 0, 2335002084u, "BASE", 4, "", ""},
           {"TStreamerBase", "TArrayD", "Array of doubles", 0, 0, 1899622196u, "BASE", 1, "", ""},
       }},
  };
  return rows;
}

// Expands a table row into the general record. The version column goes to one of two fields
// according to the kind: the 8 of the TH1 row under TH1D becomes fBaseVersion, the 8 of the
// fBuffer row becomes fCountVersion, and the 0 of the remaining rows is not used.
StreamerInfo
FromRow(const InfoRow& row)
{
  StreamerInfo info;
  info.fClassName = row.fClassName;
  info.fClassVersion = row.fClassVersion;
  info.fCheckSum = row.fCheckSum;
  info.fBits = row.fBits;
  for (const ElementRow& e : row.fElements) {
    StreamerInfo::Element element;
    element.fKind = e.fKind;
    element.fName = e.fName;
    element.fTitle = e.fTitle;
    element.fType = e.fType;
    element.fSize = e.fSize;
    element.fMaxIndex[1] = e.fBaseCheckSum;
    element.fTypeName = e.fTypeName;
    if (element.fKind == "TStreamerBase")
      element.fBaseVersion = e.fVersion;
    if (HasCount(element.fKind)) {
      element.fCountVersion = e.fVersion;
      element.fCountName = e.fCountName;
      element.fCountClass = e.fCountClass;
    }
    info.fElements.push_back(element);
  }
  return info;
}

}  // namespace

// Picks the rows a file needs, in table order. Rows used by both kinds stay in regardless, TH1
// among them because TH2 has it as its base. Of the 17 rows, a file with 1D histograms alone gets
// 15, one with 2D histograms alone gets 16, and one without histograms still gets 14.
std::vector<StreamerInfo>
StreamerInfoStreamer::ForHistograms(bool with1D, bool with2D)
{
  std::vector<StreamerInfo> infos;
  for (const InfoRow& row : Rows()) {
    const std::string name = row.fClassName;
    if ((name == "TH1D" && !with1D) || ((name == "TH2" || name == "TH2D") && !with2D))
      continue;
    infos.push_back(FromRow(row));
  }
  return infos;
}

}  // namespace rootio
