// SPDX-License-Identifier: BSD-3-Clause
// Values found by fuzzing the configuration readers (fuzz/ConfigFuzzer.cc),
// minimised: a number or count whose product with its unit leaves the type's
// range is an error naming the element, not infinity, a wrapped-around count
// or an undefined conversion.

#include <utl/Branch.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OverflowCase {
  const char* fName;
  const char* fXml;  // element <V> under <Top>
  // The variable declared inside the function selects the GetData overload under test: double,
  // unsigned long or a vector of either.
  std::function<void(const utl::Branch&)> fRead;
  const char* fMessage;  // part of the exception's message
};

const OverflowCase kOverflowCases[] = {
    {"DoubleTimesUnitIsInfinite", "<V unit='km'>1e308</V>",
     [](const utl::Branch& b) {
       // 1e308 times 1e3 is 1e311, beyond the largest double of about 1.8e308.
       double v = 0;
       b.GetData(v);
     },
     "\"1e308\" times its unit overflows a double"},
    {"DoubleListEntryTimesUnitIsInfinite", "<V unit='GeV'>1 1e300</V>",
     [](const utl::Branch& b) {
       // The first entry fits; 1e300 times 1e9 does not, so the message has to quote the second.
       std::vector<double> v;
       b.GetData(v);
     },
     "\"1e300\" times its unit overflows a double"},
    {"CountUnitBeyondTheIntegerRange", "<V unit='1e30'>5</V>",
     [](const utl::Branch& b) {
       unsigned long v = 0;
       b.GetData(v);
     },
     "times its unit does not fit a count"},
    {"CountListUnitBeyondTheIntegerRange", "<V unit='EeV*EeV'>1 2</V>",
     [](const utl::Branch& b) {
       std::vector<unsigned long> v;
       b.GetData(v);
     },
     "times its unit does not fit a count"},
    {"CountTimesUnitWrapsAround", "<V unit='1e10'>18446744073</V>",
     [](const utl::Branch& b) {
       unsigned long v = 0;
       b.GetData(v);
     },
     "\"18446744073\" times its unit does not fit a count"},
    {"CountListEntryTimesUnitWrapsAround", "<V unit='km'>3 18446744073709552</V>",
     [](const utl::Branch& b) {
       std::vector<unsigned long> v;
       b.GetData(v);
     },
     "\"18446744073709552\" times its unit does not fit a count"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OverflowCase; failures then show the XML.
void
PrintTo(const OverflowCase& c, std::ostream* os)
{
  *os << c.fXml;
}

class BranchOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(BranchOverflow, IsAConfigurationErrorNamingTheElement)
{
  const OverflowCase& c = GetParam();
  const utl::Branch top =
      utl::Reader::FromString(std::string("<Top>") + c.fXml + "</Top>", utl::Reader::eNONE, "config.xml")
          .GetTopBranch();
  try {
    c.fRead(top.GetChild("V"));
    ADD_FAILURE() << "accepted " << c.fXml;
  } catch (const utl::InvalidConfigurationException& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(c.fMessage), std::string::npos) << what;
    EXPECT_NE(what.find("config.xml:1: /Top/V"), std::string::npos) << what;
  }
}

// fName becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(FuzzFindings, BranchOverflow, ::testing::ValuesIn(kOverflowCases),
                         [](const ::testing::TestParamInfo<OverflowCase>& testCase) { return testCase.param.fName; });

// The largest values that still fit are read as before.
TEST(BranchOverflow, ValuesAtTheEdgeOfTheRangeAreRead)
{
  // 1e305 km is 1e308 m, still a finite double. The count doubles to 18446744073709551614, one
  // below the 64-bit maximum; computed in double it would round to 2^64, so the exact comparison
  // also requires integer arithmetic.
  const utl::Branch top =
      utl::Reader::FromString("<Top><D unit='km'>1e305</D><C unit='2'>9223372036854775807</C></Top>").GetTopBranch();
  double d = 0;
  top.GetChild("D").GetData(d);
  EXPECT_EQ(d, 1e305 * 1e3);
  unsigned long c = 0;
  top.GetChild("C").GetData(c);
  EXPECT_EQ(c, 18446744073709551614ul);
}

}  // namespace
