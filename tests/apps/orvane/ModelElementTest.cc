// The hint added to an unknown model class: the known ones and the right command.

#include <ModelElement.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Passes AddKnownModels two messages, which it edits in place: one naming an unknown class gains
// the hint and returns true, the other must come back unchanged.
TEST(KnownModels, AnUnknownClassGetsTheKnownOnesAndTheRightCommand)
{
  std::string message = "unknown TankResponse class: ParametricMuonProfile";
  ASSERT_TRUE(orvane::AddKnownModels("tank-response", message));
  EXPECT_EQ(message,
            "unknown TankResponse class: ParametricMuonProfile; tank-response knows SimpleTankResponse, "
            "TabularTankResponse, OndrelInterTankResponse, SkelmarTankResponse; ParametricMuonProfile is a muon "
            "profile model: use orvane muon-profile");
  // A message about something else gives false, so a caller can tell that no hint was added.
  std::string other = "cannot open foo.root";
  EXPECT_FALSE(orvane::AddKnownModels("tank-response", other));
  EXPECT_EQ(other, "cannot open foo.root");
}

}  // namespace
