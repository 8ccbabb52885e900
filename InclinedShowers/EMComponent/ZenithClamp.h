// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_EMCOMPONENT_ZENITHCLAMP_H
#define INCLINEDSHOWERS_EMCOMPONENT_ZENITHCLAMP_H

// The zenith every physical EM model evaluates its formulas at: `theta`
// [rad] moved into [thetaMin, thetaMax]. The lower bound is tested first and
// nothing is required of the bounds (std::clamp requires lo <= hi); a NaN
// zenith fails both comparisons and passes unchanged.

namespace tls {

inline double
ClampZenith(const double theta, const double thetaMin, const double thetaMax)
{
  if (thetaMin > theta)
    return thetaMin;
  if (theta > thetaMax)
    return thetaMax;
  return theta;
}

}  // namespace tls

#endif
