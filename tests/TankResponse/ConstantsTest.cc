// SPDX-License-Identifier: BSD-3-Clause
// The constants of the tabulated tank simulator: the grids' nodes survive
// the table-file formats exactly, and the particle names map to their codes.

#include "SimulatorData.h"

#include <TankResponse/Constants.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tanksim_test {
namespace {

using namespace TabulatedTankSimulatorNS;

TEST(Grids, NodesSurviveTheTableFormatsExactly)
{
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes grid = plain::AxesOf(itype);
    for (int j = 0; j < grid.ny; ++j) {
      char text[64];
      std::snprintf(text, sizeof text, "%e", grid.lke[j]);
      EXPECT_EQ(std::strtod(text, nullptr), grid.lke[j]) << text;
      if (j > 0) {
        EXPECT_LT(grid.lke[j - 1], grid.lke[j]);
      }
    }
    for (int i = 0; i < grid.nx; ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "%4.2lf", grid.theta[i]);
      EXPECT_EQ(std::strtod(text, nullptr), grid.theta[i]) << text;
    }
  }
  // Spot checks of the decimal values.
  EXPECT_EQ(lKE_Muon[1], -1.85);
  EXPECT_EQ(lKE_Muon[21], 1.30);
  EXPECT_EQ(lKE_Muon[28], 3.40);
  EXPECT_EQ(lKE_Electron[11], -1.8);
  EXPECT_EQ(lKE_Gamma[30], 2.0);
}

TEST(Names, ParticleCodesOfTheNames)
{
  const TankResponse& sim = *Shared().loaded;
  for (const int itype : {kMuon, kElectron, kGamma})
    EXPECT_EQ(ParticleCode(sim.GetParticleName(itype)), itype);
  for (const char* other : {"Muon", "muons", "", "unknownParticle", "proton", "gamma "})
    EXPECT_EQ(ParticleCode(other), -1) << other;
}

}  // namespace
}  // namespace tanksim_test
