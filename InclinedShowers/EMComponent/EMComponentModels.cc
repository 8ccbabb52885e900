// The EM component models, in the order the selector compares their names.
// A new model is one line here.

#include <tls/ModelRegistry.h>

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <InclinedShowers/EMComponent/SimpleEMComponent.h>
#include <InclinedShowers/EMComponent/ZeroEMComponent.h>

namespace tls {

namespace {

template <class Model>
constexpr auto kCreate = &Construct<VEMComponent, Model>;

constexpr const char* kNearestEdge = "takes the values at the nearest edge";

}  // namespace

const std::vector<EMComponentDescriptor>&
EMComponentModels()
{
  static const std::vector<EMComponentDescriptor> models = {
      {{"SimpleEMComponent", ModelFamily::eEMComponent, {kNearestEdge, nullptr}}, kCreate<SimpleEMComponent>},
      {{"EMComponentZor", ModelFamily::eEMComponent, {kNearestEdge, nullptr}}, kCreate<EMComponentZor>},
      {{"ZeroEMComponent", ModelFamily::eEMComponent, {kNearestEdge, nullptr}}, kCreate<ZeroEMComponent>},
  };
  return models;
}

}  // namespace tls
