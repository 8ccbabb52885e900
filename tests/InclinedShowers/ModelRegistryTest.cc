// The registry lists each family's models in the order its factory or
// selector compares the names, and what it lists is what they build.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <tls/ModelRegistry.h>
#include <tls/TankResponseFactory.h>
#include <tls/VTankResponse.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tls::ModelFamily;

// Collects the names in the order the registry hands them out, without sorting, so that callers
// can compare order as well as content. The family check is an EXPECT, so a descriptor filed under
// the wrong family is reported by name and the rest of the list is still gathered.
std::vector<std::string>
Names(const ModelFamily family)
{
  std::vector<std::string> names;
  for (const tls::ModelDescriptor* model : tls::Models(family)) {
    EXPECT_EQ(model->fFamily, family) << model->fName;
    names.push_back(model->fName);
  }
  return names;
}

TEST(ModelRegistry, ListsEachFamilyInItsSelectionOrder)
{
  // Whole vectors are compared, so a model added, dropped or moved fails here and the expected
  // list has to change with the registry.
  EXPECT_EQ(Names(ModelFamily::eTankResponse),
            (std::vector<std::string>{"SimpleTankResponse", "TabularTankResponse", "OndrelInterTankResponse",
                                      "SkelmarTankResponse"}));
  EXPECT_EQ(Names(ModelFamily::eEMComponent),
            (std::vector<std::string>{"SimpleEMComponent", "EMComponentZor", "ZeroEMComponent"}));
  EXPECT_EQ(Names(ModelFamily::eMuonProfile), (std::vector<std::string>{"OndrelMuonProfile", "ParametricMuonProfile"}));
  // Ties the position in the list to the enumerator: entry 0 is eOndrel and entry 1 is
  // eParametric.
  EXPECT_EQ(tls::MuonProfileModels()[0].fModel, tls::MuonProfile::eOndrel);
  EXPECT_EQ(tls::MuonProfileModels()[1].fModel, tls::MuonProfile::eParametric);
}

TEST(ModelRegistry, FindsANameInItsOwnFamilyOnlyAndExactly)
{
  ASSERT_NE(tls::FindModel(ModelFamily::eMuonProfile, "ParametricMuonProfile"), nullptr);
  // The name exists, but in another family, so the lookup has to give null. The next two cases
  // differ from a listed name only by the case of one letter and by a trailing space.
  EXPECT_EQ(tls::FindModel(ModelFamily::eTankResponse, "ParametricMuonProfile"), nullptr);
  EXPECT_EQ(tls::FindModel(ModelFamily::eEMComponent, "simpleEMComponent"), nullptr);
  EXPECT_EQ(tls::FindModel(ModelFamily::eEMComponent, "SimpleEMComponent "), nullptr);
  EXPECT_STREQ(tls::FamilyClass(ModelFamily::eTankResponse), "TankResponse");
  EXPECT_STREQ(tls::FamilyDescription(ModelFamily::eMuonProfile), "a muon profile model");
  // The third argument replaces the separator before the last name only. With it left out, as in
  // the muon profile case below, the plain comma joins the last name too.
  EXPECT_EQ(tls::ModelNames(ModelFamily::eEMComponent, ", ", " or "),
            "SimpleEMComponent, EMComponentZor or ZeroEMComponent");
  EXPECT_EQ(tls::ModelNames(ModelFamily::eMuonProfile), "OndrelMuonProfile, ParametricMuonProfile");
}

// What the tool's warnings and trigger columns read.
TEST(ModelRegistry, SaysWhatTheTankModelsDoOutsideTheirRange)
{
  for (const tls::TankResponseDescriptor& model : tls::TankResponseModels()) {
    EXPECT_NE(model.fOutside.fZenith, nullptr) << model.fName << " uses the zenith";
    // Wrapping fName in a std::string compares the text; comparing the bare pointer with the
    // literal would compare addresses.
    EXPECT_EQ(model.fTriggerMuons, std::string(model.fName) == "OndrelInterTankResponse" ? 30u : 0u) << model.fName;
  }
  // The simple and the Skelmar model do not use the distance.
  EXPECT_EQ(tls::TankResponseModels()[0].fOutside.fDistance, nullptr);
  // Indices 0 and 3 are the places of the simple and the Skelmar model in the order checked by the
  // first test, so a reordering has to be followed here.
  EXPECT_EQ(tls::TankResponseModels()[3].fOutside.fDistance, nullptr);
}

TEST(ModelRegistry, ALineMakesTheOneInstanceAndModelsOfTheirOwn)
{
  const utl::Branch branch = utl::Reader(ORVANE_SOURCE_DIR "/examples/SimpleTankResponse.xml").GetTopBranch();
  const tls::TankResponseDescriptor& simple = tls::TankResponseModels()[0];
  EXPECT_STREQ(simple.fName, SimpleTankResponseNS::TankResponse::kElementName);
  tls::VTankResponse& instance = simple.fInstance(branch);
  // Addresses are compared, not values: the descriptor, the class and the factory must all hand
  // out one and the same object for this element.
  EXPECT_EQ(&instance, &SimpleTankResponseNS::TankResponse::GetInstance(branch));
  EXPECT_EQ(&instance, &tls::TankResponseFactory::GetInstance().GetTankResponse(branch));
  const auto own = simple.fCreate(branch);
  EXPECT_NE(own.get(), &instance);
  // The factor is one degree in radians, so the angle is 70 degrees. Exact equality is meant: a
  // separate object built from the same branch has to compute the same mean.
  EXPECT_EQ(own->Mean(70 * 0.017453292519943295, 1000, 3), instance.Mean(70 * 0.017453292519943295, 1000, 3));
}

}  // namespace
