// SPDX-License-Identifier: BSD-3-Clause
// orvane tank-response: PDF, CDF, mean and spread of any tank response
// model for fixed muon numbers and folded over a Poisson muon number, as
// text, tsv or JSON, and as ROOT histograms.
//
//   orvane tank-response --config FILE [--model ELEMENT] --theta DEG --r M
//                        [--muons N...] [--mean-muons MU] [--signal S]... [--table GRID]
//                        [--root OUT.root] [--format text|tsv|json]
//
// Each muon number and the Poisson fold is one curve ("n3", "poisson");
// --root writes each curve on the --table grid as TH1D pdf_<curve>,
// cdf_<curve> (and cdf_above_poisson), one bin per grid point.

#include "Commands.h"
#include "Grid.h"
#include "Messages.h"
#include "ModelElement.h"
#include "OptionChecks.h"
#include "OutputFormat.h"
#include "RangeMessages.h"
#include "Table.h"
#include "UsageError.h"

#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <tls/ModelRegistry.h>
#include <tls/TankResponseFactory.h>
#include <utl/Units.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

namespace {

// CLI11 writes the parsed values into these fields through references taken in
// AddTankResponseCommand, and Run reads them once the subcommand's callback fires. Angles stay in
// degrees here and are multiplied by utl::degree where a model needs them.
struct TankResponseOptions {
  std::string fConfig;
  std::string fModel;
  double fThetaDegrees = 0;
  double fRadius = 0;
  // Signed on purpose: a negative number keeps its sign until Run rejects it, and is cast to
  // unsigned long in Evaluate after that check.
  std::vector<long long> fMuons;
  // Empty when --mean-muons is not given, which 0 could not express, since a mean of 0 is a valid
  // request.
  std::optional<double> fMeanMuons;
  std::vector<double> fSignals;
  std::string fTable;
  std::string fRoot;
  Format fFormat = Format::eText;
};

// One result set of Evaluate, read by both printers and by WriteRoot. The vectors run parallel to
// the list of signals: entry i of fPDF and fCDF belongs to signals[i]. fCDFAbove has that length
// for the Poisson curve and stays empty for a fixed muon number, so test fMuons before indexing
// it.
struct Curve {
  std::string fName;   // "n3", "poisson"
  std::string fLabel;  // "n=3", "Poisson" in text headers
  // No value marks the Poisson curve; the output functions branch on this and not on the name.
  std::optional<long long> fMuons;
  double fMeanMuons = 0;  // of the Poisson curve
  bool fTrigger = false;  // CDF columns are trigger probabilities
  double fMean = 0;
  double fStDev = 0;
  std::vector<double> fPDF;
  std::vector<double> fCDF;
  std::vector<double> fCDFAbove;  // Poisson only: summed directly, not 1 − CDF
};

// Warns on a zenith angle or distance outside the model's range, each tested on its own, and lets
// the evaluation go on. Values exactly on an edge count as inside.
void
WarnOutsideRange(const tls::VTankResponse& model, const tls::TankResponseDescriptor* descriptor,
                 const std::string& name, const double thetaDegrees, const double r)
{
  const double theta = thetaDegrees * utl::degree;
  // Two kinds of null matter below. Without a descriptor nothing is known of the model's
  // behaviour, so the warning is given without a description of it. With a descriptor, a null
  // fZenith or fDistance suppresses the warning for that quantity.
  const tls::OutsideRange* behaviour = descriptor ? &descriptor->fOutside : nullptr;
  // Compared in radians, as the models compare: a range edge need not
  // convert back to the degrees it was given in.
  if (theta < model.GetThetaMin() || theta > model.GetThetaMax()) {
    if (!behaviour || behaviour->fZenith)
      Warn(OutsideRangeMessage("zenith", FormatNumber(thetaDegrees), model.GetThetaMin() / utl::degree,
                               model.GetThetaMax() / utl::degree, "deg", name,
                               behaviour ? behaviour->fZenith : nullptr));
  }
  if (r < model.GetRadiusMin() || r > model.GetRadiusMax()) {
    if (!behaviour || behaviour->fDistance)
      Warn(OutsideRangeMessage("distance", FormatNumber(r), model.GetRadiusMin(), model.GetRadiusMax(), "m", name,
                               behaviour ? behaviour->fDistance : nullptr));
  }
}

// The registry's line of the model built from `name`.
const tls::TankResponseDescriptor*
Describe(const std::string& name)
{
  // The result points into the sequence that TankResponseModels() gives, so it is valid only as
  // long as that sequence lives.
  for (const tls::TankResponseDescriptor& model : tls::TankResponseModels())
    if (name == model.fName)
      return &model;
  // An unregistered name is no error: Run goes on with a null descriptor, and WarnOutsideRange
  // accepts one.
  return nullptr;
}

// `triggerMuons`: up to this many muons the model's CDF is its trigger
// probability, the same for every signal (0: never).
std::vector<Curve>
Evaluate(const tls::VTankResponse& model, const std::string& name, const unsigned long triggerMuons,
         const TankResponseOptions& options, const std::vector<double>& signals)
{
  const double theta = options.fThetaDegrees * utl::degree;
  const double r = options.fRadius;
  std::vector<Curve> curves;
  // Curves come in the order of --muons with the Poisson one last, and this order becomes the
  // order of columns, JSON entries and histograms.
  for (const long long n : options.fMuons) {
    Curve curve;
    curve.fName = "n" + std::to_string(n);
    curve.fLabel = "n=" + std::to_string(n);
    curve.fMuons = n;
    curve.fTrigger = static_cast<unsigned long>(n) <= triggerMuons;
    const auto muons = static_cast<unsigned long>(n);
    curve.fMean = model.Mean(theta, r, muons);
    curve.fStDev = model.StDev(theta, r, muons);
    // With no signals the loop does nothing and the curve carries just its mean and spread, which
    // the printers handle as a case of its own.
    for (const double s : signals) {
      curve.fPDF.push_back(model.PDF(s, theta, r, muons));
      curve.fCDF.push_back(model.CDF(s, theta, r, muons));
    }
    curves.push_back(curve);
  }
  if (options.fMeanMuons) {
    Curve curve;
    curve.fName = "poisson";
    curve.fLabel = "Poisson";
    curve.fMeanMuons = *options.fMeanMuons;
    curve.fTrigger = triggerMuons > 0;
    // The first two arguments are outputs: the call fills the mean and the spread of the fold
    // together.
    model.PoissonConvolvedMeanAndStDev(curve.fMean, curve.fStDev, theta, r, curve.fMeanMuons);
    for (const double s : signals) {
      curve.fPDF.push_back(model.PoissonConvolvedPDF(s, theta, r, curve.fMeanMuons));
      curve.fCDF.push_back(model.PoissonConvolvedCDF(s, theta, r, curve.fMeanMuons, false));
      // The upper tail is asked for separately because 1 − CDF loses it in rounding: with a tail
      // of 1e-20 the CDF is stored as 1 and the difference would be 0.
      curve.fCDFAbove.push_back(model.PoissonConvolvedCDF(s, theta, r, curve.fMeanMuons, true));
    }
    curves.push_back(curve);
  }
  // Written as a negated comparison so that NaN is caught as well as a negative spread, since NaN
  // >= 0 is false. The curve is kept and printed all the same.
  for (const Curve& curve : curves)
    if (!(curve.fStDev >= 0))
      Warn(name + " gives a spread of " + FormatNumber(curve.fStDev) + " VEM for " + curve.fLabel +
           " here, which is unphysical");
  return curves;
}

// Column names of a curve: the CDF columns say when they hold the
// interpolated model's trigger probability.
std::string
BelowName(const Curve& c)
{
  return c.fTrigger ? "trigger_probability" : "cdf";
}
std::string
AboveName(const Curve& c)
{
  return c.fTrigger ? "no_trigger_probability" : "cdf_above";
}

// Builds one object with the request, the model's ranges and a list of curves, each with its
// points. The ordered_json type keeps keys in the order they are assigned, so moving an assignment
// changes the output.
void
PrintJson(std::ostream& out, const tls::VTankResponse& model, const std::string& name, const utl::Branch& element,
          const TankResponseOptions& options, const std::vector<double>& signals, const std::vector<Curve>& curves)
{
  nlohmann::ordered_json json;
  json["model"] = name;
  json["config"] = ConfigJson(options.fConfig, element);
  json["theta_deg"] = options.fThetaDegrees;
  json["r_m"] = options.fRadius;
  json["theta_range_deg"] = {RangeLimit(Degrees(model.GetThetaMin())), RangeLimit(Degrees(model.GetThetaMax()))};
  json["r_range_m"] = {RangeLimit(model.GetRadiusMin()), RangeLimit(model.GetRadiusMax())};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Curve& curve : curves) {
    nlohmann::ordered_json c;
    c["name"] = curve.fName;
    // The key itself tells the two kinds of curve apart: "muons" for a fixed number, "mean_muons"
    // for the fold.
    if (curve.fMuons)
      c["muons"] = *curve.fMuons;
    else
      c["mean_muons"] = curve.fMeanMuons;
    c["mean_vem"] = curve.fMean;
    c["stdev_vem"] = curve.fStDev;
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < signals.size(); ++i) {
      nlohmann::ordered_json p;
      p["signal_vem"] = signals[i];
      p["pdf_per_vem"] = curve.fPDF[i];
      // The key depends on the curve, so a reader of the JSON meets "cdf" in one curve and
      // "trigger_probability" in another of the same run.
      p[BelowName(curve)] = curve.fCDF[i];
      if (!curve.fMuons)
        p[AboveName(curve)] = curve.fCDFAbove[i];
      points.push_back(p);
    }
    c["points"] = points;
    list.push_back(c);
  }
  json["curves"] = list;
  // The qualification is needed: an unqualified call would find the seven-argument function of the
  // same name in this unnamed namespace and look no further.
  orvane::PrintJson(out, json);
}

// Prints one of three layouts. Text gives a block of summary lines, then a table if there are
// signals. Tsv without signals gives one row per curve with mean and spread. Tsv with signals
// gives one row per signal and leaves mean and spread out, so that the output stays a single
// table. JSON does not come here, as Run sends it to PrintJson.
void
PrintTable(std::ostream& out, const std::string& name, const utl::Branch& element, const TankResponseOptions& options,
           const std::vector<double>& signals, const std::vector<Curve>& curves)
{
  const bool text = options.fFormat == Format::eText;
  if (text) {
    out << "model       " << name << " (" << element.GetPath() << " in " << options.fConfig << ")\n"
        << "theta       " << FormatNumber(options.fThetaDegrees) << " deg\n"
        << "r           " << FormatNumber(options.fRadius) << " m\n";
    for (const Curve& curve : curves) {
      if (curve.fMuons)
        out << "muons       " << *curve.fMuons << '\n';
      else
        out << "mean muons  " << FormatNumber(curve.fMeanMuons) << " (Poisson)\n";
      out << "mean        " << FormatNumber(curve.fMean) << " VEM\n"
          << "stdev       " << FormatNumber(curve.fStDev) << " VEM\n";
    }
    if (signals.empty())
      return;
    out << '\n';
  }
  if (!text && signals.empty()) {
    // The "muons" column holds the exact number for a fixed curve and the mean for the Poisson
    // one; the curve name in the first column says which.
    Table table({{"", "curve"}, {"", "muons"}, {"", "mean_vem"}, {"", "stdev_vem"}});
    for (const Curve& curve : curves)
      table.AddRow({curve.fName, curve.fMuons ? std::to_string(*curve.fMuons) : FormatNumber(curve.fMeanMuons),
                    FormatNumber(curve.fMean), FormatNumber(curve.fStDev)});
    table.Print(out, options.fFormat);
    return;
  }
  // One curve keeps the plain headers; several name theirs.
  std::vector<Table::Column> columns{{"signal[VEM]", "signal_vem"}};
  // The columns added here must match, in order and number, the values pushed into each row
  // further down: PDF, CDF and, for the Poisson curve, the CDF above.
  for (const Curve& curve : curves) {
    // "pdf(n=3)[1/VEM]", "cdf(below,n=3)"; one curve keeps the plain headers.
    const auto header = [&curves, &curve](const std::string& quantity, const std::string& inside,
                                          const std::string& unit) {
      // Traced for one curve: "cdf" with "below" gives "cdf(below)", and "pdf" with nothing inside
      // gives "pdf[1/VEM]" without brackets. With several curves the label is appended, as in
      // "P(no trigger,Poisson)".
      std::string parts = inside;
      if (curves.size() > 1)
        parts += (parts.empty() ? "" : ",") + curve.fLabel;
      return quantity + (parts.empty() ? "" : "(" + parts + ")") + unit;
    };
    // Unlike the text headers, tsv names carry the curve name even when there is one curve:
    // "pdf_n3_per_vem", "cdf_n3", "cdf_above_poisson".
    const std::string suffix = "_" + curve.fName;
    columns.push_back({header("pdf", "", "[1/VEM]"), "pdf" + suffix + "_per_vem"});
    columns.push_back(
        {curve.fTrigger ? header("P", "trigger", "") : header("cdf", "below", ""), BelowName(curve) + suffix});
    if (!curve.fMuons)
      columns.push_back(
          {curve.fTrigger ? header("P", "no trigger", "") : header("cdf", "above", ""), AboveName(curve) + suffix});
  }
  Table table(columns);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    // The braces make a vector of one element holding the signal; parentheses would take the
    // number as a length.
    std::vector<double> row{signals[i]};
    for (const Curve& curve : curves) {
      row.push_back(curve.fPDF[i]);
      row.push_back(curve.fCDF[i]);
      if (!curve.fMuons)
        row.push_back(curve.fCDFAbove[i]);
    }
    table.AddRow(row);
  }
  table.Print(out, options.fFormat);
}

// The interpolated model's example data are not shipped (nor installed):
// they are written by a generator, which a missing file names.
void
RequireExampleData(const utl::Branch& element)
{
  // Other models pass unchecked. Run calls this before the factory, so that a missing file is
  // reported with the command that makes it.
  if (element.GetName() != "OndrelInterTankResponse")
    return;
  for (const char* const child : {"DataFile", "DataSilentFile", "DataSilentSimFile"}) {
    const utl::Branch file = element.GetChild(child);
    if (!file)
      continue;
    std::string name;
    file.GetData(name);
    const std::filesystem::path path = element.ResolvePath(name);
    std::error_code error;
    // The error_code overload returns false instead of throwing when the path cannot be examined,
    // so that case ends in the same message as a missing file.
    if (!std::filesystem::exists(path, error))
      throw std::runtime_error(path.string() + ": no such file (<" + child +
                               ">); the example data of this model are made with: orvane make-example ondrel-inter "
                               "-o " +
                               path.parent_path().string());
  }
}

// Expects each curve to hold one value per grid point. Run ensures this by refusing --root
// together with --signal, which leaves the grid points as the only signals.
void
WriteRoot(const std::string& path, const Grid& grid, const std::string& name, const TankResponseOptions& options,
          const std::vector<Curve>& curves)
{
  const std::string where = FormatNumber(options.fThetaDegrees) + " deg, " + FormatNumber(options.fRadius) + " m";
  rootio::Writer writer(path);
  // Counts for the closing message: two histograms per fixed muon number and three for the fold,
  // so --muons 3 with --mean-muons gives 5.
  int written = 0;
  const auto write = [&](const std::string& histogram, const std::string& title, const std::vector<double>& values) {
    // A geometric grid has bins of growing width and needs the full list of edges; an even one is
    // described by its number of bins and its two outer edges.
    rootio::Hist1D h = grid.fGeometric ? rootio::Hist1D(histogram, title, grid.BinEdges())
                                       : rootio::Hist1D(histogram, title, int(grid.fPoints.size()),
                                                        grid.BinEdges().front(), grid.BinEdges().back());
    h.SetTitles(title);
    // Bins are numbered from 1, so value i goes into bin i + 1.
    for (std::size_t i = 0; i < values.size(); ++i)
      h.SetBinContent(int(i) + 1, values[i]);
    h.SetEntries(double(values.size()));
    writer.Write(h);
    ++written;
  };
  for (const Curve& curve : curves) {
    const std::string of = name + ", " + curve.fLabel + ", " + where;
    write("pdf_" + curve.fName, "PDF of " + of + ";signal [VEM];PDF [1/VEM]", curve.fPDF);
    write("cdf_" + curve.fName,
          (curve.fTrigger ? "trigger probability (the CDF of the model) of " : "CDF of ") + of + ";signal [VEM];" +
              (curve.fTrigger ? "P(trigger)" : "P(S < signal)"),
          curve.fCDF);
    if (!curve.fMuons)
      write("cdf_above_" + curve.fName, "CDF above (summed directly) of " + of + ";signal [VEM];P(S > signal)",
            curve.fCDFAbove);
  }
  writer.Close();
  Message() << "orvane: wrote " << path << " (" << written << " TH1D of " << grid.fPoints.size() << " bins)\n";
}

// Checks the options first, before the grid is parsed or the configuration searched, so that a
// usage mistake is reported early. The curves are then evaluated once and shared by the ROOT file
// and the printed output.
void
Run(std::ostream& out, const TankResponseOptions& options)
{
  if (options.fMuons.empty() && !options.fMeanMuons)
    throw UsageError("give --muons N (one or more) or --mean-muons MU, or both");
  for (const long long n : options.fMuons)
    if (n < 0)
      throw UsageError("--muons must be whole numbers ≥ 0, not " + std::to_string(n));
  // The condition is negated as a whole so that NaN fails it too; a mean of exactly 0 passes.
  if (options.fMeanMuons && !(*options.fMeanMuons >= 0 && std::isfinite(*options.fMeanMuons)))
    throw UsageError("--mean-muons must be a finite number ≥ 0");
  if (options.fMeanMuons && *options.fMeanMuons > tls::VTankResponse::kMaxFoldedMeanMuons)
    throw UsageError("--mean-muons must be at most " + FormatNumber(tls::VTankResponse::kMaxFoldedMeanMuons) +
                     ", beyond which the Poisson fold falls short");
  RequireFinite(options.fThetaDegrees, "--theta");
  RequireFinite(options.fRadius, "--r");
  if (options.fRadius < 0)
    throw UsageError("--r " + FormatNumber(options.fRadius) +
                     " m is negative: a distance from the shower axis is 0 or more [m]");
  for (const double s : options.fSignals)
    RequireFinite(s, "--signal");
  if (!options.fRoot.empty() && (options.fTable.empty() || !options.fSignals.empty()))
    throw UsageError("--root writes the curves on the --table grid: give --table, without --signal");

  // Signals from --signal come first, followed by the grid points, neither sorted nor merged; rows
  // are printed in this order.
  std::vector<double> signals = options.fSignals;
  Grid grid;
  if (!options.fTable.empty()) {
    grid = ParseGrid(options.fTable, "--table");
    signals.insert(signals.end(), grid.fPoints.begin(), grid.fPoints.end());
  }

  WarnIfRadians(options.fThetaDegrees);
  const utl::Branch element = FindModelElement(options.fConfig, options.fModel);
  RequireExampleData(element);
  // A model of its own, not the factory's one instance a process: a caller
  // that runs command lines one after another gets each its configuration.
  const std::unique_ptr<tls::VTankResponse> owned =
      WithKnownModels("tank-response", [&element] { return tls::TankResponseFactory::Create(element); });
  const tls::VTankResponse& model = *owned;
  // Taken from the element found, not from options.fModel, which is empty when the default is
  // used.
  const std::string name = element.GetName();
  const tls::TankResponseDescriptor* const descriptor = Describe(name);
  WarnOutsideRange(model, descriptor, name, options.fThetaDegrees, options.fRadius);
  const std::vector<Curve> curves = Evaluate(model, name, descriptor ? descriptor->fTriggerMuons : 0, options, signals);

  // The file is written before anything is printed, so an exception here leaves no results on the
  // output stream.
  if (!options.fRoot.empty())
    WriteRoot(options.fRoot, grid, name, options, curves);
  if (options.fFormat == Format::eJson)
    PrintJson(out, model, name, element, options, signals, curves);
  else
    PrintTable(out, name, element, options, signals, curves);
}

}  // namespace

void
AddTankResponseCommand(CLI::App& parent, std::ostream& out)
{
  // Shared ownership keeps the struct alive after this function returns: the options registered
  // below hold references to its fields, and the callback holds a copy of the pointer.
  auto options = std::make_shared<TankResponseOptions>();
  CLI::App* const command =
      parent.add_subcommand("tank-response",
                            "Signal PDF, CDF, mean and spread of a tank response model for n muons, or folded over a "
                            "Poisson-distributed muon number");
  command->add_option("--config", options->fConfig, "XML configuration file holding the model element")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("--model", options->fModel,
                      "Element name of the model in the file (default: the top element), e.g. SimpleTankResponse");
  command->add_option("--theta", options->fThetaDegrees, "Shower zenith angle [deg]")->required();
  command->add_option("--r", options->fRadius, "Distance of the tank from the shower axis [m]")->required();
  command
      ->add_option("--muons", options->fMuons,
                   "Exact numbers of muons crossing the tank, one curve each (this, --mean-muons or both are required)")
      ->check(Count(0, 1000000000));
  command->add_option("--mean-muons", options->fMeanMuons,
                      "Mean of a Poisson-distributed muon number, a curve (this, --muons or both are required)");
  command->add_option("--signal", options->fSignals, "Signal values [VEM] to evaluate PDF and CDF at");
  command->add_option("--table", options->fTable,
                      "Signal grid [VEM]: FROM:TO:STEP, or FROM:TO:xFACTOR for a geometric one");
  command->add_option("--root", options->fRoot,
                      "Also write the curves on the --table grid as TH1D (pdf_n3, cdf_n3, pdf_poisson, cdf_poisson, "
                      "cdf_above_poisson) to this ROOT file; needs --table");
  AddFormatOption(*command, options->fFormat);
  // CLI11 runs this after parsing, when the subcommand was given. The stream is captured by
  // reference and so must outlive the parse.
  command->callback([&out, options] { Run(out, *options); });
}

}  // namespace orvane
