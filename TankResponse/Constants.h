#ifndef TANKRESPONSE_CONSTANTS_H
#define TANKRESPONSE_CONSTANTS_H

/// Particle names, data-directory names, the energy and zenith grids of the
/// tabulated tank simulator and the Michel spectrum of muon-decay electrons.
///
/// Zenith nodes are in degrees, energy nodes are log10(kinetic energy / GeV).
/// Every node is written as its decimal literal so that it is the double
/// nearest to that value: the table-file reader finds a record's slot by
/// comparing the keys it reads back ("%e", "%4.2lf") exactly.

#include <string_view>

namespace TabulatedTankSimulatorNS {

/// Particle codes (`itype`).
inline constexpr int kMuon = 0;
inline constexpr int kElectron = 1;
inline constexpr int kGamma = 2;

/// Particle names; also the directory and file names of the particle's files.
inline constexpr const char* muonName = "muon";
inline constexpr const char* electronName = "electron";
inline constexpr const char* gammaName = "gamma";
inline constexpr const char* unknownParticleName = "unknownParticle";

/// The code of a particle name (muonName, electronName, gammaName, exactly);
/// -1 for any other text.
constexpr int
ParticleCode(const std::string_view name)
{
  return name == muonName ? kMuon : name == electronName ? kElectron : name == gammaName ? kGamma : -1;
}

/// Folders under the data directory: Geant4 result files and table files.
inline constexpr const char* dirG4 = "g4files-2010";
inline constexpr const char* dirCDF = "cdffiles-2010";

/// Number of low points (counts 0 to 9) at the start of every finished CDF.
inline constexpr int kNLowPoints = 10;

inline constexpr int nTo_Muon = 19;
inline constexpr int nTo_Electron = 19;
inline constexpr int nTo_Gamma = 19;

inline constexpr double Theta_Muon[nTo_Muon] = {0,  12, 25, 36, 45, 53, 60, 63, 67, 70,
                                                72, 74, 76, 78, 80, 82, 84, 86, 88};
inline constexpr double Theta_Electron[nTo_Electron] = {0,  12, 25, 36, 45, 53, 60, 63, 67, 70,
                                                        72, 74, 76, 78, 80, 82, 84, 86, 88};
inline constexpr double Theta_Gamma[nTo_Gamma] = {0,  12, 25, 36, 45, 53, 60, 63, 67, 70,
                                                  72, 74, 76, 78, 80, 82, 84, 86, 88};

inline constexpr int nKE_Muon = 29;
inline constexpr double lKE_Muon[nKE_Muon] = {-2.00, -1.85, -1.70, -1.55, -1.40, -1.25, -1.10, -0.95, -0.80, -0.65,
                                              -0.50, -0.35, -0.20, -0.05, 0.10,  0.25,  0.40,  0.55,  0.70,  0.85,
                                              1.00,  1.30,  1.60,  1.90,  2.20,  2.50,  2.80,  3.10,  3.40};

inline constexpr int nKE_Electron = 31;
inline constexpr double lKE_Electron[nKE_Electron] = {-3.0, -2.9, -2.8, -2.7, -2.6, -2.5, -2.4, -2.3, -2.2, -2.1, -2.0,
                                                      -1.8, -1.6, -1.4, -1.2, -1.0, -0.8, -0.6, -0.4, -0.2, 0.0,  0.2,
                                                      0.4,  0.6,  0.8,  1.0,  1.2,  1.4,  1.6,  1.8,  2.0};

inline constexpr int nKE_Gamma = 31;
inline constexpr double lKE_Gamma[nKE_Gamma] = {-4.0, -3.8, -3.6, -3.4, -3.2, -3.0, -2.8, -2.6, -2.4, -2.2, -2.0,
                                                -1.8, -1.6, -1.4, -1.2, -1.0, -0.8, -0.6, -0.4, -0.2, 0.0,  0.2,
                                                0.4,  0.6,  0.8,  1.0,  1.2,  1.4,  1.6,  1.8,  2.0};

/// One particle's node grid and name.
struct NodeGrid {
  const char* fName;
  const double* fThetaDeg;  // zenith nodes [deg]
  int fNTheta;
  const double* fLke;  // log10(kinetic energy / GeV) nodes
  int fNLke;
};

/// The node grids by particle code (kMuon, kElectron, kGamma).
inline constexpr NodeGrid kNodeGrids[3] = {{muonName, Theta_Muon, nTo_Muon, lKE_Muon, nKE_Muon},
                                           {electronName, Theta_Electron, nTo_Electron, lKE_Electron, nKE_Electron},
                                           {gammaName, Theta_Gamma, nTo_Gamma, lKE_Gamma, nKE_Gamma}};

/// Michel spectrum: entry k >= 1 of Prob_Michel is the probability of the
/// energy interval MeV_Michel[k-1] to MeV_Michel[k] [MeV].
inline constexpr int nMichel = 20;
inline constexpr double MeV_Michel[nMichel] = {0,  3,  6,  9,  12, 15, 18, 21, 24, 27,
                                               30, 33, 36, 39, 42, 45, 48, 51, 54, 57};
inline constexpr double Prob_Michel[nMichel] = {0,      0.0005, 0.0028, 0.0064, 0.0133, 0.0192, 0.0287,
                                                0.0359, 0.0475, 0.0543, 0.0679, 0.0754, 0.0815, 0.0883,
                                                0.099,  0.1062, 0.109,  0.112,  0.0518, 0.0003};

/// Mean photoelectron number of a Michel electron (0.134 VEM).
inline constexpr double kMichelMeanPe = 22.0564;

/// The line printed before the process ends for a table set that cannot be
/// read or written.
inline constexpr const char* kSevereProblem =
    "Severe problem initializing TankResponse | Failed reading/writing CDF Files  ";

/// The random number that asks for the mean instead of a sample.
inline constexpr double kMeanRequest = -100;

/// The largest photoelectron number a caller counts as a whole number:
/// far above any tank's signal, and below 2^63, beyond which converting the
/// sample to a 64-bit integer is undefined. Larger (or NaN) samples come
/// only from tables extrapolated far outside their grid; callers refuse them.
inline constexpr double kMaxCountablePe = 1e15;

}  // namespace TabulatedTankSimulatorNS

#endif
