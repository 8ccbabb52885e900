// Closure of the muon-scale fit in C++: simulates inclined events at one
// zenith and muon scale with the configured models, fits each (the core
// and N19 together, or N19 alone at the true core with --fix-core), and
// prints the bias, pulls, resolution and coverage of N19 and the core's
// bias, resolution and pulls. The study the Python command
// `python3 -m orvane.reco closure` runs, without Python, for checking the
// library on its own.

#include <InclinedShowers/Reconstruction/ClosureSummary.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
#include <InclinedShowers/Reconstruction/SelectorAdapters.h>
#include <tls/EMComponent.h>
#include <tls/MuonProfile.h>
#include <tls/TankResponseFactory.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

int
main(int argc, char** argv)
{
  CLI::App app("Closure of the muon-scale fit: simulate, fit, summarise");
  std::string tankConfig, profileConfig, emConfig;
  double thetaDeg = 70, phiDeg = 0, n19 = 1, threshold = 3;
  std::size_t events = 100;
  std::uint64_t seed = 0;
  unsigned threads = 4;
  bool json = false;
  bool fixCore = false;
  tls::SimulationOptions options;
  app.add_option("--tank-response", tankConfig, "tank response configuration")->required();
  app.add_option("--muon-profile", profileConfig, "muon profile configuration")->required();
  app.add_option("--em", emConfig, "EM component configuration (none: no EM signal)");
  app.add_option("--theta", thetaDeg, "zenith [deg]");
  app.add_option("--phi", phiDeg, "azimuth [deg]");
  app.add_option("--n19", n19, "simulated muon scale");
  app.add_option("--threshold", threshold, "trigger threshold [VEM]");
  app.add_option("--events", events, "events to simulate");
  app.add_option("--seed", seed, "seed of the random stream");
  app.add_option("--threads", threads, "threads of the fits");
  app.add_option("--saturation", options.fSaturation, "saturation level [VEM] (default: none)");
  app.add_option("--dead-fraction", options.fDeadFraction, "probability of a station to be dead");
  app.add_flag("--fix-core", fixCore, "fit N19 alone, the core held at the truth");
  app.add_flag("--json", json, "print the summary and the ratios and pulls as one JSON object");
  CLI11_PARSE(app, argc, argv);

  try {
    // The tabular model prints its construction progress on standard
    // output, which carries only the summary: it goes to standard error.
    std::fflush(stdout);
    const int savedStdout = dup(1);
    dup2(2, 1);
    const tls::VTankResponse& tank =
        tls::TankResponseFactory::GetInstance().GetTankResponse(utl::Reader(tankConfig).GetTopBranch());
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    tls::MuonProfile profileSelector(utl::Reader(profileConfig).GetTopBranch());
    tls::SelectedMuonProfile profile(profileSelector);
    std::unique_ptr<tls::EMComponent> emSelector;
    std::unique_ptr<tls::SelectedEMComponent> em;
    if (!emConfig.empty()) {
      emSelector = std::make_unique<tls::EMComponent>(utl::Reader(emConfig).GetTopBranch());
      em = std::make_unique<tls::SelectedEMComponent>(*emSelector);
    }

    const auto start = std::chrono::steady_clock::now();
    tls::InclinedShowerSimulator simulator(tank, profile, em.get(), options);
    const std::vector<tls::InclinedEvent> simulated =
        simulator.Simulate(thetaDeg * utl::degree, phiDeg * utl::degree, n19, threshold, events, seed);
    const auto simulatedAt = std::chrono::steady_clock::now();
    const std::vector<tls::MuonScaleFit> fits =
        fixCore ? tls::FitMuonScales(simulated, tank, profile, em.get(), threads)
                : tls::FitCoresAndMuonScales(simulated, tank, profile, em.get(), threads);
    const auto fittedAt = std::chrono::steady_clock::now();

    std::size_t stations = 0, triggered = 0, withSaturated = 0;
    for (const tls::InclinedEvent& e : simulated) {
      bool saturated = false;
      for (const tls::InclinedStation& s : e.fStations) {
        ++stations;
        triggered += s.fTriggered;
        saturated = saturated || s.fSaturated;
      }
      withSaturated += saturated;
    }
    std::map<std::string, std::size_t> statuses;
    for (const tls::MuonScaleFit& f : fits)
      ++statuses[tls::StatusName(f.fStatus)];

    const tls::ClosureSummary summary = tls::ClosureSummary::Of(simulated, fits);
    if (json) {
      std::vector<double> ratios, pulls;
      tls::ClosureSummary::Ratios(simulated, fits, ratios, pulls);
      nlohmann::json out;
      const auto estimate = [](const tls::ClosureSummary::Estimate& e) { return nlohmann::json{e.fValue, e.fError}; };
      out["theta_deg"] = thetaDeg;
      out["phi_deg"] = phiDeg;
      out["n19_true"] = n19;
      out["seed"] = seed;
      out["events"] = summary.fEvents;
      out["converged"] = summary.fConverged;
      out["bias"] = estimate(summary.fBias);
      out["pull_mean"] = estimate(summary.fPullMean);
      out["pull_width"] = estimate(summary.fPullWidth);
      out["resolution"] = estimate(summary.fResolution);
      out["coverage"] = estimate(summary.fCoverage);
      out["events_with_saturated"] = withSaturated;
      for (int k = 0; k < 2; ++k) {
        const std::string axis = k == 0 ? "x" : "y";
        out["core_bias_" + axis + "_m"] = estimate(summary.fCoreBias[k]);
        out["core_resolution_" + axis + "_m"] = estimate(summary.fCoreResolution[k]);
        out["core_pull_mean_" + axis] = estimate(summary.fCorePullMean[k]);
        out["core_pull_width_" + axis] = estimate(summary.fCorePullWidth[k]);
      }
      out["statuses"] = statuses;
      std::vector<double> residuals[2], corePulls[2];
      tls::ClosureSummary::CoreResiduals(simulated, fits, residuals, corePulls);
      out["core_residuals_x_m"] = residuals[0];
      out["core_residuals_y_m"] = residuals[1];
      out["core_pulls_x"] = corePulls[0];
      out["core_pulls_y"] = corePulls[1];
      out["saturation_vem"] = options.fSaturation;
      out["dead_fraction"] = options.fDeadFraction;
      out["fit"] = fixCore ? "fixed core" : "core and N19";
      out["ratios"] = ratios;
      out["pulls"] = pulls;
      std::printf("%s\n", out.dump().c_str());
      return 0;
    }
    std::printf("theta %g deg, phi %g deg, N19 %g: %zu events, %.1f stations (%.1f triggered) per event\n", thetaDeg,
                phiDeg, n19, summary.fEvents, double(stations) / events, double(triggered) / events);
    for (const auto& [status, count] : statuses)
      std::printf("  %-16s %zu\n", status.c_str(), count);
    std::printf("  bias       %+.4f +- %.4f\n", summary.fBias.fValue, summary.fBias.fError);
    std::printf("  pull mean  %+.4f +- %.4f\n", summary.fPullMean.fValue, summary.fPullMean.fError);
    std::printf("  pull width  %.4f +- %.4f\n", summary.fPullWidth.fValue, summary.fPullWidth.fError);
    std::printf("  resolution  %.4f +- %.4f\n", summary.fResolution.fValue, summary.fResolution.fError);
    std::printf("  coverage    %.4f +- %.4f\n", summary.fCoverage.fValue, summary.fCoverage.fError);
    std::printf("  events with a saturated station %zu\n", withSaturated);
    for (int k = 0; k < 2; ++k)
      std::printf("  core %c: bias %+.1f +- %.1f m, resolution %.1f m, pull mean %+.3f, pull width %.3f +- %.3f\n",
                  k == 0 ? 'x' : 'y', summary.fCoreBias[k].fValue, summary.fCoreBias[k].fError,
                  summary.fCoreResolution[k].fValue, summary.fCorePullMean[k].fValue, summary.fCorePullWidth[k].fValue,
                  summary.fCorePullWidth[k].fError);
    std::printf("  simulation %.2f s, fits %.2f s on %u threads\n",
                std::chrono::duration<double>(simulatedAt - start).count(),
                std::chrono::duration<double>(fittedAt - simulatedAt).count(), threads);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-muon-scale-closure: %s\n", e.what());
    return 1;
  }
  return 0;
}
