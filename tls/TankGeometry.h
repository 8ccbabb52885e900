#ifndef TLS_TANKGEOMETRY_H
#define TLS_TANKGEOMETRY_H

// Geometry of the cylindrical water volume of a tank, for straight tracks
// arriving at zenith angle theta [rad], 0 ≤ theta < π/2 (no absolute values
// are taken outside that range).

namespace tls {

/// Inner radius R of the water volume [m].
constexpr double kTankRadius = 1.784;
/// Water height H [m].
constexpr double kTankHeight = 1.2;

/// Area [m²] of the tank seen along the direction: π R² cos θ + 2 R H sin θ.
double TankPerpendicularArea(double theta);
/// Mean track length [m] in the water, the volume over the area seen;
/// H at theta = 0.
double TankMeanTrackLength(double theta);
/// Area [m²] of the tank's shadow on the ground: 2 R H tan θ + π R².
double TankGroundArea(double theta);

/// Length [m] of water on the straight track of zenith `theta` that passes
/// the centre of the water volume (at half height) at the offsets `a` and
/// `b` [m] across the track: the track runs along (sin θ, 0, −cos θ), `a`
/// along (cos θ, 0, sin θ) and `b` along (0, 1, 0). 0 for a track that
/// misses the water. Parallel tracks on a grid of (a, b) with
/// |a| ≤ TankSeenHalfLength(theta) and |b| ≤ R sample the area the tank
/// shows them: the mean chord over the tracks that hit is
/// TankMeanTrackLength(theta).
double TankChordLength(double theta, double a, double b);
/// Half the extent [m] of the area the tank shows along `a` of
/// TankChordLength: R cos θ + H/2 sin θ.
double TankSeenHalfLength(double theta);

}  // namespace tls

#endif
