#include "EMTestSupport.h"

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/InvalidConfigurationException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tls {

// Reaches the private profiles of the model for the white-box tests below.
class EMComponentZorProfiles {
 public:
  explicit EMComponentZorProfiles(const EMComponentZor& model) : fModel(model) {}
  double Mu(const double r, const double theta) const { return fModel.OuterMuonProfile(r, theta); }
  double Em(const double r, const double theta) const { return fModel.OuterEMProfile(r, theta); }
  double NearMu(const double r, const double theta) const { return fModel.InnerMuonProfile(r, theta); }
  double NearEm(const double r, const double theta) const { return fModel.InnerEMProfile(r, theta); }
  double Asymmetry(const double r, const double thetaDeg, const double psiDeg) const
  {
    return fModel.AzimuthalAsymmetry(r, thetaDeg, psiDeg);
  }

 private:
  const EMComponentZor& fModel;
};

}  // namespace tls

namespace {

using emtest::Deg;

std::string
ZorXml(const std::string& flag)
{
  return "<EMComponentZor><asymmetry>" + flag + "</asymmetry></EMComponentZor>";
}

// GoogleTest builds a new fixture for each test, so both models are constructed afresh every time.
class EMComponentZorTest : public ::testing::Test {
 protected:
  // The zenith comes first here, ahead of x and y, and both angles are in degrees; SignalRatio
  // takes the position first and rad.
  double Off(const double thetaDeg, const double x, const double y, const double phiDeg)
  {
    return fOff.SignalRatio(x, y, 0, Deg(thetaDeg), Deg(phiDeg));
  }
  double On(const double thetaDeg, const double x, const double y, const double phiDeg)
  {
    return fOn.SignalRatio(x, y, 0, Deg(thetaDeg), Deg(phiDeg));
  }

  tls::EMComponentZor fOff{emtest::MakeBranch(ZorXml("false"))};
  tls::EMComponentZor fOn{emtest::MakeBranch(ZorXml("true"))};
};

// The published check points: shower-plane distance 1000 m, ψ = 90°.
TEST_F(EMComponentZorTest, ReproducesReferenceRatiosAtOneKilometre)
{
  EXPECT_NEAR(Off(70, 0, 1000, 0), 0.199, 5e-4);
  // Same value as without the correction, because 70° is above the 68° limit.
  EXPECT_NEAR(On(70, 0, 1000, 0), 0.199, 5e-4);

  const double mean = Off(65, 0, 1000, 0);
  const double corrected = On(65, 0, 1000, 0);
  EXPECT_NEAR(mean, 0.218, 5e-4);
  // The correction lowers the ratio by 10.6% at this point: 0.218 · (1 - 0.106) = 0.195.
  EXPECT_NEAR(corrected / mean - 1, -0.106, 5e-4);
  EXPECT_NEAR(corrected, 0.195, 5e-4);
}

// Evaluated independently in double precision from the fitted profiles; the
// cases cover the inner, outer and frozen ranges, each zenith band of the
// EM fit (below 70°, 70° to 72°, from 72°), both clamps, and the asymmetry
// on both sides of 68°.
TEST_F(EMComponentZorTest, MatchesIndependentEvaluation)
{
  struct Case {
    double fThetaDeg, fX, fY, fPhiDeg, fOff, fOn;
  };
  // Above 68° the last two columns are equal. The clamped zenith is also used for the projection:
  // at φ = 90° the station (400, 400) turns to (400, -400), and cos 60° shortens the first value
  // to 200, so ψ = atan2(-400, 200) = -63.4°. With cos 50° it would be about -57.3°.
  const Case cases[] = {
      {65.0, 0.0, 1000.0, 0.0, 0.21824690256389542, 0.1951066908185245},        // r = 1000.0 m, ψ = 90.0°
      {70.0, 0.0, 1000.0, 0.0, 0.19927301964389607, 0.19927301964389607},       // r = 1000.0 m, ψ = 90.0°
      {62.0, 300.0, -200.0, 30.0, 0.40324832265578553, 0.39362938887824839},    // r = 331.8 m, ψ = -76.9°
      {71.0, 50.0, 40.0, -100.0, 0.32181326757681999, 0.32181326757681999},     // r = 45.1 m, ψ = 110.3°
      {75.0, 20.0, -30.0, 200.0, 0.3763727973726923, 0.3763727973726923},       // r = 35.1 m, ψ = 93.6°
      {80.0, -2500.0, 1500.0, 45.0, 0.17083365965667566, 0.17083365965667566},  // r = 2831.1 m, ψ = 92.5°
      {85.0, 0.0, 8000.0, 10.0, 0.17560733596889311, 0.17560733596889311},      // r = 7879.4 m, ψ = 89.1°
      {66.0, 7000.0, 100.0, 0.0, 0.21800252354926752, 0.27418175761846031},     // r = 2848.9 m, ψ = 2.0°
      {60.0, 1500.0, 9000.0, 300.0, 0.30570718460041507, 0.17944872979502341},  // r = 6784.8 m, ψ = 121.3°
      {67.5, -80.0, 60.0, 135.0, 0.47172349217447668, 0.47959142422481749},     // r = 40.4 m, ψ = 20.5°
      {50.0, 400.0, 400.0, 90.0, 0.45582985606299631, 0.48416855764388594},     // clamped to 60°, ψ = -63.4°
      {89.5, 0.0, 2000.0, 0.0, 0.19147102204433589, 0.19147102204433589},       // clamped to 89°
      {68.0, -600.0, -900.0, 250.0, 0.22444759500900643, 0.22477182088322462},  // r = 469.6 m, ψ = -33.0°
      {73.0, -150.0, 900.0, -30.0, 0.21639620112918917, 0.21639620112918917},   // r = 724.5 m, ψ = 103.5°
  };
  for (const Case& c : cases) {
    // The tolerance is relative and leaves room only for rounding, so a changed digit in a
    // coefficient is likely to show.
    EXPECT_NEAR(Off(c.fThetaDeg, c.fX, c.fY, c.fPhiDeg), c.fOff, 1e-12 * c.fOff)
        << "theta=" << c.fThetaDeg << " x=" << c.fX << " y=" << c.fY;
    EXPECT_NEAR(On(c.fThetaDeg, c.fX, c.fY, c.fPhiDeg), c.fOn, 1e-12 * c.fOn)
        << "theta=" << c.fThetaDeg << " x=" << c.fX << " y=" << c.fY;
  }
}

TEST_F(EMComponentZorTest, InnerProfilesJoinOuterOnesAtOneHundredMetres)
{
  const tls::EMComponentZorProfiles profiles(fOff);
  // A step of 0.25 is exact in binary, so 70°, 72° and 89° are hit without drift; the small excess
  // in the limit just makes sure that 89° is included.
  for (double thetaDeg = 60; thetaDeg <= 89.001; thetaDeg += 0.25) {
    const double theta = Deg(thetaDeg);
    EXPECT_NEAR(profiles.NearMu(2, theta), profiles.Mu(2, theta), 1e-12 * profiles.Mu(2, theta)) << thetaDeg;
    EXPECT_NEAR(profiles.NearEm(2, theta), profiles.Em(2, theta), 1e-12 * profiles.Em(2, theta)) << thetaDeg;
  }
  // Right at the band edges of the EM fit, where its coefficients jump.
  for (const double theta : {Deg(70), std::nextafter(Deg(70), 0.0), Deg(72), std::nextafter(Deg(72), 0.0)})
    EXPECT_NEAR(profiles.NearEm(2, theta), profiles.Em(2, theta), 1e-12 * profiles.Em(2, theta)) << theta;
}

TEST_F(EMComponentZorTest, RatioIsContinuousAcrossOneHundredMetres)
{
  // The zeniths take in each of the three bands of the EM fit: 61° and 69°, then 71°, then 80° and
  // 88°.
  for (const double thetaDeg : {61.0, 69.0, 71.0, 80.0, 88.0}) {
    // With x = 0 and φ = 0 the distance equals y, so the two stations lie 0.1 µm on either side of
    // the limit. The natural slope over that gap is far below the tolerance, and only a step
    // between the profiles could exceed it.
    const double below = Off(thetaDeg, 0, 100 * (1 - 1e-9), 0);
    const double above = Off(thetaDeg, 0, 100 * (1 + 1e-9), 0);
    EXPECT_NEAR(below, above, 1e-7 * above) << thetaDeg;
  }
}

TEST_F(EMComponentZorTest, ExactlyOneHundredMetresUsesOuterProfiles)
{
  const tls::EMComponentZorProfiles profiles(fOff);
  // Inner and outer profiles agree here only up to rounding, so the exact comparison is what fixes
  // the side to which 100 m itself belongs.
  for (const double thetaDeg : {63.0, 71.0, 84.0}) {
    const double theta = Deg(thetaDeg);
    // x = 0 and φ = 0 put the station exactly 100 m from the axis.
    EXPECT_EQ(Off(thetaDeg, 0, 100, 0), profiles.Em(2, theta) / profiles.Mu(2, theta)) << thetaDeg;
  }
}

TEST_F(EMComponentZorTest, FarStationsGiveTheRatioFrozenAtTenToThePowerThreePointSeven)
{
  const tls::EMComponentZorProfiles profiles(fOn);
  for (const double thetaDeg : {62.0, 66.0, 75.0, 89.0}) {
    const double theta = Deg(thetaDeg);
    // The upper limit 3.7 is log10 of the distance, or about 5012 m. Beyond it both profiles keep
    // their value at 3.7.
    const double frozen = profiles.Em(3.7, theta) / profiles.Mu(3.7, theta);
    // ψ = 90° for stations on the y axis at φ = 0; the asymmetry freezes too.
    const double asym = thetaDeg <= 68 ? profiles.Asymmetry(3.7, thetaDeg, 90) : 0;
    // The first distance is just past the limit and the others far beyond it; all must give the
    // identical number.
    for (const double y : {5100.0, 2e4, 1e7}) {
      EXPECT_EQ(On(thetaDeg, 0, y, 0), (1 + asym) * frozen) << "theta=" << thetaDeg << " y=" << y;
      EXPECT_EQ(Off(thetaDeg, 0, y, 0), frozen) << "theta=" << thetaDeg << " y=" << y;
    }
  }
}

TEST_F(EMComponentZorTest, AsymmetryAppliesUpToSixtyEightDegreesOnly)
{
  struct Case {
    double fThetaDeg;
    bool fCorrected;
  };
  // The limit itself belongs to the corrected side: 68° is corrected, 68.001° is not. The 95° case
  // is clamped to 89° and stays uncorrected.
  const Case cases[] = {{60, true}, {66, true}, {68, true}, {68.001, false}, {70, false}, {80, false}, {95, false}};
  for (const Case& c : cases)
    for (const double x : {-700.0, 250.0, 3000.0}) {
      const double on = On(c.fThetaDeg, x, 400, 15);
      const double off = Off(c.fThetaDeg, x, 400, 15);
      if (c.fCorrected)
        EXPECT_NE(on, off) << "theta=" << c.fThetaDeg << " x=" << x;
      else
        EXPECT_EQ(on, off) << "theta=" << c.fThetaDeg << " x=" << x;
    }
}

// The fitted asymmetry written out term by term, each power a plain product
// multiplied by its coefficient: th and psi in degrees, r = log10 of the
// distance [m].
double
FittedAsymmetry(const double r, const double th, const double psi)
{
  // Worked example for th = 65, psi = 90: p0 = 2053.5 - 30.1068 · 65 = 96.56, p1 is about 70.4 and
  // p2 about 0.00281. The bracket in norm is then about -0.0011 and norm about -0.106, the
  // correction expected at 65° and 1000 m.
  const double p0 = 2053.5 - 30.1068 * th;
  const double p1 = 80.258 * (1 - std::erfc((90 - th - 21.3549) / std::sqrt(11.1303)));
  // Squared before the coefficient is applied. Multiplying the coefficient by th twice would round
  // differently and break the bit-for-bit comparison.
  const double thSquared = th * th;
  const double p2 = 0.0526881 - 0.00175893 * th + 1.52561e-05 * thSquared;
  const double p1Squared = p1 * p1;
  const double psiSquared = psi * psi;
  // A Lorentz curve in psi with half-width p1, shifted down by p2 and scaled by p0. It depends on
  // psi squared, so the sign of psi does not matter.
  const double norm = p0 * (p1 / (utl::kPi * (p1Squared + psiSquared)) - p2);
  // The exponent of the distance dependence; utl::degree turns the scaled angle into rad for the
  // cosine.
  const double b = 0.492845 * std::cos(-0.281903 * psi * utl::degree);
  // The distance enters as (distance / 1000 m)^b, so the factor is 1 at 1000 m. For psi = 90 b is
  // about 0.445, which gives a factor of about 0.36 at 100 m.
  return norm / std::pow(1000., b) * std::pow(std::pow(10., r), b);
}

// Bit for bit, so that a change in the order of any operation shows; the
// zeniths include clamped ones and fractional degrees, where the rounding
// of the quadratic term matters.
TEST_F(EMComponentZorTest, AsymmetryCorrectionIsTheFittedFormulaBitForBit)
{
  // No zenith exceeds 68°, since the correction ends there and the comparison below would no
  // longer hold.
  for (const double thetaDeg : {40.0, 60.0, 60.37, 61.9, 63.25, 64.71, 65.0, 66.6, 67.13, 67.98, 68.0})
    for (const double phiDeg : {0.0, 17.0, 133.0, 251.0})
      for (const double x : {-4100.0, -730.0, -35.0, 12.0, 260.0, 1900.0})
        for (const double y : {-2600.0, -90.0, 8.0, 480.0, 7300.0}) {
          // The geometry helpers are given the zenith directly, so the lower clamp has to be
          // repeated here. The upper edge cannot be reached with these zeniths.
          const double theta = std::max(Deg(thetaDeg), fOn.GetThetaMin());
          const double phi = Deg(phiDeg);
          const double rlog = std::log10(tls::rPerpendicular(x, y, theta, phi));
          // Converted as times 180, then divided by π, whereas theta below is divided by
          // utl::degree. The two ways can differ in the last bit, which matters for this
          // comparison.
          const double psiDeg = tls::PsiPerpendicular(x, y, theta, phi) * 180 / utl::kPi;
          // The distance is frozen at 3.7 for the correction as it is for the profiles.
          const double asym = FittedAsymmetry(std::min(rlog, 3.7), theta / utl::degree, psiDeg);
          EXPECT_EQ(On(thetaDeg, x, y, phiDeg), (1 + asym) * Off(thetaDeg, x, y, phiDeg))
              << "theta=" << thetaDeg << " phi=" << phiDeg << " x=" << x << " y=" << y;
        }
}

TEST_F(EMComponentZorTest, ZenithOutsideRangeIsClampedToItsEdge)
{
  struct Case {
    double fThetaDeg, fEdgeDeg;
  };
  const Case cases[] = {{50, 60}, {55, 60}, {-10, 60}, {89.5, 89}, {90, 89}, {135, 89}};
  for (const Case& c : cases)
    for (const double x : {-40.0, 300.0, 9000.0}) {
      // Exact equality requires the clamped zenith to be used in the projection too, not just in
      // the fits; otherwise the shower-plane distances would differ.
      EXPECT_EQ(On(c.fThetaDeg, x, 250, 120), On(c.fEdgeDeg, x, 250, 120)) << c.fThetaDeg << " x=" << x;
      EXPECT_EQ(Off(c.fThetaDeg, x, 250, 120), Off(c.fEdgeDeg, x, 250, 120)) << c.fThetaDeg << " x=" << x;
    }
}

TEST_F(EMComponentZorTest, ZenithRangeIsSixtyToEightyNineDegrees)
{
  // These are 60° and 89° in rad.
  EXPECT_DOUBLE_EQ(fOn.GetThetaMin(), 1.0471975511965976);
  EXPECT_DOUBLE_EQ(fOn.GetThetaMax(), 1.5533430342749532);
}

TEST_F(EMComponentZorTest, StationAtTheCoreGivesNoFiniteRatio)
{
  for (const double thetaDeg : {60.0, 71.0, 85.0}) {
    // The distance is 0 there and its logarithm minus infinity. Whether infinity or NaN comes out
    // is left open; callers can rely only on the result not being finite.
    EXPECT_FALSE(std::isfinite(Off(thetaDeg, 0, 0, 0))) << thetaDeg;
    EXPECT_FALSE(std::isfinite(On(thetaDeg, 0, 0, 0))) << thetaDeg;
  }
}

TEST(EMComponentZorConfiguration, ReadsTheAsymmetryFlagAndLogsIt)
{
  struct Case {
    const char* fText;
    bool fFlag;
  };
  // Surrounding spaces and a capital letter are accepted, as are words and digits.
  const Case cases[] = {{"true", true}, {" yes ", true}, {"1", true}, {"false", false}, {"No", false}, {"0", false}};
  for (const Case& c : cases) {
    // Must exist before the model, because the option is logged during construction.
    emtest::LogCapture log;
    const tls::EMComponentZor model(emtest::MakeBranch(ZorXml(c.fText)));
    EXPECT_EQ(model.GetAsymmetry(), c.fFlag) << c.fText;
    const std::string expected = std::string("\n Option:\n  Azimuthal asymmetry: ") + (c.fFlag ? "On" : "Off");
    const std::string text = log.Text();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix of the log.
    EXPECT_EQ(text.rfind("INFO EMComponentZor ", 0), 0u) << text;
    // The added line break makes sure that nothing follows the On or Off.
    EXPECT_NE(text.find(expected + "\n"), std::string::npos) << text;
  }
}

TEST(EMComponentZorConfiguration, MissingOrMalformedFlagThrowsNamingTheElement)
{
  // Element names are case-sensitive, so the capitalized child counts as missing. There is no
  // default: without a readable flag construction fails.
  const char* const documents[] = {
      "<EMComponentZor/>",
      "<EMComponentZor><Asymmetry>true</Asymmetry></EMComponentZor>",
      "<EMComponentZor><asymmetry>maybe</asymmetry></EMComponentZor>",
      "<EMComponentZor><asymmetry></asymmetry></EMComponentZor>",
  };
  for (const char* xml : documents) {
    try {
      tls::EMComponentZor model(emtest::MakeBranch(xml));
      ADD_FAILURE() << "no exception for " << xml;
    } catch (const utl::InvalidConfigurationException& e) {
      EXPECT_NE(std::string(e.what()).find("asymmetry"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
