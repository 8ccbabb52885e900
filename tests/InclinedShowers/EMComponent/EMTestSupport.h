// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_EMCOMPONENT_EMTESTSUPPORT_H
#define TESTS_INCLINEDSHOWERS_EMCOMPONENT_EMTESTSUPPORT_H

// Small helpers shared by the EM component tests.

#include <utl/Branch.h>
#include <utl/ErrorLogger.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <cmath>
#include <sstream>
#include <string>

namespace emtest {

inline utl::Branch
MakeBranch(const std::string& xml)
{
  return utl::Reader::FromString(xml).GetTopBranch();
}

/// Collects what the framework logger writes while it lives.
class LogCapture {
 public:
  LogCapture() { utl::ErrorLogger::GetInstance().SetStream(&fStream); }
  ~LogCapture() { utl::ErrorLogger::GetInstance().SetStream(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string Text() const { return fStream.str(); }

 private:
  std::ostringstream fStream;
};

struct Ground {
  double fX;
  double fY;
};

/// The ground position [m] of the station that lies at distance `r` [m] and
/// azimuth `psi` [rad] in the shower plane of a shower (`theta`, `phi`):
/// the projection undone step by step (stretch by 1/cos theta, turn by phi).
inline Ground
GroundPosition(const double r, const double psi, const double theta, const double phi)
{
  const double xRotated = r * std::cos(psi) / std::cos(theta);
  const double yRotated = r * std::sin(psi);
  return {std::cos(phi) * xRotated - std::sin(phi) * yRotated, std::sin(phi) * xRotated + std::cos(phi) * yRotated};
}

/// `degrees` in rad, written as callers write it (the value times utl::degree).
inline double
Deg(const double degrees)
{
  return degrees * utl::degree;
}

}  // namespace emtest

#endif
