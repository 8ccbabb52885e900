/*
 * Picks an electromagnetic signal model by the name of the configuration branch and forwards the
 * calls to it. The one thing computed here is the electromagnetic share of the total signal,
 * derived from the model's ratio R of electromagnetic to muonic signal.
 */
#include <tls/EMComponent.h>

#include <tls/ModelRegistry.h>
#include <utl/InvalidConfigurationException.h>

#include <cmath>
#include <string>

namespace tls {

namespace {

boost::shared_ptr<VEMComponent>
BuildModel(const utl::Branch& branch)
{
  const std::string name = branch.GetName();
  for (const EMComponentDescriptor& model : EMComponentModels())
    if (name == model.fName)
      return boost::shared_ptr<VEMComponent>(model.fCreate(branch).release());
  throw utl::InvalidConfigurationException("unknown EMComponent class: " + name);
}

}  // namespace

bool
EMComponent::IsModelName(const std::string& name)
{
  return FindModel(ModelFamily::eEMComponent, name) != nullptr;
}

std::string
EMComponent::ModelNames()
{
  // The qualifier is needed: the bare name would find this member, which takes no arguments.
  return tls::ModelNames(ModelFamily::eEMComponent, ", ", " or ");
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
  // A ratio of 0.25 gives 0.25 / 1.25 = 0.2; NaN passes through unchanged.
  return ratio / (1 + ratio);
}

}  // namespace tls
