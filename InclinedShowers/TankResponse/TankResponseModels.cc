// The tank response models, in the order the factory compares their names.
// A new model is one line here.

#include <tls/ModelRegistry.h>

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>

namespace tls {

namespace {

template <class Model>
VTankResponse&
Instance(const utl::Branch& branch)
{
  return Model::GetInstance(branch);
}

template <class Model>
TankResponseDescriptor
Describe(const OutsideRange outside, const unsigned long triggerMuons = 0)
{
  return {{Model::kElementName, ModelFamily::eTankResponse, outside}, &Instance<Model>, &Model::Create, triggerMuons};
}

constexpr const char* kNearestEdge = "takes the values at the nearest edge";

}  // namespace

const std::vector<TankResponseDescriptor>&
TankResponseModels()
{
  static const std::vector<TankResponseDescriptor> models = {
      Describe<SimpleTankResponseNS::TankResponse>(
          {"evaluates its formulas there unchanged (the values can be unphysical)", nullptr}),
      Describe<TabularTankResponseNS::TankResponse>({kNearestEdge, kNearestEdge}),
      // Its CDF up to 30 muons is its trigger probability.
      Describe<OndrelInterTankResponseNS::TankResponse>({kNearestEdge, kNearestEdge}, 30),
      Describe<SkelmarTankResponseNS::TankResponse>({"takes the table of the nearest tabulated zenith", nullptr}),
  };
  return models;
}

}  // namespace tls
