// SPDX-License-Identifier: BSD-3-Clause
// The configuration tree: navigation, typed readers, units, and the errors a
// physicist sees for a bad configuration.

#include <utl/Branch.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

// Returns a branch whose Reader is a temporary that dies here, so the helper relies on a branch
// keeping its document alive. The name config.xml is what the expected error messages start their
// position with.
utl::Branch
Parse(const std::string& xml)
{
  return utl::Reader::FromString(xml, utl::Reader::eNONE, "config.xml").GetTopBranch();
}

// Gives the message of a configuration error as text. A read that succeeds yields "no exception",
// which then fails the caller's substring check; an exception of another type passes through and
// fails the test.
std::string
ErrorOf(const std::function<void()>& read)
{
  try {
    read();
  } catch (const utl::InvalidConfigurationException& error) {
    return error.what();
  }
  return "no exception";
}

TEST(Branch, NavigatesChildrenInDocumentOrder)
{
  // The comment and the loose text between the elements must not turn up as children.
  const utl::Branch top = Parse("<Model><!-- note --><A/>text<B x='1' y='two'/><A>second</A></Model>");
  EXPECT_EQ(top.GetName(), "Model");
  std::vector<std::string> names;
  // The loop ends because the sibling after the last one is a null branch, which converts to
  // false.
  for (utl::Branch child = top.GetFirstChild(); child; child = child.GetNextSibling())
    names.push_back(child.GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));

  EXPECT_EQ(top.GetChild("A").GetDataString(), "");  // the first of the two
  const utl::AttributeMap attributes = top.GetChild("B").GetAttributes();
  EXPECT_EQ(attributes, (utl::AttributeMap{{"x", "1"}, {"y", "two"}}));
  EXPECT_FALSE(top.GetChild("C"));
  // Looking for a child of a null branch gives another null branch, so lookups can be chained and
  // tested once at the end.
  EXPECT_FALSE(top.GetChild("C").GetChild("D"));
}

TEST(Branch, BranchKeepsDocumentAliveAfterReaderIsGone)
{
  // Declared outside the block so that it is the sole handle left once the reader and the
  // temporary top branch are gone.
  utl::Branch child;
  {
    const utl::Reader reader = utl::Reader::FromString("<Top><Value unit='km'> 2.5 </Value></Top>");
    child = reader.GetTopBranch().GetChild("Value");
  }
  double value = 0;
  child.GetData(value);
  EXPECT_DOUBLE_EQ(value, 2500);
}

TEST(Branch, StringValueIsTrimmedText)
{
  std::string value;
  Parse("<Top><DataFile>\n    file.root   \n</DataFile></Top>").GetChild("DataFile").GetData(value);
  EXPECT_EQ(value, "file.root");
}

struct UnitCase {
  const char* fUnit;
  double fFactor;
};

void
PrintTo(const UnitCase& unitCase, std::ostream* os)
{
  *os << unitCase.fUnit;
}

class UnitExpression : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitExpression, MultipliesValueByUnit)
{
  const UnitCase& unitCase = GetParam();
  double value = 0;
  // The value 3 rather than 1 shows that the number and the unit are really multiplied. The
  // comparison allows a few units in the last place, because expressions such as 1/km are rounded
  // on the way.
  Parse(std::string("<Top><V unit='") + unitCase.fUnit + "'>3</V></Top>").GetChild("V").GetData(value);
  EXPECT_DOUBLE_EQ(value, 3 * unitCase.fFactor) << unitCase.fUnit;
}

INSTANTIATE_TEST_SUITE_P(Units, UnitExpression,
                         testing::Values(UnitCase{"m", 1}, UnitCase{"cm", 0.01}, UnitCase{"mm", 0.001},
                                         UnitCase{"km", 1000}, UnitCase{"eV", 1}, UnitCase{"keV", 1e3},
                                         UnitCase{"MeV", 1e6}, UnitCase{"GeV", 1e9}, UnitCase{"TeV", 1e12},
                                         UnitCase{"EeV", 1e18}, UnitCase{"ns", 1}, UnitCase{"s", 1e9},
                                         UnitCase{"rad", 1}, UnitCase{"deg", utl::degree},
                                         UnitCase{"degree", utl::degree}, UnitCase{"m^2", 1}, UnitCase{"km^2", 1e6},
                                         UnitCase{"GeV/m^2", 1e9}, UnitCase{"1/km", 1e-3}, UnitCase{"cm*cm", 1e-4},
                                         UnitCase{" 10 * MeV ", 1e7}));

// Every name a unit attribute knows, each exactly its constant in utl/Units.h.
TEST(Branch, EveryUnitNameIsExactlyItsValue)
{
  // Literal numbers instead of the constants of utl/Units.h, so that a changed constant is
  // noticed. A unit added to utl::kUnitNames needs a row here as well, or the size check stops the
  // test.
  const std::pair<const char*, double> names[] = {{"m", 1},
                                                  {"meter", 1},
                                                  {"cm", 1e-2},
                                                  {"centimeter", 1e-2},
                                                  {"mm", 1e-3},
                                                  {"millimeter", 1e-3},
                                                  {"km", 1e3},
                                                  {"kilometer", 1e3},
                                                  {"eV", 1},
                                                  {"keV", 1e3},
                                                  {"MeV", 1e6},
                                                  {"GeV", 1e9},
                                                  {"TeV", 1e12},
                                                  {"PeV", 1e15},
                                                  {"EeV", 1e18},
                                                  {"ns", 1},
                                                  {"nanosecond", 1},
                                                  {"us", 1e3},
                                                  {"microsecond", 1e3},
                                                  {"ms", 1e6},
                                                  {"millisecond", 1e6},
                                                  {"s", 1e9},
                                                  {"second", 1e9},
                                                  {"rad", 1},
                                                  {"radian", 1},
                                                  {"mrad", 1e-3},
                                                  {"deg", 0.017453292519943295},
                                                  {"degree", 0.017453292519943295}};
  ASSERT_EQ(std::size(utl::kUnitNames), std::size(names));
  for (const auto& [name, value] : names) {
    EXPECT_EQ(Parse(std::string("<Top><V unit='") + name + "'>1</V></Top>").GetChild("V").GetUnit(), value) << name;
  }
  // The other direction: a library name that this table lacks is reported by name. The assertion
  // has to stop the test, since the line after it dereferences the iterator.
  for (const utl::UnitName& unit : utl::kUnitNames) {
    const auto known = std::find_if(std::begin(names), std::end(names),
                                    [&unit](const auto& entry) { return std::string(entry.first) == unit.fName; });
    ASSERT_NE(known, std::end(names)) << unit.fName;
    EXPECT_EQ(unit.fValue, known->second) << unit.fName;
  }
}

TEST(Branch, NoUnitMeansFactorOne)
{
  EXPECT_EQ(Parse("<Top><V>7</V></Top>").GetChild("V").GetUnit(), 1);
}

TEST(Branch, IntegerReadsTruncateTheUnit)
{
  // A unit below 1 makes a count zero without an error, which the second read shows.
  unsigned long count = 0;
  Parse("<Top><N>30</N></Top>").GetChild("N").GetData(count);
  EXPECT_EQ(count, 30u);
  Parse("<Top><N unit='mm'>30</N></Top>").GetChild("N").GetData(count);
  EXPECT_EQ(count, 0u);  // unit 0.001 truncates to 0
}

TEST(Branch, ListsAppendEveryValueTimesTheUnit)
{
  const utl::Branch top = Parse("<Top><L unit='cm'>\n 1 2.5\t-3e2 </L><C>4 5</C></Top>");
  // The 42 already in the vector must survive, as reading a list appends and does not replace.
  // Blanks, tabs and line breaks all separate entries, and -3e2 cm becomes -3.
  std::vector<double> values{42};
  top.GetChild("L").GetData(values);
  EXPECT_EQ(values, (std::vector<double>{42, 0.01, 0.025, -3}));
  std::vector<unsigned long> counts;
  top.GetChild("C").GetData(counts);
  EXPECT_EQ(counts, (std::vector<unsigned long>{4, 5}));
}

// Numbers are read the way the C library reads them (correctly rounded),
// whichever way the reader takes: plain decimals, the halfway cases of
// rounding, subnormals, and the spellings only a stream accepts.
TEST(Branch, ListNumbersAreTheCorrectlyRoundedDoubles)
{
  const std::vector<std::string> tokens = {"0",
                                           "-0",
                                           "1",
                                           "0.1",
                                           "-2.5e-3",
                                           "1.",
                                           ".5",
                                           "-.5",
                                           "+3",
                                           "1E5",
                                           "123456789012345678901234567890",
                                           "9007199254740993",
                                           "2.2250738585072011e-308",
                                           "4.9406564584124654e-324",
                                           "1.7976931348623157e308",
                                           "0.30000000000000004",
                                           "1e-400"};
  std::string xml = "<L>";
  for (const std::string& token : tokens)
    xml += token + " ";
  std::vector<double> values;
  Parse(xml + "</L>").GetData(values);
  ASSERT_EQ(values.size(), tokens.size());
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const double expected = std::strtod(tokens[k].c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&values[k], &expected, sizeof(double)), 0) << tokens[k] << " read as " << values[k];
  }
  for (const char* bad : {"1e999", "0x10", "inf", "nan", "1.5.2", "-", "."})
    EXPECT_THROW(Parse(std::string("<L>1 ") + bad + "</L>").GetData(values), utl::InvalidConfigurationException) << bad;
}

TEST(Branch, CountListsTruncateTheUnitAndRejectWhatDoesNotFit)
{
  // The unit is truncated before the multiplication: 2.9 becomes 2, so 4 and 5 give 8 and 10,
  // where truncating the products would give 11 and 14. For Big, 1e18 and 2e18 fit into 64 bits
  // but 3e19 does not, so the error names the third entry.
  const utl::Branch top = Parse("<Top><C unit='2.9'>4 5</C><Big unit='EeV'>1 2 30</Big></Top>");
  std::vector<unsigned long> counts;
  top.GetChild("C").GetData(counts);
  EXPECT_EQ(counts, (std::vector<unsigned long>{8, 10}));
  EXPECT_THAT(ErrorOf([&] {
                std::vector<unsigned long> big;
                top.GetChild("Big").GetData(big);
              }),
              HasSubstr("\"30\" times its unit does not fit a count"));
}

TEST(Branch, FlagsAcceptTheUsualSpellings)
{
  const utl::Branch top = Parse("<Top><A> true </A><B>0</B><C>Yes</C><D>False</D></Top>");
  // Every flag starts as the opposite of what its element says, so a read that left the variable
  // untouched would fail.
  bool a = false, b = true, c = false, d = true;
  top.GetChild("A").GetData(a);
  top.GetChild("B").GetData(b);
  top.GetChild("C").GetData(c);
  top.GetChild("D").GetData(d);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_FALSE(d);
}

// The element name inside fXml is not free text: the test picks the GetData overload by it.
struct BadValueCase {
  const char* fXml;
  const char* fMessagePart;
};

void
PrintTo(const BadValueCase& badValue, std::ostream* os)
{
  *os << badValue.fXml;
}

class BadValue : public testing::TestWithParam<BadValueCase> {};

TEST_P(BadValue, ThrowsWithPathLineAndWhatWasFound)
{
  const utl::Branch element =
      Parse(std::string("<Top>\n<Sub>\n") + GetParam().fXml + "\n</Sub></Top>").GetChild("Sub").GetFirstChild();
  const std::string message = ErrorOf([&] {
    // List, Count and Flag go to their own overloads and other names are read as a double, so a
    // row with a new element name silently tests the double reader.
    if (element.GetName() == "List") {
      std::vector<double> values;
      element.GetData(values);
    } else if (element.GetName() == "Count") {
      unsigned long count = 0;
      element.GetData(count);
    } else if (element.GetName() == "Flag") {
      bool flag = false;
      element.GetData(flag);
    } else {
      double value = 0;
      element.GetData(value);
    }
  });
  EXPECT_THAT(message, HasSubstr("config.xml:3: /Top/Sub/")) << GetParam().fXml;
  EXPECT_THAT(message, HasSubstr(GetParam().fMessagePart)) << GetParam().fXml;
}

// A single value is quoted whole ("1 2"), a list only by its offending entry ("three"). A negative
// count is refused instead of wrapping around. In the range cases 30 times 1e18 is 3e19, above the
// 64-bit limit of about 1.8e19, and 1e300 times 1e18 is beyond a double.
INSTANTIATE_TEST_SUITE_P(
    Values, BadValue,
    testing::Values(BadValueCase{"<Value>abc</Value>", "\"abc\""}, BadValueCase{"<Value>1.5x</Value>", "\"1.5x\""},
                    BadValueCase{"<Value>1 2</Value>", "\"1 2\""}, BadValueCase{"<Value>  </Value>", "empty"},
                    BadValueCase{"<Count>-1</Count>", "\"-1\""}, BadValueCase{"<Count>2.5</Count>", "\"2.5\""},
                    BadValueCase{"<List>1 2 three</List>", "\"three\""}, BadValueCase{"<Flag>maybe</Flag>", "maybe"},
                    BadValueCase{"<Value unit='furlong'>1</Value>", "unknown unit \"furlong\""},
                    BadValueCase{"<Value unit='m*'>1</Value>", "malformed unit"},
                    BadValueCase{"<Value unit='-m'>1</Value>", "not a positive"},
                    BadValueCase{"<Count unit='EeV'>30</Count>", "\"30\" times its unit does not fit a count"},
                    BadValueCase{"<Count unit='EeV*EeV'>3</Count>", "\"3\" times its unit does not fit a count"},
                    BadValueCase{"<Value unit='EeV'>1e300</Value>", "\"1e300\" times its unit overflows"},
                    BadValueCase{"<List unit='EeV'>1 1e300</List>", "\"1e300\" times its unit overflows"}));

// Each thread evaluates units with a parser of its own; a bad expression
// leaves it ready for the next one.
TEST(Branch, UnitsAreReadFromSeveralThreadsAtOnce)
{
  // A and C are valid and B is not. Each round reads B between the other two, so an error that
  // left the thread's parser in a bad state would spoil C or the next A.
  const utl::Branch top = Parse("<Top><A unit='km/ns'>2</A><B unit='furlong'>1</B><C unit='deg*2'>3</C></Top>");
  std::vector<std::thread> threads;
  // One counter per thread. They are ints because std::vector<bool> packs its elements into shared
  // bits, and threads writing neighbouring ones would race.
  std::vector<int> right(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&top, &right, t] {
      for (int k = 0; k < 200; ++k) {
        double a = 0, c = 0;
        top.GetChild("A").GetData(a);
        const std::string error = ErrorOf([&] {
          double b = 0;
          top.GetChild("B").GetData(b);
        });
        top.GetChild("C").GetData(c);
        // Adds 1 for a round in which all three reads went as expected: 2 km/ns is 2000 in base
        // units, 3 times deg*2 is six degrees, and B reported its unit. A thread without a fault
        // therefore ends at 200.
        right[t] += a == 2000 && c == 6 * utl::degree && error.find("unknown unit") != std::string::npos;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(right, std::vector<int>(8, 200));
}

TEST(Branch, ReadingAMissingChildNamesWhereItWasSought)
{
  const utl::Branch top = Parse("<Top>\n<Model/>\n</Top>");
  const std::string message = ErrorOf([&] {
    double value = 0;
    top.GetChild("Model").GetChild("Radius").GetData(value);
  });
  EXPECT_THAT(message, HasSubstr("missing configuration element config.xml:2: /Top/Model/Radius"));
}

TEST(Branch, ResolvesDataFilesAgainstTheConfigurationFolder)
{
  // The name config.xml has no folder part, so a relative path comes back unchanged, and an
  // absolute path is left alone as well.
  const utl::Branch fromString = Parse("<Top/>");
  EXPECT_EQ(fromString.ResolvePath("data.xml"), "data.xml");
  EXPECT_EQ(fromString.ResolvePath("/abs/data.xml"), "/abs/data.xml");
}

TEST(Branch, FindFirstElementTakesTheTopThenTheFirstBelowInDocumentOrder)
{
  // <B> at depth 3 comes before the <B> that is a child of the top element.
  const utl::Branch top = Parse("<B><A><C><B n='1'/></C></A><B n='2'/><A n='3'/></B>");
  // The starting element is itself a candidate, so the top <B> wins over both <B> elements below
  // it.
  EXPECT_EQ(utl::FindFirstElement(top, "B").GetPath(), "/B");
  const utl::Branch a = utl::FindFirstElement(top, "A");
  EXPECT_EQ(a.GetPath(), "/B/A");
  EXPECT_EQ(utl::FindFirstElement(a, "B").GetAttributes().at("n"), "1");
  // Starts at the childless <B n='2'>. The <A n='3'> that follows is its sibling, and the search
  // must not leave the subtree it was given.
  EXPECT_FALSE(utl::FindFirstElement(top.GetFirstChild().GetNextSibling(), "A"));
  EXPECT_FALSE(utl::FindFirstElement(top, "D"));
  EXPECT_FALSE(utl::FindFirstElement(utl::Branch(), "B"));
  // With a predicate that accepts both names, <A> is found before the <C> inside it, as a parent
  // precedes its children.
  const utl::Branch third =
      utl::FindFirstElement(top, [](const std::string& name) { return name == "A" || name == "C"; });
  EXPECT_EQ(third.GetPath(), "/B/A");
  const utl::Branch c = utl::FindFirstElement(top, [](const std::string& name) { return name == "C"; });
  EXPECT_EQ(c.GetPath(), "/B/A/C");
}

TEST(Branch, RecorderSeesEveryChildAskedForOnItsThreadWhileItLives)
{
  const utl::Branch top = Parse("<Model><A><B/></A></Model>");
  top.GetChild("Before");
  utl::ChildRequestRecorder outer;
  top.GetChild("A").GetChild("B");
  {
    utl::ChildRequestRecorder inner;
    top.GetChild("Missing").GetChild("Below");
    std::thread([&top] { top.GetChild("OtherThread"); }).join();
    EXPECT_EQ(inner.GetRequests(), (std::vector<std::string>{"/Model/Missing", "/Model/Missing/Below"}));
  }
  top.GetChild("After");
  EXPECT_EQ(outer.GetRequests(), (std::vector<std::string>{"/Model/A", "/Model/A/B", "/Model/After"}));
}

}  // namespace
