#include <tls/EMComponent.h>

#include <tls/EMComponentZor.h>
#include <tls/SimpleEMComponent.h>
#include <tls/ZeroEMComponent.h>
#include <utl/InvalidConfigurationException.h>

#include <cmath>
#include <string>

namespace tls {

namespace {

boost::shared_ptr<VEMComponent>
BuildModel(const utl::Branch& branch)
{
  const std::string name = branch.GetName();
  if (name == "SimpleEMComponent")
    return boost::shared_ptr<VEMComponent>(new SimpleEMComponent(branch));
  if (name == "EMComponentZor")
    return boost::shared_ptr<VEMComponent>(new EMComponentZor(branch));
  if (name == "ZeroEMComponent")
    return boost::shared_ptr<VEMComponent>(new ZeroEMComponent(branch));
  throw utl::InvalidConfigurationException("unknown EMComponent class: " + name);
}

}  // namespace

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
