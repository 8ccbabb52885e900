/*
 * Tests the selector that builds an electromagnetic component model from the name of a
 * configuration element and passes queries on to it. The XML strings and stations at the top feed
 * most tests: results from the selector are compared with those of directly built models, of
 * copies and of other threads. A parameterised suite repeats the general properties for each of
 * the four configurations. The remaining tests cover rejected names, errors in a model's own
 * settings and the limits at the core.
 */
#include "EMTestSupport.h"

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <InclinedShowers/EMComponent/SimpleEMComponent.h>
#include <InclinedShowers/EMComponent/ZeroEMComponent.h>
#include <tls/EMComponent.h>
#include <utl/InvalidConfigurationException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using emtest::Deg;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kSimple = "<SimpleEMComponent/>";
const char* const kZorOn = "<EMComponentZor><asymmetry>true</asymmetry></EMComponentZor>";
// The same class as kZorOn with the other setting, so the tests can tell whether the element's
// content reaches the model.
const char* const kZorOff = "<EMComponentZor><asymmetry>false</asymmetry></EMComponentZor>";
const char* const kZero = "<ZeroEMComponent/>";

// Angles are kept in degrees and converted only when a model is called.
struct Station {
  double fX, fY, fThetaDeg, fPhiDeg;
};

// Distances from the core run from about 11 to 6500, as for (2500, -6000), and theta from 50° to
// 86°. No station lies at the core itself, where ratios can become infinite or undefined.
const Station kStations[] = {
    {0, 1000, 65, 0}, {0, 1000, 70, 0}, {-300, 40, 62, 30}, {45, 20, 78, 200}, {2500, -6000, 86, 300}, {10, 5, 50, 0},
};

double
Ratio(tls::VEMComponent& model, const Station& s)
{
  return model.SignalRatio(s.fX, s.fY, 0, Deg(s.fThetaDeg), Deg(s.fPhiDeg));
}

// Selectors arrive here even when they are not const, because the exact type is a better match
// than a conversion to the base class. Calling through the base needs a VEMComponent reference.
double
Ratio(const tls::EMComponent& selector, const Station& s)
{
  return selector.SignalRatio(s.fX, s.fY, 0, Deg(s.fThetaDeg), Deg(s.fPhiDeg));
}

// The selector must hand the queries to the model its element names, built
// from that same element.
TEST(EMComponent, BuildsTheModelNamedByTheElement)
{
  // Built without the selector, these models provide the reference values.
  tls::SimpleEMComponent simple(emtest::MakeBranch(kSimple));
  tls::EMComponentZor zorOn(emtest::MakeBranch(kZorOn));
  tls::EMComponentZor zorOff(emtest::MakeBranch(kZorOff));
  tls::ZeroEMComponent zero(emtest::MakeBranch(kZero));
  struct Case {
    const char* fXml;
    tls::VEMComponent* fModel;
  };
  const Case cases[] = {{kSimple, &simple}, {kZorOn, &zorOn}, {kZorOff, &zorOff}, {kZero, &zero}};
  for (const Case& c : cases) {
    const tls::EMComponent selector(emtest::MakeBranch(c.fXml));
    // Equality is exact, without a tolerance: the selector must pass on the model's result
    // unchanged.
    for (const Station& s : kStations)
      EXPECT_EQ(Ratio(selector, s), Ratio(*c.fModel, s)) << c.fXml << " theta=" << s.fThetaDeg;
    EXPECT_EQ(selector.GetThetaMin(), c.fModel->GetThetaMin()) << c.fXml;
    EXPECT_EQ(selector.GetThetaMax(), c.fModel->GetThetaMax()) << c.fXml;
  }
  // The three models really differ at the check point, so a mix-up shows.
  const Station check{0, 1000, 65, 0};
  // At this station each of the others is compared with the Zor model without asymmetry, so
  // swapped classes and an ignored setting would both be noticed.
  EXPECT_NE(Ratio(simple, check), Ratio(zorOff, check));
  EXPECT_NE(Ratio(zorOn, check), Ratio(zorOff, check));
  EXPECT_NE(Ratio(zero, check), Ratio(zorOff, check));
}

// What takes a model takes the selector: it is one.
TEST(EMComponent, IsAnEMComponentModelItself)
{
  for (const char* config : {kSimple, kZorOn, kZero}) {
    tls::EMComponent selector(utl::Reader::FromString(config).GetTopBranch());
    // This binding compiles only while the selector derives publicly from the model interface.
    tls::VEMComponent& asModel = selector;
    EXPECT_EQ(asModel.GetThetaMin(), selector.GetThetaMin()) << config;
    EXPECT_EQ(asModel.GetThetaMax(), selector.GetThetaMax()) << config;
    // The two calls pick different Ratio overloads, so the path through the base reference is
    // compared with the one through the const selector.
    for (const Station& s : kStations)
      EXPECT_EQ(Ratio(asModel, s), Ratio(std::as_const(selector), s)) << config;
  }
}

TEST(EMComponent, UnknownOrMiscasedNamesThrowWithTheName)
{
  // The list holds wrong capitals, a valid name with a suffix, an unrelated class and the
  // selector's own name, which is not a model either.
  const char* const names[] = {"simpleEMComponent", "SIMPLEEMCOMPONENT",  "emcomponentzor",
                               "EMComponentZOR",    "zeroEMComponent",    "ZeroEmComponent",
                               "EMComponent",       "SimpleEMComponent2", "SimpleTankResponse"};
  for (const std::string name : names) {
    try {
      // The asymmetry setting completes the element. If case were ignored, "EMComponentZOR" would
      // then build and reach the failure below, instead of throwing for a missing setting.
      tls::EMComponent selector(emtest::MakeBranch("<" + name + "><asymmetry>true</asymmetry></" + name + ">"));
      ADD_FAILURE() << "no exception for " << name;
    } catch (const utl::InvalidConfigurationException& e) {
      EXPECT_EQ(std::string(e.what()), "unknown EMComponent class: " + name);
      EXPECT_EQ(e.GetExceptionName(), "Invalid configuration.");
    }
  }
}

TEST(EMComponent, ModelNamesAreTheNamesItBuilds)
{
  EXPECT_EQ(tls::EMComponent::ModelNames(), "SimpleEMComponent, EMComponentZor or ZeroEMComponent");
  for (const std::string name : {"SimpleEMComponent", "EMComponentZor", "ZeroEMComponent"}) {
    EXPECT_TRUE(tls::EMComponent::IsModelName(name)) << name;
    // The same child element is given to all three models, so those that have no such setting must
    // accept it.
    EXPECT_NO_THROW(tls::EMComponent(emtest::MakeBranch("<" + name + "><asymmetry>true</asymmetry></" + name + ">")));
  }
  for (const std::string name : {"simpleEMComponent", "EMComponent", "", "SimpleTankResponse"})
    EXPECT_FALSE(tls::EMComponent::IsModelName(name)) << name;
}

TEST(EMComponent, ModelConfigurationErrorsPassOut)
{
  // The name is valid here, so the exception comes from the missing setting, and below from the
  // value 2, which does not count as a boolean.
  EXPECT_THROW(tls::EMComponent(emtest::MakeBranch("<EMComponentZor/>")), utl::InvalidConfigurationException);
  EXPECT_THROW(tls::EMComponent(emtest::MakeBranch("<EMComponentZor><asymmetry>2</asymmetry></EMComponentZor>")),
               utl::InvalidConfigurationException);
}

TEST(EMComponent, CopiesShareTheModelAndKeepItAlive)
{
  emtest::LogCapture log;
  auto original = std::make_unique<tls::EMComponent>(emtest::MakeBranch(kZorOn));
  std::vector<double> expected;
  for (const Station& s : kStations)
    expected.push_back(Ratio(*original, s));
  // Marks the end of the log so far, so that the search below skips what building the original
  // wrote.
  const std::size_t logged = log.Text().size();

  const tls::EMComponent copy(*original);
  tls::EMComponent assigned(emtest::MakeBranch(kZero));
  // Assignment must replace the zero model that this selector was built with.
  assigned = *original;
  // Copying builds nothing: only the zero model's construction was logged.
  EXPECT_EQ(log.Text().find("Azimuthal asymmetry", logged), std::string::npos);
  // From here on only the copy and the assigned selector can keep the model alive.
  original.reset();

  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Ratio(copy, kStations[i]), expected[i]);
    EXPECT_EQ(Ratio(assigned, kStations[i]), expected[i]);
  }
}

class EMComponentModels : public ::testing::TestWithParam<const char*> {};

// Names are looked up by position, so their order must follow the Values list below: index 2 is
// kZorOff and gives "ZorAsymmetryOff".
std::string
ModelName(const ::testing::TestParamInfo<const char*>& info)
{
  const char* const names[] = {"Simple", "ZorAsymmetryOn", "ZorAsymmetryOff", "Zero"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(AllModels, EMComponentModels, ::testing::Values(kSimple, kZorOn, kZorOff, kZero), ModelName);

TEST_P(EMComponentModels, ThirdArgumentHasNoInfluence)
{
  const tls::EMComponent selector(emtest::MakeBranch(GetParam()));
  for (const Station& s : kStations) {
    const double theta = Deg(s.fThetaDeg);
    const double phi = Deg(s.fPhiDeg);
    const double reference = selector.SignalRatio(s.fX, s.fY, 0, theta, phi);
    // The infinite and NaN values reveal even a term multiplied by zero, since 0 · NaN is NaN and
    // differs from the reference.
    for (const double z : {1.0, -1400.0, 1e12, kInf, kNaN})
      EXPECT_EQ(selector.SignalRatio(s.fX, s.fY, z, theta, phi), reference) << GetParam() << " z=" << z;
  }
}

TEST_P(EMComponentModels, TotalSignalFractionIsTheEMShareOfTheSignal)
{
  const tls::EMComponent selector(emtest::MakeBranch(GetParam()));
  for (const Station& s : kStations) {
    const double theta = Deg(s.fThetaDeg);
    const double phi = Deg(s.fPhiDeg);
    // A ratio of 0.25, for example, gives a fraction of 0.25 / 1.25 = 0.2, and 0.2 / 0.8 leads
    // back to 0.25.
    const double ratio = selector.SignalRatio(s.fX, s.fY, 0, theta, phi);
    const double fraction = selector.TotalSignalFraction(s.fX, s.fY, 0, theta, phi);
    // S_em / (S_em + S_mu) with S_em = ratio · S_mu, and back.
    EXPECT_NEAR(fraction, ratio / (1 + ratio), 1e-15) << GetParam();
    // Dividing by a small 1 - fraction magnifies rounding errors, so the tolerance grows with
    // ratios above 1: a ratio of 99 is allowed 9.9e-11.
    EXPECT_NEAR(fraction / (1 - fraction), ratio, 1e-12 * std::max(1.0, ratio)) << GetParam();
    EXPECT_GE(fraction, 0) << GetParam();
    // Holds for these stations, whose ratios are finite; an infinite ratio reaches 1, as the last
    // test shows.
    EXPECT_LT(fraction, 1) << GetParam();
  }
}

TEST_P(EMComponentModels, CanBeEvaluatedFromSeveralThreadsAtOnce)
{
  const tls::EMComponent selector(emtest::MakeBranch(GetParam()));
  std::vector<double> expected;
  for (const Station& s : kStations)
    expected.push_back(Ratio(selector, s));

  constexpr int kThreads = 4;
  // Each thread writes only its own element, so the counters need no lock.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes t while the threads run.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Copies share one model, so the threads evaluate the same object at the same time.
      const tls::EMComponent copy(selector);
      for (int round = 0; round < 200; ++round)
        for (std::size_t i = 0; i < expected.size(); ++i)
          if (!(Ratio(copy, kStations[i]) == expected[i]))
            ++mismatches[t];
    });
  // The counters may be read only after every thread has finished, and a thread must be joined
  // before it is destroyed.
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(EMComponent, TotalSignalFractionAtTheEdges)
{
  const tls::EMComponent zero(emtest::MakeBranch(kZero));
  // The zero model's share stays exactly 0 even for NaN angles, so they must not enter the result.
  EXPECT_EQ(zero.TotalSignalFraction(0, 0, 0, kNaN, kNaN), 0.0);

  // At the core the fitted profiles are both infinite: no share can be given.
  const tls::EMComponent zor(emtest::MakeBranch(kZorOff));
  EXPECT_TRUE(std::isnan(zor.TotalSignalFraction(0, 0, 0, Deg(70), 0)));

  // For 75° the simple model's ratio grows without bound towards the core.
  const tls::EMComponent simple(emtest::MakeBranch(kSimple));
  ASSERT_EQ(simple.SignalRatio(0, 0, 0, Deg(75), 0), kInf);
  // Evaluating ratio / (1 + ratio) directly would give infinity over infinity, which is NaN; the
  // expected value is the limit, 1.
  EXPECT_EQ(simple.TotalSignalFraction(0, 0, 0, Deg(75), 0), 1.0);
}

}  // namespace
