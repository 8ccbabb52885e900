// SPDX-License-Identifier: BSD-3-Clause
#include "OndrelInterFixture.h"

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <tls/TankResponseFactory.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/NoDataForModelException.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

using OndrelInterTankResponseNS::TankResponse;
using OndrelInterTankResponseNS::TestAccess;
namespace fx = ondrelfixture;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One data set and the model in both modes, shared by the tests of a process.
class OndrelInterModel : public testing::Test {
 protected:
  // A set-up that throws would make gtest skip the tests; failing each test
  // instead keeps a broken fixture from passing as "skipped".
  static void SetUpTestSuite()
  {
    try {
      fgData = new fx::DataSet;
      fgModel = TestAccess::Build(fgData->GetBranch(false));
      fgSimModel = TestAccess::Build(fgData->GetBranch(true));
    } catch (const std::exception& e) {
      // Kept for SetUp to print. Whichever model was not built stays null, which is what SetUp
      // tests for.
      fgSetUpError = e.what();
    }
  }
  // A fatal failure here keeps the test body from running, so Model() and SimModel() can
  // dereference without a check.
  void SetUp() override { ASSERT_TRUE(fgModel && fgSimModel) << "fixture set-up failed: " << fgSetUpError; }
  static void TearDownTestSuite()
  {
    // Also runs after a failed set-up, when any of these may still be null; reset and delete both
    // accept that.
    fgModel.reset();
    fgSimModel.reset();
    delete fgData;
  }
  const TankResponse& Model() const { return *fgModel; }
  const TankResponse& SimModel() const { return *fgSimModel; }

  // Static because gtest creates a new fixture object for each test, while the data set and the
  // two models are built once for the suite.
  static fx::DataSet* fgData;
  static std::string fgSetUpError;
  static std::shared_ptr<const TankResponse> fgModel;
  static std::shared_ptr<const TankResponse> fgSimModel;
};

fx::DataSet* OndrelInterModel::fgData = nullptr;
std::string OndrelInterModel::fgSetUpError;
std::shared_ptr<const TankResponse> OndrelInterModel::fgModel;
std::shared_ptr<const TankResponse> OndrelInterModel::fgSimModel;

// Expected PDF for 1 to 8 muons and a non-negative signal, put together from the closed forms in
// the fixture. The signal picks a 0-based bin, so 2.9 VEM gives 2.9 / 0.25 = 11.6 and bin 11.
double
ExpectedTablePDF(const double signal, const double ze, const double rr, const unsigned long nmu, const int set)
{
  const double bin = signal / fx::kBinWidth;
  // The comparison is made on the double, before the conversion, so a huge signal goes to the last
  // bin instead of overflowing int. 1e4 VEM would be bin 40000 and becomes 2859.
  const int k = bin < TankResponse::NBIN - 1 ? int(bin) : TankResponse::NBIN - 1;
  const double p = fx::Trace(nmu, ze, rr, k) * fx::Trigger(signal, set);
  // Needed for bin 3 of the 5-muon histogram, whose content is negative.
  return p < 0 ? 0 : p;
}

}  // namespace

TEST_F(OndrelInterModel, RangesAreSixtyToEightyEightDegreesAndOneHundredToOneThousandMetres)
{
  EXPECT_DOUBLE_EQ(Model().GetThetaMin(), 60 * utl::degree);
  EXPECT_DOUBLE_EQ(Model().GetThetaMax(), 88 * utl::degree);
  EXPECT_DOUBLE_EQ(Model().GetRadiusMin(), 100);
  EXPECT_DOUBLE_EQ(Model().GetRadiusMax(), 1000);
}

TEST_F(OndrelInterModel, PDFReadsTheTraceBinOfTheSignalTimesTheTrigger)
{
  struct Case {
    double signal;
    double ze;  // node coordinates; fractions lie between nodes
    double rr;
    unsigned long nmu;
  };
  // Several signals sit at the ends of things: 0.25 is exactly the edge where bin 1 begins, 2.9
  // falls into the last one-muon bin, 1.3 into the last of the 6 two-muon bins, 3.4 and 3.49 into
  // the last of 14, and 714.9 into bin 2859, the end of the trace.
  const Case cases[] = {
      {0.1, 0, 0, 1},        {0.25, 0, 0, 1},    {2.9, 14, 7, 1},     {1.3, 3, 2, 2},
      {3.4, 7.5, 3.25, 3},   {0.6, 0.3, 6.9, 4}, {3.49, 14, 0, 7},    {100, 2, 5, 8},
      {714.9, 13.2, 1.1, 8}, {0.74, 9, 4, 6},    {2.2, 11.7, 0.4, 1}, {1.01, 5, 5, 5},
  };
  for (const Case& c : cases) {
    const double theta = fx::Theta(c.ze);
    const double r = fx::Radius(c.rr);
    EXPECT_NEAR(Model().PDF(c.signal, theta, r, c.nmu), ExpectedTablePDF(c.signal, c.ze, c.rr, c.nmu, 0), 1e-12)
        << c.signal << " VEM, ze " << c.ze << ", rr " << c.rr << ", " << c.nmu << " muons";
  }
}

TEST_F(OndrelInterModel, BinsBeyondAHistogramKeepTheLowerMuonNumbersValues)
{
  // Two muons have 6 bins, one muon 12: bin 10 of the 2-muon trace is the
  // 1-muon content; 4 muons have 14 bins and nobody below wrote bin 20.
  const double theta = fx::Theta(4);
  const double r = fx::Radius(3);
  // 10.5 bin widths are 2.625 VEM, the middle of 0-based bin 10, which is bin 11 in the
  // histogram's own numbering.
  EXPECT_NEAR(Model().PDF(10.5 * fx::kBinWidth, theta, r, 2),
              fx::Content(1, 4, 3, 11) * fx::Trigger(10.5 * fx::kBinWidth, 0), 1e-12);
  EXPECT_EQ(Model().PDF(20.5 * fx::kBinWidth, theta, r, 4), 0);
}

TEST_F(OndrelInterModel, SignalsBeyondTheTraceReadItsLastBin)
{
  const double theta = fx::Theta(6);
  const double r = fx::Radius(2);
  // Content counts bins from 1, so NBIN is the last bin and not one past it.
  const double last = fx::Content(8, 6, 2, TankResponse::NBIN);
  // 2860 · 0.25 = 715 VEM is the first signal past the trace; 1e4 is far beyond it.
  for (const double signal : {TankResponse::NBIN * fx::kBinWidth, 1e4})
    EXPECT_NEAR(Model().PDF(signal, theta, r, 8), last * fx::Trigger(signal, 0), 1e-12) << signal;
  // Where s^a overflows the trigger probability is its limit 1.
  EXPECT_NEAR(Model().PDF(1e300, theta, r, 8), last, 1e-12);
}

TEST_F(OndrelInterModel, NonPositiveSignalsHaveNoDensityUpToEightMuons)
{
  // A negative signal has no trace bin to read, and at 0 the trigger probability vanishes. From
  // nine muons on this no longer holds, as the normal law has a density there too.
  for (unsigned long nmu = 1; nmu <= 8; ++nmu)
    for (const double signal : {0., -0.1, -50.})
      EXPECT_EQ(Model().PDF(signal, fx::Theta(3), fx::Radius(3), nmu), 0) << signal << ", " << nmu;
}

TEST_F(OndrelInterModel, NegativeTraceValuesGiveZero)
{
  // 2.5 bin widths fall into histogram bin 3, where 5 muons at this node hold −(1 + 0.06) = −1.06.
  // The trigger factor is positive, so only a cut at zero gives exactly 0.
  EXPECT_EQ(Model().PDF(2.5 * fx::kBinWidth, fx::Theta(2), fx::Radius(2), 5), 0);
}

TEST_F(OndrelInterModel, NineMuonsAndMoreFollowTheNormalLawAtAnySignal)
{
  // Here the one-muon mean is 1 + 0.275 + 0.25 = 1.525 and the RMS 0.405, so nine muons have mean
  // 13.725 and sigma 3 · 0.405 = 1.215. No trigger factor enters, and the signal may be negative.
  const double ze = 5.5;
  const double rr = 2.5;
  for (const unsigned long nmu : {9UL, 12UL, 40UL})
    for (const double signal : {-3., 0., 4., 12.5}) {
      const double mean = nmu * fx::Mean1(ze, rr);
      const double sigma = std::sqrt(double(nmu)) * fx::Rms1(ze, rr);
      EXPECT_NEAR(Model().PDF(signal, fx::Theta(ze), fx::Radius(rr), nmu), utl::NormalPDF(signal, mean, sigma), 1e-12)
          << nmu << ", " << signal;
    }
}

TEST_F(OndrelInterModel, EightMuonsUseTheTracesNineTheNormalLaw)
{
  // 9.1 VEM is bin 36. Of the histograms only the 8-muon one is that long, so the first check
  // cannot be met with content from a lower muon number. For nine muons the mean is 9 · 1.8 = 16.2
  // and sigma 3 · 0.46 = 1.38.
  const double signal = 9.1;
  const double theta = fx::Theta(8);
  const double r = fx::Radius(4);
  EXPECT_NEAR(Model().PDF(signal, theta, r, 8), ExpectedTablePDF(signal, 8, 4, 8, 0), 1e-12);
  EXPECT_NEAR(Model().PDF(signal, theta, r, 9), utl::NormalPDF(signal, 9 * fx::Mean1(8, 4), 3 * fx::Rms1(8, 4)), 1e-12);
}

TEST_F(OndrelInterModel, CDFUpToThirtyMuonsIsOneMinusTheSilentValueForAnyThreshold)
{
  // 9 and 17 muons already have a normal-law PDF but still take the CDF from the silent table;
  // that switch comes only after 30.
  for (const unsigned long nmu : {1UL, 8UL, 9UL, 17UL, 30UL})
    for (const int p : {0, 6, 14})
      for (const double threshold : {-1., 0., 2.5, 1e6}) {
        const double theta = fx::Theta(p);
        EXPECT_NEAR(Model().CDF(threshold, theta, fx::Radius(1), nmu), 1 - fx::Silent(0, p, int(nmu) - 1), 1e-12);
        // Compares another threshold and another distance for exact equality: the table is indexed
        // by zenith row and muon number alone.
        EXPECT_EQ(Model().CDF(threshold, theta, fx::Radius(1), nmu), Model().CDF(0.5, theta, fx::Radius(6), nmu));
      }
}

TEST_F(OndrelInterModel, ThirtyOneMuonsAndMoreFollowTheNormalDistribution)
{
  const double ze = 10;
  const double rr = 6;
  const double theta = fx::Theta(ze);
  const double r = fx::Radius(rr);
  EXPECT_NEAR(Model().CDF(40, theta, r, 30), 1 - fx::Silent(0, 10, 29), 1e-12);
  // One muon has mean 2.1 and RMS 0.52 here, so 31 muons have mean 65.1 and sigma about 2.9, and
  // 100 muons 210 and 5.2. Thresholds 60 and 200 each lie within two sigma of one of these means,
  // where an error in either moment shows.
  for (const unsigned long nmu : {31UL, 100UL})
    for (const double threshold : {10., 60., 200.}) {
      const double mean = nmu * fx::Mean1(ze, rr);
      const double sigma = std::sqrt(double(nmu)) * fx::Rms1(ze, rr);
      EXPECT_NEAR(Model().CDF(threshold, theta, r, nmu), utl::NormalCDF(threshold, mean, sigma), 1e-12);
    }
}

TEST_F(OndrelInterModel, SilentRowsAreTwoDegreeBandsFromFiftyNine)
{
  struct Case {
    double degrees;
    int row;
  };
  // Row p covers two degrees around its node at 60 + 2p, so the row is the whole part of (degrees
  // − 59) / 2: 70.2° gives 5.6 and row 5, 87° gives 14. Both sides of an edge are listed, since
  // rounding to the wrong side changes the row.
  const Case cases[] = {{60, 0}, {60.99, 0}, {61.01, 1}, {62, 1}, {70.2, 5}, {86.99, 13}, {87, 14}, {88, 14}};
  for (const Case& c : cases)
    EXPECT_NEAR(Model().CDF(1, c.degrees * utl::degree, 300, 3), 1 - fx::Silent(0, c.row, 2), 1e-12) << c.degrees;
  // 61·degree / degree is 60.99999999999999 in floating point: 61° itself
  // still belongs to row 0.
  EXPECT_NEAR(Model().CDF(1, 61 * utl::degree, 300, 3), 1 - fx::Silent(0, 0, 2), 1e-12);
  // The very next double above 61° belongs to row 1, which pins the edge to a single
  // floating-point step.
  EXPECT_NEAR(Model().CDF(1, std::nextafter(61 * utl::degree, 2.), 300, 3), 1 - fx::Silent(0, 1, 2), 1e-12);
}

TEST_F(OndrelInterModel, MeanAndStDevScaleTheOneMuonValues)
{
  // Means add, and so do the variances of independent muons, hence the factor √nmu. With the
  // one-muon values 1.685 and 0.437, four muons give 6.74 and 0.874. Zero muons must give 0 for
  // both.
  for (const unsigned long nmu : {0UL, 1UL, 4UL, 9UL, 31UL}) {
    const double ze = 3.3;
    const double rr = 5.2;
    EXPECT_NEAR(Model().Mean(fx::Theta(ze), fx::Radius(rr), nmu), nmu * fx::Mean1(ze, rr), 1e-12);
    EXPECT_NEAR(Model().StDev(fx::Theta(ze), fx::Radius(rr), nmu), std::sqrt(double(nmu)) * fx::Rms1(ze, rr), 1e-12);
  }
}

TEST_F(OndrelInterModel, ZenithAndDistanceAreClampedToTheGrid)
{
  struct Case {
    double theta;
    double r;
    double clampedTheta;
    double clampedR;
  };
  const double t60 = 60 * utl::degree;
  const double t88 = 88 * utl::degree;
  // Angles are in radians: 2 is about 115° and goes to the upper limit, 1.2 is about 69° and
  // stays. A distance of 0 has a logarithm of −∞, which still clamps to the first node. The last
  // case clamps both arguments at once.
  const Case cases[] = {
      {0, 500, t60, 500},
      {59.9 * utl::degree, 150, t60, 150},
      {89 * utl::degree, 150, t88, 150},
      {2, 300, t88, 300},
      {1.2, 0, 1.2, 100},
      {1.2, 1e-300, 1.2, 100},
      {1.2, 99, 1.2, 100},
      {1.2, 1001, 1.2, 1000},
      {1.2, 1e9, 1.2, 1000},
      {-1, 1e12, t60, 1000},
  };
  for (const Case& c : cases) {
    // These muon numbers take every branch: traces up to 8, the normal PDF from 9, the silent
    // table up to 30 and the normal CDF at 31. Exact equality is expected, as a clamped argument
    // must give the same node coordinates as the limit itself.
    for (const unsigned long nmu : {1UL, 3UL, 8UL, 9UL, 31UL}) {
      for (const double s : {0.8, 2.6})
        EXPECT_EQ(Model().PDF(s, c.theta, c.r, nmu), Model().PDF(s, c.clampedTheta, c.clampedR, nmu))
            << c.theta << ", " << c.r << ", " << nmu;
      EXPECT_EQ(Model().CDF(2, c.theta, c.r, nmu), Model().CDF(2, c.clampedTheta, c.clampedR, nmu));
      EXPECT_EQ(Model().Mean(c.theta, c.r, nmu), Model().Mean(c.clampedTheta, c.clampedR, nmu));
      EXPECT_EQ(Model().StDev(c.theta, c.r, nmu), Model().StDev(c.clampedTheta, c.clampedR, nmu));
    }
  }
}

TEST_F(OndrelInterModel, ZeroMuonsHaveNoDensityAndStayBelowEveryThreshold)
{
  // Zero muons need a case of their own: the silent table starts at one muon, and a normal law
  // with sigma 0 would divide by zero. The signal is then exactly 0, which is below the threshold
  // of 1.5.
  EXPECT_EQ(Model().PDF(1.5, 1.2, 300, 0), 0);
  EXPECT_EQ(Model().PDF(-1, 1.2, 300, 0), 0);
  EXPECT_EQ(Model().CDF(1.5, 1.2, 300, 0), 1);
  EXPECT_EQ(Model().Mean(1.2, 300, 0), 0);
  EXPECT_EQ(Model().StDev(1.2, 300, 0), 0);
}

TEST_F(OndrelInterModel, NaNInputsGiveNaNNotAnOutOfRangeRead)
{
  // Comparisons with NaN are false, so a clamp made of them can let it through, and converting it
  // to a bin or row index is undefined behaviour. Three muons are used because there both the PDF
  // and the CDF read tables.
  EXPECT_TRUE(std::isnan(Model().PDF(kNaN, 1.2, 300, 3)));
  EXPECT_TRUE(std::isnan(Model().PDF(1, kNaN, 300, 3)));
  EXPECT_TRUE(std::isnan(Model().PDF(1, 1.2, kNaN, 3)));
  EXPECT_TRUE(std::isnan(Model().CDF(1, kNaN, 300, 3)));
  // A negative distance has no logarithm to clamp.
  EXPECT_TRUE(std::isnan(Model().PDF(1, 1.2, -5, 3)));
  EXPECT_TRUE(std::isnan(Model().Mean(kNaN, 300, 3)));
}

TEST_F(OndrelInterModel, SimulationModeChangesOnlyTheTriggerAndTheSilentTable)
{
  // Node 6.4 is 72.8°, and (72.8 − 59) / 2 = 6.9 puts it in silent row 6, the row expected below.
  const double ze = 6.4;
  const double rr = 1.7;
  const double theta = fx::Theta(ze);
  const double r = fx::Radius(rr);
  for (unsigned long nmu = 1; nmu <= 8; ++nmu)
    for (const double signal : {0.4, 1.9, 2.9}) {
      EXPECT_NEAR(SimModel().PDF(signal, theta, r, nmu), ExpectedTablePDF(signal, ze, rr, nmu, 1), 1e-12);
      // The signals are chosen so that the two modes can differ: 2.9 VEM is the last bin one muon
      // fills, and none falls between 0.5 and 0.75 VEM, where the 5-muon PDF is cut to 0 in both
      // modes. At 1.9 VEM the triggers are about 0.78 and 0.93.
      EXPECT_NE(SimModel().PDF(signal, theta, r, nmu), Model().PDF(signal, theta, r, nmu)) << signal << ", " << nmu;
    }
  for (const unsigned long nmu : {1UL, 30UL})
    EXPECT_NEAR(SimModel().CDF(1, theta, r, nmu), 1 - fx::Silent(1, 6, int(nmu) - 1), 1e-12);
  for (const unsigned long nmu : {9UL, 31UL, 2UL}) {
    EXPECT_EQ(SimModel().Mean(theta, r, nmu), Model().Mean(theta, r, nmu));
    EXPECT_EQ(SimModel().StDev(theta, r, nmu), Model().StDev(theta, r, nmu));
  }
  // Past 8 muons the PDF has no trigger factor, and past 30 the CDF has no silent value, so the
  // modes agree exactly.
  EXPECT_EQ(SimModel().PDF(5, theta, r, 9), Model().PDF(5, theta, r, 9));
  EXPECT_EQ(SimModel().CDF(5, theta, r, 31), Model().CDF(5, theta, r, 31));
}

// ---- construction from bad or incomplete data -------------------------------

namespace {

// Returns the message of the expected exception. Another exception type is not caught here and
// fails the test through gtest. If nothing is thrown, the failure is recorded and the empty string
// lets the caller go on.
template <class Exception>
std::string
ConstructionError(const utl::Branch& branch)
{
  try {
    TestAccess::Build(branch);
  } catch (const Exception& error) {
    return error.what();
  }
  ADD_FAILURE() << "construction did not throw";
  return "";
}

}  // namespace

TEST(OndrelInterConstruction, UnopenableDataFileIsReportedWithItsPath)
{
  const utl::Branch branch = utl::Reader::FromString(
                                 "<OndrelInterTankResponse><Simulation>0</Simulation>"
                                 "<DataFile>/nonexistent/signals.root</DataFile>"
                                 "<DataSilentFile>a</DataSilentFile><DataSilentSimFile>b</DataSilentSimFile>"
                                 "<TriggerParameters>2 1</TriggerParameters>"
                                 "<TriggerSimParameters>2 1</TriggerSimParameters></OndrelInterTankResponse>")
                                 .GetTopBranch();
  EXPECT_EQ(ConstructionError<utl::NoDataForModelException>(branch),
            "ERROR: could not open file /nonexistent/signals.root");
}

TEST(OndrelInterConstruction, NonRootDataFileCannotBeOpened)
{
  fx::DataSet data;
  {
    // Replaces the valid file the data set has just written. The temporary stream closes at the
    // end of the statement, so the text is on disk before the model opens the file.
    std::ofstream(data.GetRootFile()) << "not a ROOT file\n";
  }
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  EXPECT_EQ(ConstructionError<utl::NoDataForModelException>(data.GetBranch(false)),
            "ERROR: could not open file " + data.GetRootFile());
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  // The reason why is in the log, where the command line finds it.
  EXPECT_NE(log.str().find("ERROR "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("]: " + data.GetRootFile() + ", byte 0: file header: not a ROOT file"), std::string::npos)
      << log.str();
}

TEST(OndrelInterConstruction, MissingHistogramIsNamed)
{
  // A one-muon name from inside the grid (74° is zenith node 7), the last histogram of all, and
  // the first one with more than one muon, so both name patterns and both ends of the loops are
  // covered.
  for (const std::string name : {"thPmt_74_3_0", "thConv_88_7_0_8", "thConv_60_0_0_2"}) {
    fx::Options options;
    options.omit.insert(name);
    fx::DataSet data(options);
    EXPECT_EQ(ConstructionError<utl::NoDataForModelException>(data.GetBranch(false)),
              "ERROR: Histogram " + name + " not found in " + data.GetRootFile() + "\n");
  }
}

TEST(OndrelInterConstruction, HistogramLongerThanATraceIsRejected)
{
  fx::Options options;
  // Three muons normally have 14 bins. This histogram gets 2861, just one more than a trace can
  // hold.
  options.tooLong = "thConv_70_2_0_3";
  fx::DataSet data(options);
  const std::string message = ConstructionError<utl::NoDataForModelException>(data.GetBranch(false));
  EXPECT_NE(message.find("thConv_70_2_0_3"), std::string::npos) << message;
  EXPECT_NE(message.find("2861 bins"), std::string::npos) << message;
}

TEST(OndrelInterConstruction, HistogramWithOtherBinsIsReadButWarnedAbout)
{
  fx::Options options;
  // 80° is zenith node 10. At the 0.875 VEM tested below, bins of 0.25 VEM give histogram bin 4,
  // whereas the axis of this histogram, with 0.5 VEM bins, would give bin 2; the expected content
  // tells the two readings apart.
  options.wideBins = "thConv_80_5_0_6";
  fx::DataSet data(options);
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  const auto model = TestAccess::Build(data.GetBranch(false));
  utl::ErrorLogger::GetInstance().SetStream(&std::cerr);
  EXPECT_NE(log.str().find("thConv_80_5_0_6"), std::string::npos) << log.str();
  // Its bins are still taken as bins of the one-muon width.
  EXPECT_NEAR(model->PDF(3.5 * fx::kBinWidth, fx::Theta(10), fx::Radius(5), 6),
              fx::Content(6, 10, 5, 4) * fx::Trigger(3.5 * fx::kBinWidth, 0), 1e-12);
}

TEST(OndrelInterConstruction, TriggerListNeedsTwoValues)
{
  // One value and none at all: in both cases the message has to name the element at fault.
  for (const std::string text : {"2", ""}) {
    fx::Options options;
    options.trigger = text;
    fx::DataSet data(options);
    const std::string message = ConstructionError<utl::InvalidConfigurationException>(data.GetBranch(false));
    EXPECT_NE(message.find("TriggerParameters"), std::string::npos) << message;
  }
}

TEST(OndrelInterConstruction, MissingConfigurationChildIsAConfigurationError)
{
  // Simulation is given so that the error concerns the data file. The name DataSilentFile does not
  // contain the text DataFile, so a complaint about that element would not pass.
  const utl::Branch branch =
      utl::Reader::FromString("<OndrelInterTankResponse><Simulation>0</Simulation></OndrelInterTankResponse>")
          .GetTopBranch();
  const std::string message = ConstructionError<utl::InvalidConfigurationException>(branch);
  EXPECT_NE(message.find("DataFile"), std::string::npos) << message;
}

TEST(OndrelInterConstruction, MissingOrShortSilentFilesLeaveZerosAndWarn)
{
  // One log serves both blocks; each looks for text that its own data set should cause.
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  {
    fx::Options options;
    options.writeSilentFiles = false;
    fx::DataSet data(options);
    const auto model = TestAccess::Build(data.GetBranch(false));
    // A silent value left at zero gives exactly 1 − 0.
    EXPECT_EQ(model->CDF(1, fx::Theta(3), 300, 4), 1);
    EXPECT_NE(log.str().find("silent.txt"), std::string::npos) << log.str();
  }
  {
    fx::Options options;
    // Records 31 to 45 fill row 1 for 1 to 15 muons, so 15 is the last number with a value and 16
    // the first without. Simulation mode makes the model read the second silent file.
    options.silentRecords = 45;  // row 0 and half of row 1
    fx::DataSet data(options);
    const auto model = TestAccess::Build(data.GetBranch(true));
    EXPECT_NEAR(model->CDF(1, fx::Theta(0), 300, 30), 1 - fx::Silent(1, 0, 29), 1e-12);
    EXPECT_NEAR(model->CDF(1, fx::Theta(1), 300, 15), 1 - fx::Silent(1, 1, 14), 1e-12);
    EXPECT_EQ(model->CDF(1, fx::Theta(1), 300, 16), 1);
    EXPECT_EQ(model->CDF(1, fx::Theta(9), 300, 1), 1);
    EXPECT_NE(log.str().find("45 readable records"), std::string::npos) << log.str();
  }
  utl::ErrorLogger::GetInstance().SetStream(&std::cerr);
}

// The tables are lenient about what they lack, not about values that would
// come back as a NaN or infinite CDF; a FIFO is not waited on.
TEST(OndrelInterConstruction, NonFiniteSilentValuesAreRefusedAndSpecialFilesSkipped)
{
  // The text is written to the file as it stands and must come back in the message.
  for (const std::string value : {"nan", "-inf"}) {
    fx::DataSet data;
    {
      // Overwrites the file of the data set; the inner scope closes it before the model reads it.
      // Index 47 is the 48th record, with row 47 / 30 = 1 and muon number 47 % 30 + 1 = 18, as the
      // message says.
      std::ofstream out(data.GetFolder() + "/silent.txt");
      for (int i = 0; i < 480; ++i)
        out << i / 30 << ' ' << i % 30 + 1 << ' ' << (i == 47 ? value : "0.25") << '\n';
    }
    EXPECT_EQ(ConstructionError<utl::NoDataForModelException>(data.GetBranch(false)),
              "ERROR: the silent-tank file " + data.GetFolder() + "/silent.txt holds " + value +
                  " in record 48 (zenith row 1, 18 muons)");
  }
  fx::DataSet data;
  // mkfifo fails if the path exists, so the regular file has to go first.
  std::remove((data.GetFolder() + "/silent.txt").c_str());
  ASSERT_EQ(::mkfifo((data.GetFolder() + "/silent.txt").c_str(), 0600), 0);
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  // Opening a FIFO for reading blocks until a writer appears, and there is none, so a model that
  // tried it would hang the test here.
  const auto model = TestAccess::Build(data.GetBranch(false));
  utl::ErrorLogger::GetInstance().SetStream(&std::cerr);
  // The table stays at zero, as for a missing file.
  EXPECT_EQ(model->CDF(1, fx::Theta(3), 300, 4), 1);
  EXPECT_NE(log.str().find("silent.txt (a FIFO, not a regular file)"), std::string::npos) << log.str();
}

// ---- the one instance and the factory ---------------------------------------

TEST(OndrelInterInstance, FactoryHandsOutTheOneInstanceBuiltFromTheFirstBranch)
{
  fx::DataSet data;
  fx::Options other;
  // The second request differs in trigger parameters and in mode, so a model built from it would
  // give other numbers.
  other.trigger = "5 5";
  fx::DataSet otherData(other);
  tls::VTankResponse& first = tls::TankResponseFactory::GetInstance().GetTankResponse(data.GetBranch(false));
  TankResponse& second = TankResponse::GetInstance(otherData.GetBranch(true));
  EXPECT_EQ(&first, &second);
  // The instance lasts as long as the process. If another test asked for it earlier, these numbers
  // still hold only when that test also used a default data set with Simulation off.
  EXPECT_NEAR(first.PDF(1.1, fx::Theta(2), fx::Radius(2), 2), ExpectedTablePDF(1.1, 2, 2, 2, 0), 1e-12);
  // Only the case of the first letter differs from the registered name, so the lookup has to be
  // case-sensitive.
  EXPECT_THROW(tls::TankResponseFactory::GetInstance().GetTankResponse(
                   utl::Reader::FromString("<ondrelInterTankResponse/>").GetTopBranch()),
               utl::NonExistentComponentException);
}
