// Track-length moments of parallel straight tracks crossing the tank's water
// cylinder, and the quartic fit of the second moment that the simple tank
// response model takes as "ParameterSigma".
//
// For a direction at zenith θ the tracks are uniform over the tank's
// projection on the plane perpendicular to them. A track is a line; its
// length in the water is the overlap of the parameter interval inside the
// infinite cylinder with the one inside the slab 0 ≤ z ≤ H. The moments
// ⟨L⟩ and ⟨L²⟩ over the projected area are integrated with the midpoint rule
// on a fine grid (⟨L⟩ must come out as V/A, Cauchy's formula, which checks
// the integration), then ⟨L²⟩(θ in degrees) is fitted by least squares with
// a polynomial of degree 4 over 0°…88°.
//
// Usage: orvane-track-length-moments [grid points per axis, default 1500]

#include <tls/TankGeometry.h>
#include <utl/Units.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Moments {
  double fMean = 0;
  double fSecond = 0;
};

Moments
TrackMoments(const double theta, const int points)
{
  const double uMax = tls::TankSeenHalfLength(theta);
  const double vMax = tls::kTankRadius;
  const double du = 2 * uMax / points;
  const double dv = 2 * vMax / points;
  double area = 0, first = 0, second = 0;
  for (int i = 0; i < points; ++i) {
    const double u = -uMax + (i + 0.5) * du;
    for (int j = 0; j < points; ++j) {
      const double length = tls::TankChordLength(theta, u, -vMax + (j + 0.5) * dv);
      if (length > 0) {
        area += 1;
        first += length;
        second += length * length;
      }
    }
  }
  // Averages over the area the tracks cross (the tank's projection).
  return {first / area, second / area};
}

}  // namespace

int
main(int argc, char** argv)
{
  const int points = argc > 1 ? std::atoi(argv[1]) : 1500;
  if (points < 10) {
    std::fprintf(stderr, "orvane-track-length-moments: grid points per axis must be at least 10\n");
    return 1;
  }
  constexpr int kAngles = 89;  // 0° … 88°
  Eigen::MatrixXd design(kAngles, 5);
  Eigen::VectorXd secondMoments(kAngles);
  std::printf("# theta[deg]  <L>[m]  V/A[m]  <L^2>[m^2]  var(L)[m^2]\n");
  for (int k = 0; k < kAngles; ++k) {
    const double theta = k * utl::degree;
    const Moments moments = TrackMoments(theta, points);
    std::printf("%5d %10.6f %10.6f %10.6f %10.6f\n", k, moments.fMean, tls::TankMeanTrackLength(theta), moments.fSecond,
                moments.fSecond - moments.fMean * moments.fMean);
    for (int power = 0; power < 5; ++power)
      design(k, power) = std::pow(double(k), power);
    secondMoments(k) = moments.fSecond;
  }
  const Eigen::VectorXd q = design.colPivHouseholderQr().solve(secondMoments);
  const Eigen::VectorXd residuals = design * q - secondMoments;
  std::printf("# quartic fit of <L^2> in degrees, max |residual| = %.3g m^2\n", residuals.cwiseAbs().maxCoeff());
  std::printf("<ParameterSigma unit=\"m^2\"> %.8g %.8g %.8g %.8g %.8g </ParameterSigma>\n", q(0), q(1), q(2), q(3),
              q(4));
  return 0;
}
