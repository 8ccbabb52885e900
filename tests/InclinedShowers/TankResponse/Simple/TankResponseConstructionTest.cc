// SPDX-License-Identifier: BSD-3-Clause
// Building the one simple model: a configuration with too few coefficients
// is rejected and leaves no instance behind, so a good one can follow.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

// Turns a failed construction into the text of its exception, so each case is one string
// comparison. The text "no exception" marks a construction that went through; an exception of
// another type passes on to the test framework. The temporary reader lives until GetInstance has
// returned.
std::string
ConstructionError(const std::string& xml)
{
  try {
    SimpleTankResponseNS::TankResponse::GetInstance(
        utl::Reader::FromString(xml, utl::Reader::eNONE, "simple.xml").GetTopBranch());
  } catch (const utl::InvalidConfigurationException& error) {
    return error.what();
  }
  return "no exception";
}

// The rejected cases must come first: once an instance exists, GetInstance ignores later branches
// and could report no error.
TEST(SimpleTankResponseConstruction, RejectsShortListsThenBuildsFromAGoodConfiguration)
{
  EXPECT_THAT(ConstructionError("<SimpleTankResponse>\n<ParameterMean>0 0 0 0 0</ParameterMean>\n"
                                "<ParameterSigma>1 0 0 0 0</ParameterSigma></SimpleTankResponse>"),
              HasSubstr("simple.xml:2: /SimpleTankResponse/ParameterMean: ParameterMean needs 6 values, found 5"));
  EXPECT_THAT(ConstructionError("<SimpleTankResponse><ParameterMean>0 0 0 0 0 0</ParameterMean>\n"
                                "<ParameterSigma></ParameterSigma></SimpleTankResponse>"),
              HasSubstr("ParameterSigma needs 5 values, found 0"));
  EXPECT_THAT(ConstructionError("<SimpleTankResponse><ParameterMean>0 0 0 0 0 0</ParameterMean></SimpleTankResponse>"),
              HasSubstr("missing configuration element simple.xml:1: /SimpleTankResponse/ParameterSigma"));

  const auto& model = SimpleTankResponseNS::TankResponse::GetInstance(
      utl::Reader::FromString("<SimpleTankResponse><ParameterMean>0 0 0 0 0 0</ParameterMean>"
                              "<ParameterSigma>1.6 0 0 0 0</ParameterSigma></SimpleTankResponse>")
          .GetTopBranch());
  // With zero coefficients the correction vanishes, so one vertical muon gives exactly 1.
  EXPECT_EQ(model.Mean(0, 0, 1), 1);
}

}  // namespace
