// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINZENITHCLAMP_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINZENITHCLAMP_H

// The EM models' zenith clamp (InclinedShowers/EMComponent/ZenithClamp.h) to
// their range of 60° to 89°, with π/180 written out: the independent
// transcription the plain EM models of tests/reference/ stand on.

namespace plain {

constexpr double kEMDegree = 3.14159265358979323846 / 180;

/// theta [rad] moved into [60°, 89°], the lower bound tested first.
inline double
EMZenith(const double theta)
{
  if (60 * kEMDegree > theta)
    return 60 * kEMDegree;
  if (theta > 89 * kEMDegree)
    return 89 * kEMDegree;
  return theta;
}

}  // namespace plain

#endif
