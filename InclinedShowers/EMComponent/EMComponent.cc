// SPDX-License-Identifier: BSD-3-Clause
#include <tls/EMComponent.h>

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <InclinedShowers/EMComponent/SimpleEMComponent.h>
#include <InclinedShowers/EMComponent/ZeroEMComponent.h>
#include <utl/InvalidConfigurationException.h>

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace tls {

namespace {

using Builder = VEMComponent* (*)(const utl::Branch&);

template <class Model>
VEMComponent*
Build(const utl::Branch& branch)
{
  return new Model(branch);
}

// The models by element name, in the order messages list them.
const std::pair<const char*, Builder> kModels[] = {{"SimpleEMComponent", &Build<SimpleEMComponent>},
                                                   {"EMComponentZor", &Build<EMComponentZor>},
                                                   {"ZeroEMComponent", &Build<ZeroEMComponent>}};

boost::shared_ptr<VEMComponent>
BuildModel(const utl::Branch& branch)
{
  const std::string name = branch.GetName();
  for (const auto& [model, build] : kModels)
    if (name == model)
      return boost::shared_ptr<VEMComponent>(build(branch));
  throw utl::InvalidConfigurationException("unknown EMComponent class: " + name);
}

}  // namespace

bool
EMComponent::IsModelName(const std::string& name)
{
  for (const auto& model : kModels)
    if (name == model.first)
      return true;
  return false;
}

std::string
EMComponent::ModelNames()
{
  std::string names;
  const std::size_t n = std::size(kModels);
  for (std::size_t i = 0; i < n; ++i)
    names += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(kModels[i].first);
  return names;
}

EMComponent::EMComponent(const utl::Branch branch) : fEMComponent(BuildModel(branch)) {}

double
EMComponent::GetThetaMax() const
{
  return fEMComponent->GetThetaMax();
}

double
EMComponent::GetThetaMin() const
{
  return fEMComponent->GetThetaMin();
}

double
EMComponent::SignalRatio(const double x, const double y, const double z, const double theta, const double phi) const
{
  return fEMComponent->SignalRatio(x, y, z, theta, phi);
}

double
EMComponent::TotalSignalFraction(const double x, const double y, const double z, const double theta,
                                 const double phi) const
{
  const double ratio = SignalRatio(x, y, z, theta, phi);
  // R / (1 + R) is ∞/∞ there; the share tends to 1.
  if (std::isinf(ratio) && ratio > 0)
    return 1;
  return ratio / (1 + ratio);
}

}  // namespace tls
