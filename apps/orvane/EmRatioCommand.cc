// orvane em-ratio: the EM-to-muon signal ratio of one station, or along the
// line from the core through it, for an EM component model configuration.
//
//   orvane em-ratio --config FILE [--model ELEMENT] --theta DEG --phi DEG --x M --y M
//                   [--grid RMIN RMAX N] [--json]
//
// The model element is the one named by --model (the top element or any
// element below it, first in document order); without --model, the first
// element named after one of the EM models. --grid evaluates N stations
// whose shower-plane distances run from RMIN to RMAX [m] in equal
// logarithmic steps, in the direction of (x, y) from the core, so that the
// shower-plane azimuth stays that of the given station. JSON has no
// infinities: a non-finite ratio (a station at the core) is written as null.

#include "CommandSupport.h"
#include "Commands.h"

#include <InclinedShowers/EMComponent/ZenithClamp.h>
#include <tls/EMComponent.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Branch.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

const char* const kModelNames[] = {"SimpleEMComponent", "EMComponentZor", "ZeroEMComponent"};

struct EmRatioOptions {
  std::string fConfig;
  std::string fModel;
  double fTheta = 0;  // deg
  double fPhi = 0;    // deg
  double fX = 0;      // m
  double fY = 0;      // m
  std::vector<double> fGrid;
  bool fJson = false;
};

bool
IsModelName(const std::string& name)
{
  for (const char* model : kModelNames)
    if (name == model)
      return true;
  return false;
}

// Depth-first, document order, the element itself first.
utl::Branch
FindElement(const utl::Branch& branch, const std::string& wanted)
{
  if (wanted.empty() ? IsModelName(branch.GetName()) : branch.GetName() == wanted)
    return branch;
  for (utl::Branch child = branch.GetFirstChild(); child; child = child.GetNextSibling())
    if (const utl::Branch found = FindElement(child, wanted))
      return found;
  return utl::Branch();
}

utl::Branch
ModelElement(const EmRatioOptions& options)
{
  const utl::Branch top = utl::Reader(options.fConfig, utl::Reader::eNONE).GetTopBranch();
  const utl::Branch element = FindElement(top, options.fModel);
  if (!element) {
    if (!options.fModel.empty())
      throw UsageError(options.fConfig + ": no element named \"" + options.fModel + "\"");
    throw UsageError(options.fConfig +
                     ": no EM component element (SimpleEMComponent, EMComponentZor or ZeroEMComponent); "
                     "name the model element with --model");
  }
  return element;
}

void
RequireFinite(const double value, const std::string& option)
{
  if (!std::isfinite(value))
    throw UsageError(option + " must be a finite number");
}

struct Point {
  double fX;      // m
  double fY;      // m
  double fRPerp;  // m
  double fRatio;
  double fFraction;
};

Point
Evaluate(const tls::EMComponent& model, const double x, const double y, const double theta, const double phi,
         const double usedTheta)
{
  return {x, y, tls::rPerpendicular(x, y, usedTheta, phi), model.SignalRatio(x, y, 0, theta, phi),
          model.TotalSignalFraction(x, y, 0, theta, phi)};
}

// Stations along the ray from the core through (x, y): the projection is
// linear, so scaling the ground position scales the shower-plane distance
// and keeps the shower-plane azimuth.
std::vector<Point>
EvaluateGrid(const tls::EMComponent& model, const EmRatioOptions& options, const double theta, const double phi,
             const double usedTheta)
{
  const double rMin = options.fGrid[0];
  const double rMax = options.fGrid[1];
  const double count = options.fGrid[2];
  if (!(rMin > 0) || !std::isfinite(rMax) || !(rMax >= rMin))
    throw UsageError("--grid needs 0 < RMIN <= RMAX (shower-plane distances in m)");
  if (!(count >= 1) || count > 1e6 || count != std::floor(count))
    throw UsageError("--grid needs a whole number of points N from 1 to 1000000");
  const double rStation = tls::rPerpendicular(options.fX, options.fY, usedTheta, phi);
  if (!(rStation > 0))
    throw UsageError("--grid runs along the direction of the station from the core; (x, y) must not be the core");

  const auto n = static_cast<std::size_t>(count);
  std::vector<Point> points;
  points.reserve(n);
  const double logStep = n > 1 ? std::log(rMax / rMin) / double(n - 1) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = i + 1 == n && n > 1 ? rMax : rMin * std::exp(logStep * double(i));
    const double scale = r / rStation;
    points.push_back(Evaluate(model, scale * options.fX, scale * options.fY, theta, phi, usedTheta));
  }
  return points;
}

nlohmann::json
PointJson(const Point& p)
{
  return {{"x_m", p.fX}, {"y_m", p.fY}, {"r_perp_m", p.fRPerp}, {"ratio", p.fRatio}, {"em_fraction", p.fFraction}};
}

void
RunEmRatio(const EmRatioOptions& options)
{
  RequireFinite(options.fTheta, "--theta");
  RequireFinite(options.fPhi, "--phi");
  RequireFinite(options.fX, "--x");
  RequireFinite(options.fY, "--y");

  const utl::Branch element = ModelElement(options);
  const tls::EMComponent model(element);
  const double theta = options.fTheta * utl::degree;
  const double phi = options.fPhi * utl::degree;
  const double usedTheta = tls::ClampZenith(theta, model.GetThetaMin(), model.GetThetaMax());
  const double psi = tls::PsiPerpendicular(options.fX, options.fY, usedTheta, phi);

  nlohmann::json out = {{"config", options.fConfig},
                        {"model", element.GetName()},
                        {"element", element.GetPath()},
                        {"theta_deg", options.fTheta},
                        {"theta_used_deg", usedTheta / utl::degree},
                        {"theta_min_deg", model.GetThetaMin() / utl::degree},
                        {"theta_max_deg", model.GetThetaMax() / utl::degree},
                        {"phi_deg", options.fPhi},
                        {"psi_deg", psi / utl::degree}};

  std::ostringstream text;
  text << std::setprecision(10);
  text << "model        " << element.GetName() << " (" << element.GetPath() << " in " << options.fConfig << ")\n"
       << "zenith       " << options.fTheta << " deg, evaluated at " << usedTheta / utl::degree << " deg (range "
       << model.GetThetaMin() / utl::degree << " to " << model.GetThetaMax() / utl::degree << " deg)\n"
       << "azimuth      " << options.fPhi << " deg\n";

  if (options.fGrid.empty()) {
    const Point p = Evaluate(model, options.fX, options.fY, theta, phi, usedTheta);
    out.update(PointJson(p));
    text << "station      x = " << p.fX << " m, y = " << p.fY << " m\n"
         << "shower plane r = " << p.fRPerp << " m, psi = " << psi / utl::degree << " deg\n"
         << "S_em/S_mu    " << p.fRatio << "\n"
         << "EM share     " << p.fFraction << "  (S_em / (S_em + S_mu))\n";
  } else {
    const std::vector<Point> points = EvaluateGrid(model, options, theta, phi, usedTheta);
    nlohmann::json list = nlohmann::json::array();
    text << "direction    of the station (" << options.fX << ", " << options.fY << ") m, psi = " << psi / utl::degree
         << " deg\n"
         << std::setw(14) << "r_perp[m]" << std::setw(16) << "x[m]" << std::setw(16) << "y[m]" << std::setw(18)
         << "S_em/S_mu" << std::setw(18) << "EM share"
         << "\n";
    for (const Point& p : points) {
      list.push_back(PointJson(p));
      text << std::setw(14) << p.fRPerp << std::setw(16) << p.fX << std::setw(16) << p.fY << std::setw(18) << p.fRatio
           << std::setw(18) << p.fFraction << "\n";
    }
    out["points"] = list;
  }

  if (options.fJson)
    std::cout << out.dump(2) << std::endl;
  else
    std::cout << text.str() << std::flush;
}

}  // namespace

void
AddEmRatioCommand(CLI::App& application)
{
  auto options = std::make_shared<EmRatioOptions>();
  CLI::App* command = application.add_subcommand(
      "em-ratio", "EM-to-muon signal ratio S_em/S_mu of a station for an EM component model configuration");
  command->add_option("--config", options->fConfig, "XML configuration holding the model element")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--model", options->fModel,
                      "name of the model element (default: the first SimpleEMComponent, EMComponentZor or "
                      "ZeroEMComponent element)");
  command->add_option("--theta", options->fTheta, "shower zenith [deg]")->required();
  command->add_option("--phi", options->fPhi, "shower azimuth [deg], from east towards north")->required();
  command->add_option("--x", options->fX, "station east of the core [m]")->required();
  command->add_option("--y", options->fY, "station north of the core [m]")->required();
  command
      ->add_option("--grid", options->fGrid,
                   "RMIN RMAX N: N stations from RMIN to RMAX [m] shower-plane distance, log-spaced, in the "
                   "direction of (x, y)")
      ->expected(3);
  command->add_flag("--json", options->fJson, "print JSON instead of text");
  command->callback([options] { RunEmRatio(*options); });
}

}  // namespace orvane
