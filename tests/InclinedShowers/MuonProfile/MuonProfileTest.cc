// The selector builds the model its element names and forwards to it.

#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <tls/MuonProfile.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

using utl::degree;

const std::string kExample = ORVANE_SOURCE_DIR "/examples/ParametricMuonProfile.xml";
const std::string kOndrelExample = ORVANE_SOURCE_DIR "/examples/OndrelMuonProfile.xml";

// The example configuration under another element name.
utl::Branch
Renamed(const std::string& name)
{
  // A file that cannot be opened leaves the text empty, so the search for the first tag below
  // fails and throws instead of passing an empty document to the reader.
  std::ifstream file(kExample);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const std::string tag : {"<ParametricMuonProfile>", "</ParametricMuonProfile>"}) {
    const auto at = text.find(tag);
    if (at == std::string::npos)
      throw std::runtime_error("no " + tag + " in " + kExample);
    // Keeps the first one or two characters of the tag and puts the new name after them: for the
    // name Parametric the tags become <Parametric> and </Parametric>. Both have to change, or the
    // element would no longer be well formed.
    text.replace(at, tag.size(), tag.substr(0, tag[1] == '/' ? 2 : 1) + name + ">");
  }
  return utl::Reader::FromString(text).GetTopBranch();
}

static_assert(!std::is_copy_constructible_v<tls::MuonProfile>, "the selector owns its model");
static_assert(!std::is_copy_assignable_v<tls::MuonProfile>, "the selector owns its model");

TEST(MuonProfile, ParametricNameBuildsTheParametricModelAndForwardsToIt)
{
  tls::MuonProfile selector(utl::Reader(kExample).GetTopBranch());
  // A model built directly from the same file serves as the reference. The comparisons are exact
  // because forwarding must not alter an argument or a result.
  ParametricMuonProfileNS::ParametricMuonProfile model(utl::Reader(kExample).GetTopBranch());
  EXPECT_EQ(selector.GetModel(), tls::MuonProfile::eParametric);
  EXPECT_EQ(selector.GetThetaMin(), model.GetThetaMin());
  EXPECT_EQ(selector.GetThetaMax(), model.GetThetaMax());
  // The limits are also compared with fixed numbers, since the two comparisons above would still
  // pass if selector and model were wrong in the same way. Changing the range in the example file
  // means changing these.
  EXPECT_EQ(selector.GetThetaMin(), 60 * degree);
  EXPECT_EQ(selector.GetThetaMax(), 88 * degree);
  // 55 degrees lies below the configured minimum of 60, so the selector must also agree with the
  // model outside the zenith range; 70 and 86 lie inside it.
  for (const double thetaDeg : {55., 70., 86.})
    for (const auto& [x, y] : {std::pair{0., 0.}, std::pair{1200., -400.}, std::pair{-300., 5000.}}) {
      const double theta = thetaDeg * degree;
      EXPECT_EQ(selector.NMuon(x, y, theta, 1.0, 2e19), model.NMuon(x, y, theta, 1.0, 2e19));
      EXPECT_EQ(selector.ThetaMuon(x, y, theta, 1.0, 2e19), model.ThetaMuon(x, y, theta, 1.0, 2e19));
      EXPECT_EQ(selector.EnergyMuon(x, y, theta, 1.0, 2e19), model.EnergyMuon(x, y, theta, 1.0, 2e19));
    }
}

// What takes a model takes the selector: it is one.
TEST(MuonProfile, IsAMuonProfileModelItself)
{
  tls::MuonProfile selector(utl::Reader(kExample).GetTopBranch());
  ParametricMuonProfileNS::ParametricMuonProfile model(utl::Reader(kExample).GetTopBranch());
  // The calls below go through the base class reference and so reach the selector by virtual
  // dispatch, as they would in code that knows only the interface.
  tls::VMuonProfile& asModel = selector;
  EXPECT_EQ(asModel.GetThetaMin(), model.GetThetaMin());
  EXPECT_EQ(asModel.GetThetaMax(), model.GetThetaMax());
  EXPECT_EQ(asModel.NMuon(1200, -400, 70 * degree, 1.0, 2e19), model.NMuon(1200, -400, 70 * degree, 1.0, 2e19));
  EXPECT_EQ(asModel.ThetaMuon(1200, -400, 70 * degree, 1.0, 2e19), model.ThetaMuon(1200, -400, 70 * degree, 1.0, 2e19));
  EXPECT_EQ(asModel.EnergyMuon(1200, -400, 70 * degree, 1.0, 2e19),
            model.EnergyMuon(1200, -400, 70 * degree, 1.0, 2e19));
}

TEST(MuonProfile, ModelNumbersAreFixed)
{
  // An enumerator inserted in front of these or a change of their order would shift the values and
  // fail here.
  EXPECT_EQ(tls::MuonProfile::eOndrel, 0);
  EXPECT_EQ(tls::MuonProfile::eParametric, 1);
}

TEST(MuonProfile, OtherNamesThrowWithTheNameAppended)
{
  // The list varies the case, adds a character and shortens the name, so a comparison that ignores
  // case or accepts part of a name would let one of them through. The configuration itself stays
  // that of the working example, which leaves the name as the only reason to fail.
  for (const std::string name : {"parametricMuonProfile", "PARAMETRICMUONPROFILE", "ondrelmuonprofile",
                                 "ParametricMuonProfile2", "MuonProfile", "Parametric"}) {
    try {
      tls::MuonProfile selector(Renamed(name));
      ADD_FAILURE() << name << " was accepted";
    } catch (const utl::InvalidConfigurationException& error) {
      EXPECT_EQ(error.GetMessage(), "unknown MuonProfile class: " + name);
    }
  }
}

// The histogram model's name builds it: its configuration errors come from it.
TEST(MuonProfile, OndrelNameBuildsTheHistogramModel)
{
  // The range starts at 50 degrees, below the 60 degrees where the maps begin. The file name is
  // only a placeholder: the error expected is the one about the range, so the range has to be
  // rejected before the maps are read.
  const utl::Branch element = utl::Reader::FromString(
                                  "<OndrelMuonProfile><nMuModel><exponent>0.9</exponent><scale>1</scale></nMuModel>"
                                  "<thetaRange unit=\"deg\">50 80</thetaRange><directory>none.root</directory>"
                                  "</OndrelMuonProfile>")
                                  .GetTopBranch();
  try {
    tls::MuonProfile selector(element);
    ADD_FAILURE() << "accepted";
  } catch (const utl::InvalidConfigurationException& error) {
    EXPECT_NE(error.GetMessage().find("below the lowest zenith of the density maps"), std::string::npos)
        << error.GetMessage();
  }
  // The same element name with a usable configuration: construction succeeds, and the limits of 60
  // and 76 degrees come from the example file.
  tls::MuonProfile selector(utl::Reader(kOndrelExample).GetTopBranch());
  EXPECT_EQ(selector.GetModel(), tls::MuonProfile::eOndrel);
  EXPECT_EQ(selector.GetThetaMin(), 60 * degree);
  EXPECT_EQ(selector.GetThetaMax(), 76 * degree);
}

TEST(MuonProfile, ModelConstructionErrorsPropagate)
{
  // The name and the zenith range are accepted, but dModel is empty, so the error arises in the
  // constructor of the parametric model while the selector is being built.
  const utl::Branch broken = utl::Reader::FromString(
                                 "<ParametricMuonProfile><thetaRange unit=\"deg\">60 88</thetaRange>"
                                 "<radiusMax>1000</radiusMax><dModel></dModel></ParametricMuonProfile>")
                                 .GetTopBranch();
  try {
    tls::MuonProfile selector(broken);
    ADD_FAILURE() << "accepted";
  } catch (const utl::InvalidConfigurationException& error) {
    // Only a part of the message is searched for, so its other wording may change. The catch
    // clause fixes the type, which the selector must not replace with another.
    EXPECT_NE(error.GetMessage().find("dModel needs at least one"), std::string::npos) << error.GetMessage();
  }
}

}  // namespace
