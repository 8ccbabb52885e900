// SPDX-License-Identifier: BSD-3-Clause
#include "EMTestSupport.h"

#include <InclinedShowers/EMComponent/SimpleEMComponent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using emtest::Deg;

// The zenith comes first and both angles are in degrees; the position is in metres.
struct Station {
  double fThetaDeg, fX, fY, fPhiDeg;
};

class SimpleEMComponentTest : public ::testing::Test {
 protected:
  double Ratio(const Station& s) { return fModel.SignalRatio(s.fX, s.fY, 0, Deg(s.fThetaDeg), Deg(s.fPhiDeg)); }

  tls::SimpleEMComponent fModel{emtest::MakeBranch("<SimpleEMComponent/>")};
};

// Evaluated independently in double precision from the closed formula; the
// cases span the zenith range, both clamps, the 4000 m cap and stations
// close to the core.
TEST_F(SimpleEMComponentTest, MatchesIndependentEvaluation)
{
  struct Case {
    Station fStation;
    double fRatio;
  };
  // These are the stations of the reference table in EMComponentZorTest.cc, so the models can be
  // compared row by row: at 65° and 1000 m this one gives 0.2238 and the other 0.2182 without
  // asymmetry.
  const Case cases[] = {
      {{65.0, 0.0, 1000.0, 0.0}, 0.22377471146021594},       // r = 1000.0 m
      {{70.0, 0.0, 1000.0, 0.0}, 0.21612200786656349},       // r = 1000.0 m
      {{62.0, 300.0, -200.0, 30.0}, 0.36993731235542598},    // r = 331.8 m
      {{71.0, 50.0, 40.0, -100.0}, 0.37229487047558663},     // r = 45.1 m
      {{75.0, 20.0, -30.0, 200.0}, 0.51958296786461555},     // r = 35.1 m
      {{80.0, -2500.0, 1500.0, 45.0}, 0.19636974153469544},  // r = 2831.1 m
      {{85.0, 0.0, 8000.0, 10.0}, 0.17439476886478744},      // r capped at 4000 m
      {{66.0, 7000.0, 100.0, 0.0}, 0.21017971724194009},     // r = 2848.9 m
      {{60.0, 1500.0, 9000.0, 300.0}, 0.33068938886102928},  // r capped at 4000 m
      {{67.5, -80.0, 60.0, 135.0}, 0.43426760593324742},     // r = 40.4 m
      {{50.0, 400.0, 400.0, 90.0}, 0.47152413765431367},     // zenith clamped to 60°
      {{89.5, 0.0, 2000.0, 0.0}, 0.19286408336064509},       // zenith clamped to 89°
      {{68.0, -600.0, -900.0, 250.0}, 0.2320155910063392},   // r = 469.6 m
      {{73.0, -150.0, 900.0, -30.0}, 0.22863843409687887},   // r = 724.5 m
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Ratio(c.fStation), c.fRatio, 1e-12 * c.fRatio)
        << "theta=" << c.fStation.fThetaDeg << " x=" << c.fStation.fX << " y=" << c.fStation.fY;
}

TEST_F(SimpleEMComponentTest, ZenithOutsideRangeIsClampedToItsEdge)
{
  struct Case {
    double fThetaDeg, fEdgeDeg;
  };
  const Case cases[] = {{55, 60}, {50, 60}, {0, 60}, {-30, 60}, {89.5, 89}, {89.9, 89}, {90, 89}, {120, 89}};
  // The leading 0 in each Station below is unused, as the zenith comes from the case. Equality is
  // exact, so the projection must use the clamped zenith as well.
  for (const Case& c : cases)
    for (const Station& s : {Station{0, 0, 1000, 0}, Station{0, 350, -120, 77}, Station{0, -5000, 20, 190}})
      EXPECT_EQ(fModel.SignalRatio(s.fX, s.fY, 0, Deg(c.fThetaDeg), Deg(s.fPhiDeg)),
                fModel.SignalRatio(s.fX, s.fY, 0, Deg(c.fEdgeDeg), Deg(s.fPhiDeg)))
          << "theta=" << c.fThetaDeg << " x=" << s.fX;
}

TEST_F(SimpleEMComponentTest, ZenithRangeIsSixtyToEightyNineDegrees)
{
  EXPECT_DOUBLE_EQ(fModel.GetThetaMin(), 1.0471975511965976);
  EXPECT_DOUBLE_EQ(fModel.GetThetaMax(), 1.5533430342749532);
}

TEST_F(SimpleEMComponentTest, DistancesBeyond4000MetresGiveTheRatioAt4000Metres)
{
  for (const double theta : {60.0, 72.0, 89.0}) {
    // φ = 0 and x = 0 make the shower-plane distance exactly y.
    const double at4000 = Ratio({theta, 0, 4000, 0});
    // Starts one millimetre past the cap, so a limit set slightly too high is noticed.
    for (const double y : {4000.001, 4500.0, 1e5, 1e9})
      EXPECT_EQ(Ratio({theta, 0, y, 0}), at4000) << "theta=" << theta << " y=" << y;
    // One metre inside the cap the ratio must still vary, otherwise a cap set too low would pass
    // the loop above.
    EXPECT_NE(Ratio({theta, 0, 3999, 0}), at4000) << "the cap starts at 4000 m, not before";
  }
}

TEST_F(SimpleEMComponentTest, RatioDependsOnShowerPlaneDistanceNotAzimuth)
{
  // Both distances are below 4000 m; beyond the cap the ratio would be constant and could hide an
  // error in the projection.
  for (const double thetaDeg : {61.0, 74.0, 86.0})
    for (const double phiDeg : {0.0, 37.0, 245.0})
      for (const double r : {80.0, 1200.0}) {
        const double theta = Deg(thetaDeg);
        const double phi = Deg(phiDeg);
        // The reference lies at ψ = 0, where the ground distance is stretched most: 80 m at 61°
        // becomes 80 / cos 61° = 165 m. At ψ = 90° the same 80 m stays 80 m on the ground.
        const emtest::Ground reference = emtest::GroundPosition(r, 0, theta, phi);
        const double expected = fModel.SignalRatio(reference.fX, reference.fY, 0, theta, phi);
        for (const double psiDeg : {30.0, 90.0, 179.0, -60.0, -135.0}) {
          const emtest::Ground g = emtest::GroundPosition(r, Deg(psiDeg), theta, phi);
          // Undoing the projection and applying it again costs a few rounding errors, so exact
          // equality cannot be asked for here.
          EXPECT_NEAR(fModel.SignalRatio(g.fX, g.fY, 0, theta, phi), expected, 1e-12 * std::abs(expected))
              << "theta=" << thetaDeg << " phi=" << phiDeg << " r=" << r << " psi=" << psiDeg;
        }
      }
}

TEST_F(SimpleEMComponentTest, StationAtTheCoreGivesNoFiniteRatio)
{
  // Covers both edges of the zenith range and a value between them. The result may be infinite or
  // NaN, so callers have to check for a finite number themselves.
  for (const double theta : {60.0, 70.0, 89.0})
    EXPECT_FALSE(std::isfinite(Ratio({theta, 0, 0, 0}))) << "theta=" << theta;
}

TEST_F(SimpleEMComponentTest, NaNZenithGivesNaN)
{
  // Comparisons with NaN are false, so a clamp can easily replace it by an edge: std::max(edge,
  // NaN) returns the edge. The model would then give a plausible ratio for an undefined zenith.
  EXPECT_TRUE(std::isnan(fModel.SignalRatio(0, 1000, 0, std::numeric_limits<double>::quiet_NaN(), 0)));
}

}  // namespace
