// SPDX-License-Identifier: BSD-3-Clause
// Parsing and validating configuration files.

#include <utl/Reader.h>
#include <utl/XMLParseException.h>

#include <common/TemporaryDirectory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::Not;

namespace {

// Builds a reader and returns the text of the XMLParseException it throws. When nothing is thrown
// the result is a fixed text, so a failed expectation prints that rather than an empty string. Any
// other exception type passes through and fails the test.
std::string
ParseError(const std::string& file, const utl::Reader::EValidationType validation)
{
  try {
    utl::Reader reader(file, validation);
  } catch (const utl::XMLParseException& error) {
    return error.what();
  }
  return "no exception";
}

// Top must hold exactly one Radius that reads as a double, so both a wrong element and a word in
// place of the number are invalid.
constexpr const char* kSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Top">
    <xs:complexType><xs:sequence>
      <xs:element name="Radius" type="xs:double"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)";

TEST(Reader, ReadsAFileAndResolvesItsDataFilesNextToIt)
{
  orvane::test::TemporaryDirectory folder;
  const std::string file = folder.Write("model.xml", "<Top><DataFile>data.txt</DataFile></Top>");
  // The reader is a temporary that ends with this statement, so the branch has to stay usable
  // without it for the checks below.
  const utl::Branch top = utl::Reader(file).GetTopBranch();
  EXPECT_EQ(top.GetName(), "Top");
  EXPECT_EQ(top.GetFileName(), file);
  std::string data;
  top.GetChild("DataFile").GetData(data);
  // The relative name is joined to the folder of model.xml, not to the working directory of the
  // test.
  EXPECT_EQ(top.ResolvePath(data), (folder.GetPath() / "data.txt").string());
}

TEST(Reader, MissingFileIsReported)
{
  EXPECT_EQ(ParseError("/nonexistent/model.xml", utl::Reader::eNONE),
            "cannot read XML file /nonexistent/model.xml: No such file or directory");
}

// A FIFO would make the parser wait for a writer, /dev/zero feed it for ever.
TEST(Reader, SpecialFilesAreRefusedAtOnce)
{
  orvane::test::TemporaryDirectory folder;
  const std::string fifo = (folder.GetPath() / "model.xml").string();
  // Stops here on failure: without the FIFO the reader would report a missing file and the
  // comparison would mislead.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ParseError(fifo, utl::Reader::eNONE), "cannot read XML file " + fifo + ": a FIFO, not a regular file");
  EXPECT_EQ(ParseError("/dev/zero", utl::Reader::eNONE),
            "cannot read XML file /dev/zero: a character device, not a regular file");
  EXPECT_EQ(ParseError(folder.GetPath().string(), utl::Reader::eNONE),
            "cannot read XML file " + folder.GetPath().string() + ": a directory, not a regular file");
}

TEST(Reader, MalformedXmlNamesFileAndLine)
{
  orvane::test::TemporaryDirectory folder;
  const std::string file = folder.Write("bad.xml", "<Top>\n<A>\n</B>\n</Top>\n");
  const std::string message = ParseError(file, utl::Reader::eNONE);
  // The end tag of B, which does not match the open A, stands on the third line of the file.
  EXPECT_THAT(message, HasSubstr(file + ":3:"));
  EXPECT_THAT(message, HasSubstr("mismatch"));
}

TEST(Reader, ValidatesAgainstTheDeclaredDtd)
{
  orvane::test::TemporaryDirectory folder;
  // The DTD lies beside the documents because they name it by a relative path.
  folder.Write("top.dtd", "<!ELEMENT Top (Radius)>\n<!ELEMENT Radius (#PCDATA)>\n");
  const std::string good = folder.Write("good.xml", "<!DOCTYPE Top SYSTEM \"top.dtd\"><Top><Radius>1</Radius></Top>");
  const std::string bad = folder.Write("bad.xml", "<!DOCTYPE Top SYSTEM \"top.dtd\">\n<Top><Height>1</Height></Top>");
  const std::string none = folder.Write("none.xml", "<Top><Radius>1</Radius></Top>");
  EXPECT_NO_THROW(utl::Reader(good, utl::Reader::eDTD));
  EXPECT_THAT(ParseError(bad, utl::Reader::eDTD), HasSubstr("does not match its DTD"));
  EXPECT_THAT(ParseError(none, utl::Reader::eDTD), HasSubstr("declares no DTD"));
  // The same file loads with validation off, so the refusal above came from the DTD and not from
  // broken XML.
  EXPECT_NO_THROW(utl::Reader(bad, utl::Reader::eNONE));
}

TEST(Reader, ValidatesAgainstTheNamedSchema)
{
  orvane::test::TemporaryDirectory folder;
  folder.Write("top.xsd", kSchema);
  const std::string header =
      "<Top xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"top.xsd\">";
  const std::string good = folder.Write("good.xml", header + "<Radius>1.5</Radius></Top>");
  // Well formed, but "wide" is not an xs:double, so only schema validation can refuse it.
  const std::string bad = folder.Write("bad.xml", header + "<Radius>wide</Radius></Top>");
  const std::string none = folder.Write("none.xml", "<Top><Radius>1</Radius></Top>");
  EXPECT_NO_THROW(utl::Reader(good, utl::Reader::eSCHEMA));
  EXPECT_THAT(ParseError(bad, utl::Reader::eSCHEMA), HasSubstr("does not match schema"));
  EXPECT_THAT(ParseError(none, utl::Reader::eSCHEMA), HasSubstr("names no schema"));
}

TEST(Reader, DoesNotSubstituteExternalEntities)
{
  orvane::test::TemporaryDirectory folder;
  folder.Write("secret.txt", "SECRET");
  const std::string file =
      folder.Write("entity.xml", "<!DOCTYPE Top [<!ENTITY s SYSTEM \"secret.txt\">]><Top><A>&s;</A></Top>");
  // Stays empty if the reader throws, so the last check holds both when the document is refused
  // and when the entity is left unexpanded.
  std::string text;
  try {
    utl::Reader(file).GetTopBranch().GetChild("A").GetData(text);
  } catch (const utl::XMLParseException&) {
    // refusing the document is as good as not reading the file
  }
  EXPECT_THAT(text, Not(HasSubstr("SECRET")));
}

// Makes n attributes with distinct names, as XML forbids repeats in one element. Each starts with
// a space, so the text can directly follow a tag name: n = 2 gives a0="1" a1="1" with a space
// before each.
std::string
Attributes(const int n, const std::string& value = "1")
{
  std::string text;
  for (int i = 0; i < n; ++i)
    text += " a" + std::to_string(i) + "=\"" + value + "\"";
  return text;
}

// libxml2's cost grows with the square of an element's attributes (20 s for
// one element of 100 000): past 256 the document is refused before parsing,
// naming the element and its line. Equals signs that are not attributes
// (values, comments, CDATA, text, declarations) do not count.
TEST(Reader, ElementsWithTooManyAttributesAreRefused)
{
  struct Case {
    const char* fWhat;
    std::string fText;
    bool fRefused;
  };
  const std::string many = Attributes(257);
  // This copy goes inside an entity value delimited by double quotes, so its own quotes have to be
  // single ones.
  std::string singleQuoted = many;
  std::replace(singleQuoted.begin(), singleQuoted.end(), '"', '\'');
  // The first two cases sit on either side of the limit, 256 and 257. With equals in values, 200
  // attributes bring 600 equals signs, yet only 200 count. The comment inside the declaration
  // holds a ] and a > that must not be taken for the end of the DOCTYPE.
  const std::vector<Case> cases = {
      {"256 attributes", "<Top" + Attributes(256) + "/>", false},
      {"257 attributes", "<Top>\n<A" + many + "/></Top>", true},
      {"100 000 attributes", "<Top" + Attributes(100000) + "/>", true},
      {"equals in values", "<Top" + Attributes(200, "a=b=c") + "/>", false},
      {"a crowded comment", "<Top><!-- <A" + many + "/> --></Top>", false},
      {"crowded CDATA", "<Top><![CDATA[<A" + many + "/>]]></Top>", false},
      {"crowded text", "<Top>" + std::string(5000, '=') + "</Top>", false},
      {"a declaration", "<!DOCTYPE Top [<!ENTITY e \"<A" + singleQuoted + ">\"> <!-- ] > -->]><Top/>", false},
      {"after a declaration", "<!DOCTYPE Top [<!ELEMENT Top ANY>]>\n\n<Top" + many + "/>", true},
  };
  for (const Case& c : cases) {
    std::string message = "no exception";
    try {
      utl::Reader::FromString(c.fText, utl::Reader::eNONE, "crowded.xml");
    } catch (const utl::XMLParseException& error) {
      message = error.what();
    }
    if (c.fRefused)
      EXPECT_THAT(message, HasSubstr("has more than 256 attributes")) << c.fWhat;
    else
      EXPECT_EQ(message, "no exception") << c.fWhat;
  }
  orvane::test::TemporaryDirectory folder;
  const std::string file = folder.Write("crowded.xml", "<Top>\n<A" + many + "/></Top>");
  EXPECT_THAT(ParseError(file, utl::Reader::eNONE), HasSubstr(file + ":2: element <A> has more than 256 attributes"));
}

}  // namespace
