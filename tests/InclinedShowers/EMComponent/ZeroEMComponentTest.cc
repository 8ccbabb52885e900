// SPDX-License-Identifier: BSD-3-Clause
#include "EMTestSupport.h"

#include <InclinedShowers/EMComponent/ZeroEMComponent.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using emtest::Deg;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ZeroEMComponent, ReturnsExactlyZeroForAnyInput)
{
  tls::ZeroEMComponent model(emtest::MakeBranch("<ZeroEMComponent/>"));
  struct Case {
    double fX, fY, fZ, fTheta, fPhi;
  };
  // Zeniths of 10 and 95 degrees lie outside the model's 60 to 89 degree range, and the NaN and
  // infinite inputs would turn even a product with zero into NaN.
  const Case cases[] = {
      {0, 1000, 0, Deg(70), 0},     {0, 0, 0, Deg(70), 0},        {1e6, -3e5, 7, Deg(10), Deg(300)},
      {500, 500, 0, Deg(95), 0},    {500, 500, 0, kNaN, 0},       {kNaN, kNaN, kNaN, kNaN, kNaN},
      {kInf, -kInf, 0, Deg(80), 0}, {-20, 30, 0, -Deg(45), kInf},
  };
  for (const Case& c : cases) {
    const double ratio = model.SignalRatio(c.fX, c.fY, c.fZ, c.fTheta, c.fPhi);
    EXPECT_EQ(ratio, 0.0) << "x=" << c.fX << " y=" << c.fY << " theta=" << c.fTheta;
    // EXPECT_EQ takes -0.0 as equal to 0.0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(ratio));
  }
}

TEST(ZeroEMComponent, ZenithRangeIsSixtyToEightyNineDegrees)
{
  tls::ZeroEMComponent model(emtest::MakeBranch("<ZeroEMComponent/>"));
  EXPECT_DOUBLE_EQ(model.GetThetaMin(), 1.0471975511965976);
  EXPECT_DOUBLE_EQ(model.GetThetaMax(), 1.5533430342749532);
}

TEST(ZeroEMComponent, LogsTheDummyRemarkOnceAtInfoLevel)
{
  // The capture must exist before the model, since construction alone has to produce the remark.
  emtest::LogCapture log;
  tls::ZeroEMComponent model(emtest::MakeBranch("<ZeroEMComponent><ignored>x</ignored></ZeroEMComponent>"));
  const std::string text = log.Text();
  const std::string remark =
      "\n Remark:\n    This is a dummy EMComponent for crosschecks.\n    It returns a zero em fraction in any case.";
  const std::size_t at = text.find(remark);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(remark, at + 1), std::string::npos);
  // With position 0, rfind can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("INFO ZeroEMComponent ", 0), 0u) << text;
}

}  // namespace
