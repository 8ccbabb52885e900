// Closure of the muon-scale fit in C++: simulates inclined events at one
// zenith and muon scale with the configured models, fits each, and prints
// the bias, pulls and resolution. The study the Python command
// `python3 -m orvane.reco closure` runs, without Python, for checking the
// library on its own.

#include <InclinedShowers/Reconstruction/ClosureSummary.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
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

// Simulates a set of inclined showers at one direction and muon scale, fits the scale of the
// simulated events, and prints how the fits compare with the input. The tank response, muon
// profile and optional EM model are built once from their configurations and passed to both the
// simulation and the fits, so the closure tests the fit against the models that made the data. The
// event list and the fit list then go together into the summary, which is printed as text or as
// one JSON object.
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
  app.add_flag("--json", json, "print the summary and the ratios and pulls as one JSON object");
  // The macro returns from main itself on a parse error or on --help, so no model is built in
  // those cases.
  CLI11_PARSE(app, argc, argv);

  try {
    // A reference suffices because the factory keeps the model until process exit, whereas the
    // profile and EM model below belong to this block.
    const tls::VTankResponse& tank =
        tls::TankResponseFactory::GetInstance().GetTankResponse(utl::Reader(tankConfig).GetTopBranch());
    tls::MuonProfile profile(utl::Reader(profileConfig).GetTopBranch());
    // Stays null without --em; the simulator and the fits then both receive a null pointer, which
    // stands for no EM signal.
    std::unique_ptr<tls::EMComponent> em;
    if (!emConfig.empty())
      em = std::make_unique<tls::EMComponent>(utl::Reader(emConfig).GetTopBranch());

    const auto start = std::chrono::steady_clock::now();
    tls::InclinedShowerSimulator simulator(tank, profile, em.get());
    const std::vector<tls::InclinedEvent> simulated =
        simulator.Simulate(thetaDeg * utl::degree, phiDeg * utl::degree, n19, threshold, events, seed);
    const auto simulatedAt = std::chrono::steady_clock::now();
    const std::vector<tls::MuonScaleFit> fits = tls::FitMuonScales(simulated, tank, profile, em.get(), threads);
    const auto fittedAt = std::chrono::steady_clock::now();

    std::size_t stations = 0, triggered = 0;
    for (const tls::InclinedEvent& e : simulated)
      for (const tls::InclinedStation& s : e.fStations) {
        ++stations;
        triggered += s.fTriggered;
      }
    // Keyed by status name, so the text output lists statuses in alphabetical order and leaves out
    // those that no fit returned.
    std::map<std::string, std::size_t> statuses;
    for (const tls::MuonScaleFit& f : fits)
      ++statuses[tls::StatusName(f.fStatus)];

    const tls::ClosureSummary summary = tls::ClosureSummary::Of(simulated, fits);
    // The JSON branch returns before the text report, so station counts, fit statuses and timings
    // do not appear in it.
    if (json) {
      std::vector<double> ratios, pulls;
      tls::ClosureSummary::Ratios(simulated, fits, ratios, pulls);
      nlohmann::json out;
      // Two numbers in braces make a JSON array, [value, error]; a NaN or infinite number is
      // written as null by dump.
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
      out["ratios"] = ratios;
      out["pulls"] = pulls;
      std::printf("%s\n", out.dump().c_str());
      return 0;
    }
    // The casts to double keep the fraction: 1234 stations in 100 events print as 12.3, not 12.
    std::printf("theta %g deg, phi %g deg, N19 %g: %zu events, %.1f stations (%.1f triggered) per event\n", thetaDeg,
                phiDeg, n19, summary.fEvents, double(stations) / events, double(triggered) / events);
    for (const auto& [status, count] : statuses)
      std::printf("  %-16s %zu\n", status.c_str(), count);
    std::printf("  bias       %+.4f +- %.4f\n", summary.fBias.fValue, summary.fBias.fError);
    std::printf("  pull mean  %+.4f +- %.4f\n", summary.fPullMean.fValue, summary.fPullMean.fError);
    std::printf("  pull width  %.4f +- %.4f\n", summary.fPullWidth.fValue, summary.fPullWidth.fError);
    std::printf("  resolution  %.4f +- %.4f\n", summary.fResolution.fValue, summary.fResolution.fError);
    // Both are elapsed wall-clock times, so the fit time is not summed over threads; the
    // simulation time includes constructing the simulator.
    std::printf("  simulation %.2f s, fits %.2f s on %u threads\n",
                std::chrono::duration<double>(simulatedAt - start).count(),
                std::chrono::duration<double>(fittedAt - simulatedAt).count(), threads);
  } catch (const std::exception& e) {
    // Errors go to stderr, so a failure before printing leaves stdout empty for a program reading
    // the JSON.
    std::fprintf(stderr, "orvane-muon-scale-closure: %s\n", e.what());
    return 1;
  }
  return 0;
}
