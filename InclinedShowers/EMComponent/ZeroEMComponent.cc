// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/EMComponent/ZeroEMComponent.h>

#include <utl/ErrorLogger.h>
#include <utl/Units.h>

#include <sstream>

namespace tls {

// Every construction writes the remark through ORVANE_INFO, so a run that uses this model shows it
// in its log.
ZeroEMComponent::ZeroEMComponent(utl::Branch /*branch*/)
{
  std::ostringstream info;
  info << "\n Remark:\n"
       << "    This is a dummy EMComponent for crosschecks.\n"
       << "    It returns a zero em fraction in any case.";
  ORVANE_INFO(info);
}

double
ZeroEMComponent::SignalRatio(double /*x*/, double /*y*/, double, double /*theta*/, double /*phi*/)
{
  return 0;
}

// SignalRatio does not consult these two limits. They equal those of SimpleEMComponent.
double
ZeroEMComponent::GetThetaMax()
{
  return 89 * utl::degree;
}

double
ZeroEMComponent::GetThetaMin()
{
  return 60 * utl::degree;
}

}  // namespace tls
