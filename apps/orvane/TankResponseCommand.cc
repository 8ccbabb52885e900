// orvane tank-response: PDF, CDF, mean and spread of any tank response
// model for a fixed muon number, or folded over a Poisson muon number.

#include "CommandSupport.h"
#include "Commands.h"

#include <tls/TankResponseFactory.h>
#include <utl/Units.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>

namespace orvane {

namespace {

struct TankResponseOptions {
  std::string fConfig;
  std::string fModel;
  double fThetaDegrees = 0;
  double fRadius = 0;
  std::optional<unsigned long> fMuons;
  std::optional<double> fMeanMuons;
  std::vector<double> fSignals;
  std::string fTable;
  bool fJson = false;
};

struct Point {
  double fSignal;
  double fPDF;
  double fCDF;
  double fCDFAbove;  // folded only: summed directly, not 1 − CDF
};

void
Run(const TankResponseOptions& options)
{
  if (!options.fMuons && !options.fMeanMuons)
    throw UsageError("tank-response: give --muons N or --mean-muons MU");
  if (options.fMeanMuons && !(*options.fMeanMuons >= 0 && std::isfinite(*options.fMeanMuons)))
    throw UsageError("tank-response: --mean-muons must be a finite number ≥ 0");
  if (!std::isfinite(options.fThetaDegrees) || !std::isfinite(options.fRadius))
    throw UsageError("tank-response: --theta and --r must be finite");

  const utl::Branch element = FindModelElement(options.fConfig, options.fModel);
  const tls::VTankResponse* model = nullptr;
  const auto build = [&] { model = &tls::TankResponseFactory::GetInstance().GetTankResponse(element); };
  if (options.fJson)
    WithStandardOutputOnStandardError(build);
  else
    build();
  const double theta = options.fThetaDegrees * utl::degree;
  const double r = options.fRadius;

  std::vector<double> signals = options.fSignals;
  if (!options.fTable.empty()) {
    const std::vector<double> table = ParseRange(options.fTable, "--table");
    signals.insert(signals.end(), table.begin(), table.end());
  }

  double mean = 0, stDev = 0;
  std::vector<Point> points;
  if (options.fMuons) {
    const unsigned long n = *options.fMuons;
    mean = model->Mean(theta, r, n);
    stDev = model->StDev(theta, r, n);
    for (const double s : signals)
      points.push_back({s, model->PDF(s, theta, r, n), model->CDF(s, theta, r, n), NAN});
  } else {
    const double mu = *options.fMeanMuons;
    model->PoissonConvolvedMeanAndStDev(mean, stDev, theta, r, mu);
    for (const double s : signals)
      points.push_back({s, model->PoissonConvolvedPDF(s, theta, r, mu),
                        model->PoissonConvolvedCDF(s, theta, r, mu, false),
                        model->PoissonConvolvedCDF(s, theta, r, mu, true)});
  }

  const bool folded = !options.fMuons;
  if (options.fJson) {
    nlohmann::json output = {
        {"model", element.GetName()},
        {"theta_deg", options.fThetaDegrees},
        {"r_m", r},
        {"mean", mean},
        {"stdev", stDev},
        {"theta_range_deg", {model->GetThetaMin() / utl::degree, model->GetThetaMax() / utl::degree}},
        {"r_range_m", {model->GetRadiusMin(), model->GetRadiusMax()}}};
    if (folded)
      output["mean_muons"] = *options.fMeanMuons;
    else
      output["muons"] = *options.fMuons;
    nlohmann::json rows = nlohmann::json::array();
    for (const Point& point : points) {
      nlohmann::json row = {{"signal", point.fSignal}, {"pdf", point.fPDF}, {"cdf", point.fCDF}};
      if (folded)
        row["cdf_above"] = point.fCDFAbove;
      rows.push_back(row);
    }
    output["points"] = rows;
    std::cout << output.dump(2) << '\n';
    return;
  }

  std::cout << "model       " << element.GetName() << '\n'
            << "theta       " << FormatNumber(options.fThetaDegrees) << " deg\n"
            << "r           " << FormatNumber(r) << " m\n";
  if (folded)
    std::cout << "mean muons  " << FormatNumber(*options.fMeanMuons) << " (Poisson)\n";
  else
    std::cout << "muons       " << *options.fMuons << '\n';
  std::cout << "mean        " << FormatNumber(mean) << " VEM\n"
            << "stdev       " << FormatNumber(stDev) << " VEM\n";
  if (points.empty())
    return;
  std::cout << '\n'
            << std::left << std::setw(14) << "signal[VEM]" << std::setw(26) << "pdf[1/VEM]" << std::setw(26)
            << "cdf(below)" << (folded ? "cdf(above)" : "") << '\n';
  for (const Point& point : points) {
    std::cout << std::setw(14) << FormatNumber(point.fSignal) << std::setw(26) << FormatNumber(point.fPDF)
              << std::setw(26) << FormatNumber(point.fCDF);
    if (folded)
      std::cout << FormatNumber(point.fCDFAbove);
    std::cout << '\n';
  }
}

}  // namespace

void
AddTankResponseCommand(CLI::App& application)
{
  auto options = std::make_shared<TankResponseOptions>();
  CLI::App* const command = application.add_subcommand(
      "tank-response",
      "Signal PDF, CDF, mean and spread of a tank response model for n muons, or folded over a "
      "Poisson-distributed muon number");
  command->add_option("--config", options->fConfig, "XML configuration file holding the model element")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--model", options->fModel,
                      "Element name of the model in the file (default: the top element), e.g. SimpleTankResponse");
  command->add_option("--theta", options->fThetaDegrees, "Shower zenith angle [deg]")->required();
  command->add_option("--r", options->fRadius, "Distance of the tank from the shower axis [m]")->required();
  auto* const muons = command->add_option("--muons", options->fMuons, "Exact number of muons crossing the tank")
                          ->check(Count(0, 1000000000));
  auto* const meanMuons =
      command->add_option("--mean-muons", options->fMeanMuons, "Mean of a Poisson-distributed muon number");
  muons->excludes(meanMuons);
  command->add_option("--signal", options->fSignals, "Signal values [VEM] to evaluate PDF and CDF at");
  command->add_option("--table", options->fTable, "Signal grid FROM:TO:STEP [VEM]");
  command->add_flag("--json", options->fJson, "Print JSON instead of text");
  command->callback([options] { Run(*options); });
}

}  // namespace orvane
