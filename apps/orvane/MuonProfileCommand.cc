// orvane muon-profile: the muon number, muon zenith and muon energy that a
// muon profile model gives at one station, or the muon number on a square
// grid of stations around the core.

#include "CommandSupport.h"
#include "Commands.h"

#include <tls/MuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Large enough for any map worth printing, small enough to stay quick.
constexpr std::size_t kMaxMapStations = 250000;

struct MuonProfileOptions {
  std::string fConfig;
  std::string fModel;
  double fThetaDegrees = 0;
  double fPhiDegrees = 0;
  double fEnergy = 0;
  std::optional<double> fX;
  std::optional<double> fY;
  bool fMap = false;
  std::string fGrid = "-3000:3000:500";
  bool fJson = false;
};

std::string
Short(const double value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.4g", value);
  return buffer;
}

void
PrintStation(tls::MuonProfile& profile, const std::string& modelName, const MuonProfileOptions& options)
{
  const double theta = options.fThetaDegrees * utl::degree;
  const double phi = options.fPhiDegrees * utl::degree;
  const double x = *options.fX;
  const double y = *options.fY;
  const double muons = profile.NMuon(x, y, theta, phi, options.fEnergy);
  const double muonTheta = profile.ThetaMuon(x, y, theta, phi, options.fEnergy);
  const double muonEnergy = profile.EnergyMuon(x, y, theta, phi, options.fEnergy);
  const double rPerp = tls::rPerpendicular(x, y, theta, phi);
  const double psi = tls::PsiPerpendicular(x, y, theta, phi);
  const double thetaMin = profile.GetThetaMin() / utl::degree;
  const double thetaMax = profile.GetThetaMax() / utl::degree;

  if (options.fJson) {
    const nlohmann::json output = {{"model", modelName},
                                   {"theta_deg", options.fThetaDegrees},
                                   {"phi_deg", options.fPhiDegrees},
                                   {"energy_eV", options.fEnergy},
                                   {"x_m", x},
                                   {"y_m", y},
                                   {"r_perp_m", rPerp},
                                   {"psi_perp_deg", psi / utl::degree},
                                   {"theta_range_deg", {thetaMin, thetaMax}},
                                   {"NMuon", muons},
                                   {"ThetaMuon_rad", muonTheta},
                                   {"EnergyMuon_eV", muonEnergy}};
    std::cout << output.dump(2) << '\n';
    return;
  }

  // Compared in radians, as the model clamps: a range edge need not convert
  // back to the degrees it was given in.
  const bool clamped = theta < profile.GetThetaMin() || theta > profile.GetThetaMax();
  std::cout << "model        " << modelName << '\n'
            << "shower       theta " << FormatNumber(options.fThetaDegrees) << " deg, phi "
            << FormatNumber(options.fPhiDegrees) << " deg, energy " << FormatNumber(options.fEnergy) << " eV\n"
            << "zenith range " << Short(thetaMin) << " to " << Short(thetaMax) << " deg"
            << (clamped ? " (the model clamps the shower zenith into it)" : "") << '\n'
            << "station      x " << FormatNumber(x) << " m, y " << FormatNumber(y) << " m; shower plane r "
            << Short(rPerp) << " m, psi " << Short(psi / utl::degree) << " deg\n"
            << "NMuon        " << FormatNumber(muons) << " muons in the tank\n"
            << "ThetaMuon    " << FormatNumber(muonTheta) << " rad (" << Short(muonTheta / utl::degree) << " deg)\n"
            << "EnergyMuon   " << FormatNumber(muonEnergy) << " eV (" << Short(muonEnergy / utl::GeV) << " GeV)\n";
}

void
PrintMap(tls::MuonProfile& profile, const std::string& modelName, const MuonProfileOptions& options)
{
  const std::vector<double> axis = ParseRange(options.fGrid, "--grid");
  if (axis.size() * axis.size() > kMaxMapStations)
    throw UsageError("--grid: \"" + options.fGrid + "\" gives " + std::to_string(axis.size() * axis.size()) +
                     " stations, more than " + std::to_string(kMaxMapStations));
  const double theta = options.fThetaDegrees * utl::degree;
  const double phi = options.fPhiDegrees * utl::degree;

  // Rows from north to south, so that the text reads like a map.
  std::vector<std::vector<double>> rows;
  for (auto y = axis.rbegin(); y != axis.rend(); ++y) {
    std::vector<double> row;
    for (const double x : axis)
      row.push_back(profile.NMuon(x, *y, theta, phi, options.fEnergy));
    rows.push_back(row);
  }

  if (options.fJson) {
    const nlohmann::json output = {{"model", modelName},
                                   {"theta_deg", options.fThetaDegrees},
                                   {"phi_deg", options.fPhiDegrees},
                                   {"energy_eV", options.fEnergy},
                                   {"x_m", axis},
                                   {"y_m", std::vector<double>(axis.rbegin(), axis.rend())},
                                   {"NMuon", rows}};
    std::cout << output.dump(2) << '\n';
    return;
  }

  std::cout << "model " << modelName << ", shower theta " << FormatNumber(options.fThetaDegrees) << " deg, phi "
            << FormatNumber(options.fPhiDegrees) << " deg, energy " << FormatNumber(options.fEnergy) << " eV\n"
            << "NMuon (muons in the tank) at ground positions x (columns, east) and y (rows, north) [m]\n"
            << std::setw(10) << "y \\ x";
  for (const double x : axis)
    std::cout << std::setw(11) << Short(x);
  std::cout << '\n';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::cout << std::setw(10) << Short(axis[axis.size() - 1 - i]);
    for (const double muons : rows[i])
      std::cout << std::setw(11) << Short(muons);
    std::cout << '\n';
  }
}

void
Run(const MuonProfileOptions& options)
{
  if (!std::isfinite(options.fThetaDegrees) || !std::isfinite(options.fPhiDegrees))
    throw UsageError("muon-profile: --theta and --phi must be finite");
  if (!(options.fEnergy > 0) || !std::isfinite(options.fEnergy))
    throw UsageError("muon-profile: --energy must be a positive number of eV");
  if (!options.fMap && (!options.fX || !options.fY))
    throw UsageError("muon-profile: give the station with --x and --y, or --map");
  if ((options.fX && !std::isfinite(*options.fX)) || (options.fY && !std::isfinite(*options.fY)))
    throw UsageError("muon-profile: --x and --y must be finite");

  const utl::Branch element = FindModelElement(options.fConfig, options.fModel);
  tls::MuonProfile profile(element);
  if (options.fMap)
    PrintMap(profile, element.GetName(), options);
  else
    PrintStation(profile, element.GetName(), options);
}

}  // namespace

void
AddMuonProfileCommand(CLI::App& application)
{
  auto options = std::make_shared<MuonProfileOptions>();
  CLI::App* const command = application.add_subcommand(
      "muon-profile",
      "Muon number in the tank, muon zenith and muon energy of a muon profile model at a station, or the muon "
      "number on a grid of stations");
  command->add_option("--config", options->fConfig, "XML configuration file holding the model element")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--model", options->fModel,
                      "Element name of the model in the file (default: the top element), e.g. ParametricMuonProfile");
  command->add_option("--theta", options->fThetaDegrees, "Shower zenith angle [deg]")->required();
  command->add_option("--phi", options->fPhiDegrees, "Shower azimuth [deg], from east towards north")->required();
  command->add_option("--energy", options->fEnergy, "Shower energy [eV]")->required();
  auto* const x = command->add_option("--x", options->fX, "Station position east of the core [m]");
  auto* const y = command->add_option("--y", options->fY, "Station position north of the core [m]");
  auto* const map = command->add_flag("--map", options->fMap, "Print the muon number on a square grid of stations");
  map->excludes(x)->excludes(y);
  command->add_option("--grid", options->fGrid, "Grid positions FROM:TO:STEP [m], the same for x and y (with --map)")
      ->capture_default_str();
  command->add_flag("--json", options->fJson, "Print JSON instead of text");
  command->callback([options] { Run(*options); });
}

}  // namespace orvane
