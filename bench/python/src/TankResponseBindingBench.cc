// orvane.TankResponse.pdf over 10^6 points (numpy arrays in, a new array
// out) beside a plain C++ loop making the same PDF calls on a model built
// from the same configuration into a ready vector, in one process: the
// interpreter is embedded. The ratio of the two times per point is what
// the Python layer costs (conversion, broadcasting, the strided walk, the
// muon-count checks, the result array). Simple, tabular and interpolated
// models; the interpolated model's data are generated into a temporary
// folder by `orvane make-example ondrel-inter` first.

#include <tls/TankResponseFactory.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPoints = 1000000;
constexpr double kRadius = 600;  // m, inside every model's grid

// The same points for both sides: signals 0 to 10 VEM, zeniths 60° to 88°,
// 1 to 8 muons, in a fixed pseudo-random order.
struct Points {
  std::vector<double> fSignal, fTheta, fMuons;
  Points()
  {
    unsigned long state = 12345;
    const auto next = [&state] {
      state = state * 6364136223846793005UL + 1442695040888963407UL;
      return double(state >> 11) / double(1UL << 53);
    };
    for (std::size_t i = 0; i < kPoints; ++i) {
      fSignal.push_back(10 * next());
      fTheta.push_back((60 + 28 * next()) * utl::degree);
      fMuons.push_back(double(1 + i % 8));
    }
  }
};

const Points&
ThePoints()
{
  static const Points points;
  return points;
}

struct Model {
  std::string fLabel;
  std::string fConfig;
  std::unique_ptr<tls::VTankResponse> fPlain;
  py::object fPdf;  // the bound pdf of an orvane.TankResponse of the same file
};

std::vector<Model>&
Models()
{
  static std::vector<Model> models;
  return models;
}

void
Plain(benchmark::State& state, const Model* model)
{
  const Points& p = ThePoints();
  std::vector<double> out(kPoints);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i)
      out[i] = model->fPlain->PDF(p.fSignal[i], p.fTheta[i], kRadius, static_cast<unsigned long>(p.fMuons[i]));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints));
}

void
Vectorised(benchmark::State& state, const Model* model)
{
  const Points& p = ThePoints();
  const py::array_t<double> signal(kPoints, p.fSignal.data());
  const py::array_t<double> theta(kPoints, p.fTheta.data());
  const py::array_t<double> muons(kPoints, p.fMuons.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(model->fPdf(signal, theta, kRadius, muons).ptr());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints));
}

// Both sides must compute the same numbers, or the comparison means nothing.
void
CheckAgreement(const Model& model)
{
  const Points& p = ThePoints();
  const py::array_t<double> result =
      model.fPdf(py::array_t<double>(kPoints, p.fSignal.data()), py::array_t<double>(kPoints, p.fTheta.data()), kRadius,
                 py::array_t<double>(kPoints, p.fMuons.data()));
  for (std::size_t i = 0; i < kPoints; i += 997) {
    const double plain = model.fPlain->PDF(p.fSignal[i], p.fTheta[i], kRadius, static_cast<unsigned long>(p.fMuons[i]));
    if (!(result.at(i) == plain))
      throw std::runtime_error(model.fLabel + ": the package and the plain loop differ at point " + std::to_string(i));
  }
}

// The interpolated model's data, made with the project's generator.
std::string
GenerateOndrelInterData()
{
  std::string folder = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (!mkdtemp(folder.data()))
    throw std::runtime_error("cannot make a temporary folder");
  const std::string command = std::string(ORVANE_EXE) + " make-example ondrel-inter -o " + folder + " >/dev/null";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("failed: " + command);
  fs::copy_file(fs::path(ORVANE_EXAMPLES) / "OndrelInterTankResponse" / "OndrelInterTankResponse.xml",
                fs::path(folder) / "OndrelInterTankResponse.xml");
  return folder;
}

// The medians of repeated runs: the machine is shared, and a median of
// interleaved repetitions resists a neighbour's burst better than one run.
}  // namespace

int
main(int argc, char** argv)
{
  // Five repetitions, interleaved at random, unless the command line says otherwise.
  std::vector<char*> arguments{argv[0]};
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  arguments.push_back(repetitions.data());
  arguments.push_back(interleaving.data());
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  py::scoped_interpreter interpreter;
  py::module_::import("sys").attr("path").attr("insert")(0, ORVANE_PYTHON_PATH);
  const py::module_ orvane = py::module_::import("orvane");

  const std::string ondrelData = GenerateOndrelInterData();
  const std::string examples = ORVANE_EXAMPLES;
  const std::pair<std::string, std::string> configs[] = {{"Simple", examples + "/SimpleTankResponse.xml"},
                                                         {"Tabular", examples + "/TabularTankResponse.xml"},
                                                         {"OndrelInter", ondrelData + "/OndrelInterTankResponse.xml"}};
  for (const auto& [label, config] : configs) {
    Model model{label, config, tls::TankResponseFactory::Create(utl::Reader(config).GetTopBranch()),
                orvane.attr("TankResponse")(config).attr("pdf")};
    CheckAgreement(model);
    Models().push_back(std::move(model));
  }
  fs::remove_all(ondrelData);

  std::vector<bench::RatioReporter::Comparison> comparisons;
  for (const Model& model : Models()) {
    benchmark::RegisterBenchmark(("Plain/" + model.fLabel).c_str(), Plain, &model)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Vectorised/" + model.fLabel).c_str(), Vectorised, &model)
        ->Unit(benchmark::kMillisecond);
    comparisons.push_back({model.fLabel, "Vectorised/" + model.fLabel, "Plain/" + model.fLabel});
  }
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\ntime per point of orvane.TankResponse.pdf over %zu points / that of the plain C++ loop "
      "(limit for the simple model: 1.3)\n",
      kPoints);
  // Medians of the repetitions where there are repetitions.
  reporter.Compare(comparisons, [&](const std::string& label, const auto& ours, const auto& plain) {
    std::printf("  %-12s %.3f\n", label.c_str(), ours.GetAdjustedRealTime() / plain.GetAdjustedRealTime());
  });
  benchmark::Shutdown();
  Models().clear();  // the Python objects go before the interpreter
  return 0;
}
