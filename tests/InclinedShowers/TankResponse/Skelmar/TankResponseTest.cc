/*
 * Checks a tank response model, built from a generated peak file, against its own table and
 * against normal laws. Configuration() writes the data file and the XML naming it, and Model()
 * passes that to GetInstance with standard output captured; the tests then query the one shared
 * instance. Zero muons act as a unit mass at zero signal, up to nine come from the table and ten
 * or more from fitted normal laws, so the tests pick muon numbers on both sides of these limits.
 */
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <tls/TankResponseFactory.h>
#include <utl/MathFunctions.h>
#include <utl/NoDataForModelException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "SkelmarFixture.h"

// The model is one instance per process; under CTest every test runs in a
// process of its own. Run as one program, the failing construction comes
// first so that it still meets no instance.

namespace {

using SkelmarTankResponseNS::TankResponse;
using skelmartest::Contents;

// A single-muon peak whose position grows with the zenith angle, on 100 bins
// of 0.25 VEM (wide enough for nine muons); the empty far tail gets refilled.
Contents
Peak(const int degrees)
{
  // Dividing by 28. keeps the fraction: the centre is 1 at 60°, 1.5 at 74° and 2 at 88°.
  const double centre = 1 + (degrees - 60) / 28.;
  Contents contents(100);
  for (int i = 0; i < 100; ++i) {
    // Bin centres, from 0.125 to 24.875, matching the 0 to 25 range given to WriteSkelmarFile.
    const double x = 0.125 + 0.25 * i;
    const double z = (x - centre) / 0.35;
    // The cut leaves exact zeros beyond about 1.92 from the centre; at 60° the last filled bin is
    // the one at 2.875.
    contents[i] = z * z < 30 ? 1000 * std::exp(-z * z / 2) : 0;
  }
  return contents;
}

// Writes the data file next to a configuration naming it relatively.
utl::Branch
Configuration(const bool withData = true)
{
  // The folder has to exist before the files are written, since an output stream creates no
  // directories.
  const std::string folder = skelmartest::TempPath("dir") + "/";
  mkdir(folder.c_str(), 0700);
  const std::string dataName = "skelmar-peaks.root";
  // Without data the configuration still names the file, which is what the failing construction
  // needs.
  if (withData)
    skelmartest::WriteSkelmarFile(folder + dataName, skelmartest::AllAngles(Peak), 0, 25);
  const std::string config = folder + "skelmar.xml";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // Reader opens it.
  std::ofstream(config) << "<SkelmarTankResponse><DataFile>" << dataName << "</DataFile></SkelmarTankResponse>\n";
  return utl::Reader(config, utl::Reader::eNONE).GetTopBranch();
}

class CapturedOutput {
 public:
  // Relies on fStream being declared before fOld: its buffer must exist when the swap is made.
  CapturedOutput() : fOld(std::cout.rdbuf(fStream.rdbuf())) {}
  // Restores the old buffer while fStream is still alive, so std::cout never points to a destroyed
  // one.
  ~CapturedOutput() { std::cout.rdbuf(fOld); }

 private:
  std::ostringstream fStream;
  std::streambuf* fOld;
};

// Output is captured only until the return; the reference stays valid because the instance is not
// owned here.
const TankResponse&
Model()
{
  const CapturedOutput quiet;
  return TankResponse::GetInstance(Configuration());
}

TEST(SkelmarTankResponse, FailedConstructionKeepsNoInstance)
{
  const CapturedOutput quiet;
  EXPECT_THROW(TankResponse::GetInstance(Configuration(false)), utl::NoDataForModelException);
  // Had the failed attempt left an instance behind, this call would return that one instead of
  // building from the data.
  const TankResponse& model = TankResponse::GetInstance(Configuration());
  EXPECT_EQ(model.GetTable().GetTable().size(), 15u);
}

TEST(SkelmarTankResponse, FactoryHandsOutTheOneInstance)
{
  const CapturedOutput quiet;
  const utl::Branch branch = Configuration();
  tls::VTankResponse& fromFactory = tls::TankResponseFactory::GetInstance().GetTankResponse(branch);
  // An empty branch holds no data file to build from, so equal addresses show that the factory's
  // call created the shared instance.
  EXPECT_EQ(&fromFactory, &TankResponse::GetInstance(utl::Branch()));
}

TEST(SkelmarTankResponse, NineMuonsFromTableTenFromNormalLaw)
{
  const TankResponse& model = Model();
  const SkelmarTankResponseNS::SkelmarTable& table = model.GetTable();
  for (const double theta : {61 * utl::degree, 75 * utl::degree, 87.5 * utl::degree}) {
    for (const double s : {4., 9.5, 12.}) {
      EXPECT_EQ(model.PDF(s, theta, 0, 9), table.PDF(s, theta, 9));
      EXPECT_EQ(model.CDF(s, theta, 0, 9), table.CDF(s, theta, 9));
      const double m = table.GetFittedMean(theta, 10);
      const double sd = table.GetFittedSigma(theta, 10);
      EXPECT_EQ(model.PDF(s, theta, 0, 10), utl::NormalPDF(s, m, sd));
      EXPECT_EQ(model.CDF(s, theta, 0, 10), utl::NormalCDF(s, m, sd));
    }
    EXPECT_EQ(model.Mean(theta, 0, 9), table.Moment(theta, 9, 1));
    EXPECT_EQ(model.Mean(theta, 0, 10), table.GetFittedMean(theta, 10));
    // The spread follows from the raw moments as sqrt(E[s²] − E[s]²); exact equality needs the
    // model to evaluate it in the same way.
    EXPECT_EQ(model.StDev(theta, 0, 9), std::sqrt(table.Moment(theta, 9, 2) - std::pow(table.Moment(theta, 9, 1), 2)));
    EXPECT_EQ(model.StDev(theta, 0, 10), table.GetFittedSigma(theta, 10));
  }
}

TEST(SkelmarTankResponse, FittedLawsContinueTheTabulatedMeans)
{
  // The law fitted over 1 … 9 muons lands near the tabulated mean at 9, and
  // the spread of the central 90 % lies below the full-range spread.
  const TankResponse& model = Model();
  const double theta = 70 * utl::degree;
  // Dividing by the muon number removes the factor 10/9 between the means; for 1.36 per muon the
  // tolerance is about 0.027.
  EXPECT_NEAR(model.Mean(theta, 0, 10) / 10, model.Mean(theta, 0, 9) / 9, 0.02 * model.Mean(theta, 0, 9) / 9);
  EXPECT_GT(model.StDev(theta, 0, 10), 0);
  EXPECT_LT(model.GetTable().GetFittedSigma(theta, 9), model.StDev(theta, 0, 9));
}

TEST(SkelmarTankResponse, FittedLawsTakeMuonNumbersBeyondAnInt)
{
  // From 2^31 muons an int count turns negative, at 2^32 it wraps to 0.
  const TankResponse& model = Model();
  const double theta = 70 * utl::degree;
  const double perMuon = model.Mean(theta, 0, 10) / 10;
  // The shifts need a 64-bit unsigned long. Each value converts exactly to double, so the division
  // adds no conversion error.
  for (const unsigned long n : {1UL << 31, 1UL << 32, 3000000000UL, 1UL << 62}) {
    EXPECT_DOUBLE_EQ(model.Mean(theta, 0, n) / static_cast<double>(n), perMuon) << n << " muons";
    const double sd = model.StDev(theta, 0, n);
    // Fails for a NaN as well as for zero, since comparisons with NaN are false.
    EXPECT_GT(sd, 0) << n << " muons";
    // A normal law reaches one half at its mean whatever its spread, so this ties CDF to Mean.
    EXPECT_DOUBLE_EQ(model.CDF(model.Mean(theta, 0, n), theta, 0, n), 0.5) << n << " muons";
  }
}

TEST(SkelmarTankResponse, NoMuonsGiveUnitMassAtZero)
{
  const TankResponse& model = Model();
  EXPECT_EQ(model.PDF(0, 1.2, 0, 0), 1);
  EXPECT_EQ(model.PDF(-0., 1.2, 0, 0), 1);
  // Zero is matched without a tolerance: even 1e-300 gets no mass, while -0. compares equal to 0.
  EXPECT_EQ(model.PDF(1e-300, 1.2, 0, 0), 0);
  EXPECT_EQ(model.PDF(-2, 1.2, 0, 0), 0);
  EXPECT_EQ(model.CDF(-1e-300, 1.2, 0, 0), 0);
  EXPECT_EQ(model.CDF(0, 1.2, 0, 0), 1);
  EXPECT_EQ(model.CDF(3, 1.2, 0, 0), 1);
  EXPECT_EQ(model.Mean(1.2, 0, 0), 0);
  EXPECT_EQ(model.StDev(1.2, 0, 0), 0);
}

TEST(SkelmarTankResponse, DistanceChangesNothing)
{
  const TankResponse& model = Model();
  for (const unsigned long n : {1ul, 5ul, 9ul, 10ul, 40ul}) {
    // Both distances lie outside the reported range of 0 to 5, one on each side.
    for (const double r : {-3., 1000.}) {
      EXPECT_EQ(model.PDF(2.1, 1.3, r, n), model.PDF(2.1, 1.3, 0, n));
      EXPECT_EQ(model.CDF(2.1, 1.3, r, n), model.CDF(2.1, 1.3, 0, n));
      EXPECT_EQ(model.Mean(1.3, r, n), model.Mean(1.3, 0, n));
      EXPECT_EQ(model.StDev(1.3, r, n), model.StDev(1.3, 0, n));
    }
  }
}

TEST(SkelmarTankResponse, ReportsItsRanges)
{
  const TankResponse& model = Model();
  // These are 60° and 88° in radians.
  EXPECT_EQ(model.GetThetaMin(), 1.0471975511965976);
  EXPECT_EQ(model.GetThetaMax(), 1.53588974175501);
  EXPECT_EQ(model.GetRadiusMin(), 0);
  EXPECT_EQ(model.GetRadiusMax(), 5);
}

TEST(SkelmarTankResponse, PoissonFoldsOfBothSidesAddUpToOne)
{
  const TankResponse& model = Model();
  // The means shift the weight between muon numbers: at 0.7 about half falls on zero muons (e^-0.7
  // ≈ 0.50), at 14 most falls on ten or more.
  for (const double mu : {0.7, 3., 14.}) {
    const double below = model.PoissonConvolvedCDF(2.5, 72 * utl::degree, 0, mu, false);
    const double above = model.PoissonConvolvedCDF(2.5, 72 * utl::degree, 0, mu, true);
    EXPECT_NEAR(below + above, 1, 1e-8) << mu;
  }
  // Starting from zero makes the checks below fail if the call leaves either output unset.
  double mean = 0, stDev = 0;
  model.PoissonConvolvedMeanAndStDev(mean, stDev, 72 * utl::degree, 0, 3);
  EXPECT_GT(mean, 0);
  EXPECT_GT(stDev, 0);
}

TEST(SkelmarTankResponse, ConcurrentQueriesAgreeWithSerialOnes)
{
  // The instance is built before any thread starts, so the threads only query it.
  const TankResponse& model = Model();
  const auto evaluate = [&model](const int seed) {
    double sum = 0;
    for (int k = 0; k < 200; ++k) {
      // Whole degrees from 60 to 88; with n from 0 to 12, the queries reach the zero, table and
      // normal-law cases.
      const double theta = (60 + (seed * 7 + k) % 29) * utl::degree;
      const unsigned long n = (seed + k) % 13;
      sum += model.PDF(0.1 * k, theta, 0, n) + model.CDF(0.1 * k, theta, 0, n) + model.Mean(theta, 0, n) +
             model.StDev(theta, 0, n);
    }
    return sum;
  };
  // Sized in advance, so each thread writes its own element and no reallocation moves them.
  std::vector<double> serial(4), parallel(4);
  for (int i = 0; i < 4; ++i)
    serial[i] = evaluate(i);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while threads run.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { parallel[i] = evaluate(i); });
  for (std::thread& thread : threads)
    thread.join();
  // Exact equality is fair because evaluate adds its terms in the same order in both runs.
  EXPECT_EQ(parallel, serial);
}

}  // namespace
