// SPDX-License-Identifier: BSD-3-Clause
#include <tls/TankGeometry.h>
#include <tls/TankResponseFactory.h>
#include <tls/VTankResponse.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// Diverts std::cout into a string while alive and puts the old buffer back on destruction, also
// when loading throws.
class QuietOutput {
 public:
  QuietOutput() : fOld(std::cout.rdbuf(fStream.rdbuf())) {}
  ~QuietOutput() { std::cout.rdbuf(fOld); }

 private:
  // Must stay declared before fOld, whose initialiser already uses this stream's buffer.
  std::ostringstream fStream;
  std::streambuf* fOld;
};

// Silences the progress output of loading. The reader ends with this function, while the returned
// model is used after it.
const tls::VTankResponse&
ExampleModel()
{
  const QuietOutput quiet;
  const utl::Reader reader(std::string(ORVANE_SOURCE_DIR) + "/examples/SkelmarTankResponse.xml", utl::Reader::eNONE);
  return tls::TankResponseFactory::GetInstance().GetTankResponse(reader.GetTopBranch());
}

TEST(SkelmarExample, OneMuonSignalIsMeanTrackLengthOverHeight)
{
  const tls::VTankResponse& model = ExampleModel();
  for (const int degrees : {60, 70, 88}) {
    const double theta = degrees * utl::degree;
    // The signal is in units of a track one tank height long.
    const double expected = tls::TankMeanTrackLength(theta) / tls::kTankHeight;
    EXPECT_NEAR(model.Mean(theta, 0, 1), expected, 0.01 * expected) << degrees;
  }
}

TEST(SkelmarExample, ManyMuonsScaleAndFoldsAreProbabilities)
{
  const tls::VTankResponse& model = ExampleModel();
  const double theta = 75 * utl::degree;
  // Nine muons is the last number SkelmarTable holds a density for; ten lies beyond it and gets
  // the wider tolerance.
  EXPECT_NEAR(model.Mean(theta, 0, 9) / 9, model.Mean(theta, 0, 1), 0.01 * model.Mean(theta, 0, 1));
  EXPECT_NEAR(model.Mean(theta, 0, 10) / 10, model.Mean(theta, 0, 1), 0.02 * model.Mean(theta, 0, 1));
  // A wider spread for more muons, growing more slowly than the mean.
  EXPECT_GT(model.StDev(theta, 0, 20), model.StDev(theta, 0, 10));
  EXPECT_LT(model.StDev(theta, 0, 20) / model.Mean(theta, 0, 20), model.StDev(theta, 0, 10) / model.Mean(theta, 0, 10));
  // The flag selects the probability above the signal instead of below it, so the two must add up
  // to 1.
  for (const double mu : {0.5, 4., 25.}) {
    const double below = model.PoissonConvolvedCDF(6, theta, 0, mu, false);
    const double above = model.PoissonConvolvedCDF(6, theta, 0, mu, true);
    EXPECT_NEAR(below + above, 1, 1e-6) << mu;
  }
}

}  // namespace
