// The muon profile models, in the order the selector compares their names.
// A new model is one line here (and its enumerator in tls::MuonProfile).

#include <tls/ModelRegistry.h>

#include <InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h>
#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>

namespace tls {

namespace {

template <class Model>
constexpr auto kCreate = &Construct<VMuonProfile, Model>;

constexpr OutsideRange kClampsAndExtrapolates = {"takes the profile of the nearest edge",
                                                 "extrapolates the muon number there"};

}  // namespace

const std::vector<MuonProfileDescriptor>&
MuonProfileModels()
{
  static const std::vector<MuonProfileDescriptor> models = {
      {{"OndrelMuonProfile", ModelFamily::eMuonProfile, kClampsAndExtrapolates},
       kCreate<OndrelMuonProfileNS::OndrelMuonProfile>,
       MuonProfile::eOndrel},
      {{"ParametricMuonProfile", ModelFamily::eMuonProfile, kClampsAndExtrapolates},
       kCreate<ParametricMuonProfileNS::ParametricMuonProfile>,
       MuonProfile::eParametric},
  };
  return models;
}

}  // namespace tls
