// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_MUONPROFILE_ONDREL_ONDRELMUONPROFILE_H
#define INCLINEDSHOWERS_MUONPROFILE_ONDREL_ONDRELMUONPROFILE_H

/// Muon number at a station from density maps: a ROOT file holds one 2-D
/// histogram per shower direction on a grid of zenith (60°, 62°, 64°, ...)
/// and mapped azimuth (0°, 5°, ..., 180°, the azimuth counted clockwise from
/// magnetic north and folded about the magnetic meridian). Each histogram
/// gives the muon density [1/m²] at 1e19 eV in the shower plane, over
/// x' = r⊥ cos ζ and y' = r⊥ sin ζ [m] (ζ = π/2 along the projected
/// geomagnetic field). The model interpolates bilinearly inside the four maps
/// around the shower direction (extrapolating along the station's ray beyond
/// 3950 m), interpolates between them, scales with a power of the energy and
/// turns the density into muons crossing the tank. The muon zenith is the
/// shower zenith; the muon energy is a fixed law in distance and zenith.
/// Chosen by tls::MuonProfile under "OndrelMuonProfile".
///
/// The histogram of zenith index i (zenith 2i + 60°) and azimuth p° is named
/// "h" + (2000 i + p + 60000), i.e. h62045 for 62° and 45°.
///
/// Configuration (children of "OndrelMuonProfile"):
///   <nMuModel><exponent> γ </exponent><scale> S </scale></nMuModel>
///   <thetaRange unit="deg"> θmin θmax </thetaRange>   on the file's grid:
///                                                     60° ≤ θmin ≤ θmax ≤ 90°
///   <directory> file.root </directory>   relative to the configuration file
///
/// The file stays open while the model lives and is closed with it. Decoded
/// histograms are kept in a least-recently-used store (kDefaultCacheBytes by
/// default), so that a run over many showers decodes each map about once;
/// the four maps of the current shower are always kept.
///
/// Not thread-safe: the queries update the current shower and read the file.

#include <RootIO/File.h>
#include <RootIO/Hist2D.h>
#include <tls/VMuonProfile.h>
#include <utl/Branch.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace OndrelMuonProfileNS {

/// Bilinear interpolation of `h` between bin centres at (x, y) [m]. On the x
/// axis a point in the first bin is taken between the first two regular
/// centres and a point past the axis between the last regular centre and
/// the overflow; elsewhere, and always on the y axis, the two centres around
/// the point are used, under- or overflow included. Bins beyond the
/// histogram read its edge cells, as in ROOT.
double InterpolateHistrogram(const rootio::Hist2D& h, double x, double y);

/// Density at distance `r` [m] on the ray of azimuth `zeta` [rad], taking the
/// logarithm of the density linear in √r through the interpolated values at
/// `rmax` and 0.9 `rmax`. A zero or negative density there gives zero or a
/// non-finite result.
double Extrapolate(const rootio::Hist2D& h, double rmax, double r, double zeta);

class OndrelMuonProfile : public tls::VMuonProfile {
 public:
  /// Bytes of decoded histograms kept: 64 MiB, about twice a whole file of
  /// 100 m maps over ±4 km for 60° to 88°.
  static constexpr std::size_t kDefaultCacheBytes = std::size_t(64) << 20;

  /// Reads "nMuModel"/"exponent", "nMuModel"/"scale", "thetaRange" and
  /// "directory" in this order, opens the file and loads the maps of the
  /// first profile (θmin, azimuth 0, 1e19 eV).
  /// Throws utl::InvalidConfigurationException, naming the element, for a
  /// "thetaRange" without two finite values, with θmin > θmax, below 60°
  /// (no grid point there) or above 90° (both rounded to 0.001° first, as
  /// the grid is); utl::NoDataForModelException
  /// "Could not read histogram file <path>\n" when the file cannot be opened
  /// as a ROOT file (the reason is logged), and the missing-histograms
  /// message of the first profile. Maps missing elsewhere in the zenith
  /// range are only logged as a warning here.
  explicit OndrelMuonProfile(utl::Branch topBranch);
  ~OndrelMuonProfile() override;

  OndrelMuonProfile(const OndrelMuonProfile&) = delete;
  OndrelMuonProfile& operator=(const OndrelMuonProfile&) = delete;

  /// Expected muons crossing the tank: the interpolated density times
  /// S (E/1e19 eV)^γ times cos θ · tls::TankGroundArea(θ), with θ the zenith
  /// as given; the maps are chosen and the station projected with the zenith
  /// clamped into the range. Throws utl::NoDataForModelException when a
  /// needed histogram is missing or unreadable, or when θ or φ is not finite.
  double NMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// Returns `theta` unchanged, even outside the range; the profile is kept.
  double ThetaMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// Muon energy [eV] in [1e9, 1e12] from the station's distance (capped at
  /// 4000 m) and the zenith of the current profile (the last NMuon, or the
  /// constructor's); its own zenith, azimuth and energy are ignored.
  double EnergyMuon(double xpos, double ypos, double theta, double phi, double energy) override;

  /// θmax and θmin of "thetaRange" [rad].
  double GetThetaMax() override;
  double GetThetaMin() override;

  /// Sets the byte budget of the store of decoded histograms. The maps of
  /// the current profile are never evicted, so 0 keeps only those and every
  /// other grid point is decoded again when it is next needed.
  void SetCacheCapacity(std::size_t bytes);
  /// Histograms held in the store, those of the current profile included.
  std::size_t GetCachedHistograms() const { return fCache.size(); }

  /// Grid helpers, all in degrees. `approx` is the nearest multiple of
  /// `prec`, halves rounded up. Zenith indices are those of the grid lines
  /// at or below/above `theta` (≥ 60°), azimuth grid values the multiples of
  /// 5 at or below/above `phi` (in [0, 180]); rounding to 0.001° first lets a
  /// direction within 0.0005° of a grid line use that line alone.
  static double approx(double num, double prec);
  static unsigned int Theta2IndexLower(double theta);
  static unsigned int Theta2IndexUpper(double theta);
  static unsigned int Phi2IndexLower(double phi);
  static unsigned int Phi2IndexUpper(double phi);
  /// Zenith of index `itheta`: 2 itheta + 60.
  static double Index2Theta(unsigned int itheta);
  /// Azimuth grid value of `iphi`: 5 ⌊iphi/5⌋.
  static double Index2Phi(unsigned int iphi);
  /// Mapped azimuth in [0, 180] of the shower azimuth `phi` (counted from
  /// east towards north): 90 − φ − 3.92 folded onto [0, 180]. Azimuths
  /// outside [−273.92, 446.08], where that folding does not reach, are first
  /// brought into [0, 360). NaN for a non-finite azimuth.
  static double PhiMap(double phi);
  /// Name of the histogram of zenith index `itheta` and azimuth value `iphi`.
  static std::string HistogramName(unsigned int itheta, unsigned int iphi);

 private:
  using HistogramPtr = std::shared_ptr<const rootio::Hist2D>;

  struct CacheEntry {
    HistogramPtr fHistogram;
    std::size_t fBytes;
    std::list<unsigned int>::iterator fUse;
  };

  void WarnOfMissingMaps() const;
  void SetProfile(double theta, double phi, double energy);
  void LoadHistograms(double theta, double phi);
  /// The decoded histogram `id` (its name's number), or null when the file
  /// has no such key.
  HistogramPtr GetHistogram(unsigned int id);
  void TrimCache();

  std::unique_ptr<rootio::File> fDensity;
  std::vector<double> fThetaRange;
  double fTheta = 0;
  double fPhi = 0;
  double fEnergy = 0;
  double fBPsi = 0;
  double fExponent = 1;
  double fNMuonScale = 1;
  double fNMuonScaleEnergy = 1;
  unsigned int fIndexThetaLow = 0;
  unsigned int fIndexThetaUp = 0;
  unsigned int fIndexPhiLow = 0;
  unsigned int fIndexPhiUp = 0;
  HistogramPtr fHistDen1;
  HistogramPtr fHistDen2;
  HistogramPtr fHistDen3;
  HistogramPtr fHistDen4;
  // A profile whose maps failed to load is not valid: the next query loads again.
  bool fProfileValid = false;

  std::unordered_map<unsigned int, CacheEntry> fCache;
  std::list<unsigned int> fUse;  // most recently used first
  std::size_t fCacheBytes = 0;
  std::size_t fCacheCapacity = kDefaultCacheBytes;

  friend class OndrelMuonProfileTestAccess;
};

}  // namespace OndrelMuonProfileNS

#endif
