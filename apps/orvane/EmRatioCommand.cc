// SPDX-License-Identifier: BSD-3-Clause
// orvane em-ratio: the EM-to-muon signal ratio of one station, or along the
// line from the core through it, for an EM component model configuration.
//
//   orvane em-ratio --config FILE [--model ELEMENT] --theta DEG --phi DEG --x M --y M
//                   [--grid GRID [--root OUT.root]] [--format text|tsv|json]
//
// The model element is the one named by --model (the top element or any
// element below it, first in document order); without --model, the first
// element named after one of the EM models. --grid places stations whose
// shower-plane distances are the grid's values [m] in the direction of
// (x, y) from the core, so that the shower-plane azimuth stays that of the
// given station. JSON has no infinities: a
// non-finite ratio (a station at the core) is written as null.

#include "Commands.h"
#include "Grid.h"
#include "Messages.h"
#include "ModelElement.h"
#include "OptionChecks.h"
#include "OutputFormat.h"
#include "RangeMessages.h"
#include "Table.h"
#include "UsageError.h"

#include <InclinedShowers/EMComponent/ZenithClamp.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <tls/EMComponent.h>
#include <tls/ModelRegistry.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Branch.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

namespace {

// CLI11 fills this struct during parsing, with angles in degrees and lengths in metres as typed;
// Settle does the conversion to radians. An empty fModel, fGrid or fRoot means that the option was
// not given.
struct EmRatioOptions {
  std::string fConfig;
  std::string fModel;
  double fTheta = 0;  // deg
  double fPhi = 0;    // deg
  double fX = 0;      // m
  double fY = 0;      // m
  std::string fGrid;
  std::string fRoot;
  Format fFormat = Format::eText;
};

// Looks the element up by name when --model is given, otherwise by the predicate IsModelName. The
// result is a valid branch or the function throws, so callers need no check of their own.
utl::Branch
ModelElement(const EmRatioOptions& options)
{
  const utl::Branch top = utl::Reader(options.fConfig, utl::Reader::eNONE).GetTopBranch();
  const utl::Branch element = options.fModel.empty() ? utl::FindFirstElement(top, &tls::EMComponent::IsModelName)
                                                     : utl::FindFirstElement(top, options.fModel);
  if (!element) {
    // The two failures need different advice: here the given name matched nothing, below no
    // element carries a known model name, so that message lists the names.
    if (!options.fModel.empty())
      throw std::runtime_error(options.fConfig + ": no element named \"" + options.fModel + "\"");
    throw std::runtime_error(options.fConfig + ": no EM component element (" + tls::EMComponent::ModelNames() +
                             "); name the model element with --model");
  }
  return element;
}

// One evaluated station, a row of every output format. Evaluate fills it by position, so a change
// in the order of these fields must be made there too.
struct Point {
  double fX;      // m
  double fY;      // m
  double fRPerp;  // m
  double fRatio;
  double fFraction;
};

// The shower-plane distance is taken at the clamped zenith usedTheta, while the model is handed
// theta as given. Both are plain doubles in radians, so a swapped pair of arguments would still
// compile.
Point
Evaluate(const tls::EMComponent& model, const double x, const double y, const double theta, const double phi,
         const double usedTheta)
{
  return {x, y, tls::rPerpendicular(x, y, usedTheta, phi), model.SignalRatio(x, y, 0, theta, phi),
          model.TotalSignalFraction(x, y, 0, theta, phi)};
}

// Stations along the ray from the core through (x, y), at the shower-plane
// distances of the grid (tls::StationsOnRay).
std::vector<Point>
EvaluateGrid(const tls::EMComponent& model, const EmRatioOptions& options, const Grid& distances, const double theta,
             const double phi, const double usedTheta)
{
  // At the core the distance is 0 and there is no direction to follow. The negated comparison also
  // rejects a NaN distance, which "<= 0" would let through.
  if (!(tls::rPerpendicular(options.fX, options.fY, usedTheta, phi) > 0))
    throw UsageError("--grid runs along the direction of the station from the core; (x, y) must not be the core");
  std::vector<Point> points;
  // The ray is laid out with the same clamped zenith that Evaluate uses for fRPerp. That distance
  // is recomputed from the ground position, not copied from the grid, so with two different
  // zeniths the printed distances would drift away from the requested ones.
  for (const tls::GroundPoint& station : tls::StationsOnRay(options.fX, options.fY, usedTheta, phi, distances.fPoints))
    points.push_back(Evaluate(model, station.fX, station.fY, theta, phi, usedTheta));
  return points;
}

// ordered_json keeps the order of insertion, so the order of these assignments is the order of the
// keys in the output. The keys are also the column names of the TSV output.
nlohmann::ordered_json
PointJson(const Point& p)
{
  nlohmann::ordered_json json;
  json["x_m"] = p.fX;
  json["y_m"] = p.fY;
  json["r_perp_m"] = p.fRPerp;
  json["ratio"] = p.fRatio;
  json["em_fraction"] = p.fFraction;
  return json;
}

// Writes one histogram per quantity, with one bin per station. Bin edges come from the grid and
// contents from the points, so both must have the same length and order.
void
WriteRoot(const EmRatioOptions& options, const Grid& distances, const std::string& name,
          const std::vector<Point>& points)
{
  const std::string of = name + ", zenith " + FormatNumber(options.fTheta) + " deg, azimuth " +
                         FormatNumber(options.fPhi) + " deg, towards (" + FormatNumber(options.fX) + ", " +
                         FormatNumber(options.fY) + ") m";
  rootio::Writer writer(options.fRoot);
  // The member pointer selects which field of Point fills the histogram, so that both quantities
  // share the binning code.
  const auto write = [&](const std::string& histogram, const std::string& title, double Point::*value) {
    const std::vector<double> edges = distances.BinEdges();
    // A geometric grid has bins of growing width and needs the full list of edges; an even one is
    // described by the bin count and its two ends. For 100:300:100 the edges are 50, 150, 250 and
    // 350, hence 3 bins from 50 to 350. For 100:400:x2 they are about 70.7, 141.4, 282.8 and
    // 565.7.
    rootio::Hist1D h = distances.fGeometric
                           ? rootio::Hist1D(histogram, title, edges)
                           : rootio::Hist1D(histogram, title, int(points.size()), edges.front(), edges.back());
    h.SetTitles(title);
    // ROOT numbers the bins from 1, bin 0 being the underflow, hence the shift by one from the
    // index of the point.
    for (std::size_t i = 0; i < points.size(); ++i)
      h.SetBinContent(int(i) + 1, points[i].*value);
    h.SetEntries(double(points.size()));
    writer.Write(h);
  };
  // The title carries the axis titles after semicolons, in the manner of ROOT.
  write("ratio", "S_em/S_mu of " + of + ";shower-plane distance r [m];S_em/S_mu", &Point::fRatio);
  write("em_fraction", "EM share S_em/(S_em+S_mu) of " + of + ";shower-plane distance r [m];S_em/(S_em+S_mu)",
        &Point::fFraction);
  // Closed before the message, which states that the file is written. The number of histograms in
  // that message is fixed text and has to follow the write calls above.
  writer.Close();
  Message() << "orvane: wrote " << options.fRoot << " (2 TH1D of " << points.size() << " bins)\n";
}

// The model and the shower as the results state them.
struct Setting {
  utl::Branch fElement;
  std::string fName;
  double fTheta;       // rad, as given
  double fPhi;         // rad
  double fUsedTheta;   // rad, clamped into the model's range
  double fPsi;         // rad, the station's shower-plane azimuth
  std::string fRange;  // the model's zenith range [deg]
};

// Converts the angles to radians, clamps the zenith and derives what depends on it, so that both
// output paths start from the same values.
Setting
Settle(const tls::EMComponent& model, const utl::Branch& element, const EmRatioOptions& options)
{
  // The zeros and the empty string only hold the places of fUsedTheta, fPsi and fRange, which are
  // set below. The clamped zenith must come first, because the azimuth in the shower plane is
  // computed from it.
  Setting setting{element, element.GetName(), options.fTheta * utl::degree, options.fPhi * utl::degree, 0, 0, ""};
  setting.fUsedTheta = tls::ClampZenith(setting.fTheta, model.GetThetaMin(), model.GetThetaMax());
  setting.fPsi = tls::PsiPerpendicular(options.fX, options.fY, setting.fUsedTheta, setting.fPhi);
  setting.fRange =
      ShortNumber(model.GetThetaMin() / utl::degree, 6) + " to " + ShortNumber(model.GetThetaMax() / utl::degree, 6);
  const tls::ModelDescriptor* const descriptor = tls::FindModel(tls::ModelFamily::eEMComponent, setting.fName);
  // Warns only if clamping moved the angle and the registry has an fOutside.fZenith entry for the
  // model; FindModel may yield null, hence the test before the access. With a range of 60 to 80
  // deg, --theta 85 is used as 80, and the warning ends in ", 80 deg". The exact comparison relies
  // on an angle inside the range coming back unchanged.
  if (setting.fUsedTheta != setting.fTheta && descriptor && descriptor->fOutside.fZenith)
    Warn(OutsideRangeMessage("zenith", FormatNumber(options.fTheta), model.GetThetaMin() / utl::degree,
                             model.GetThetaMax() / utl::degree, "deg", setting.fName, descriptor->fOutside.fZenith) +
         ", " + ShortNumber(setting.fUsedTheta / utl::degree, 6) + " deg");
  return setting;
}

// The part of the JSON shared by the single station and the grid. It gives the zenith both as
// typed and as used, so a clamped angle can be recognised from the results alone.
nlohmann::ordered_json
SettingJson(const tls::EMComponent& model, const Setting& setting, const EmRatioOptions& options)
{
  nlohmann::ordered_json json;
  json["model"] = setting.fName;
  json["config"] = ConfigJson(options.fConfig, setting.fElement);
  json["theta_deg"] = options.fTheta;
  json["theta_used_deg"] = Degrees(setting.fUsedTheta);
  // The braced pair of limits becomes a JSON array of two elements, lower limit first.
  json["theta_range_deg"] = {RangeLimit(Degrees(model.GetThetaMin())), RangeLimit(Degrees(model.GetThetaMax()))};
  json["phi_deg"] = options.fPhi;
  json["psi_deg"] = Degrees(setting.fPsi);
  return json;
}

// The lines of the text output that name the model and the shower.
void
PrintSettingText(std::ostream& out, const Setting& setting, const EmRatioOptions& options)
{
  out << "model        " << setting.fName << " (" << setting.fElement.GetPath() << " in " << options.fConfig << ")\n"
      << "zenith       " << FormatNumber(options.fTheta) << " deg, evaluated at "
      << ShortNumber(setting.fUsedTheta / utl::degree, 10) << " deg (range " << setting.fRange << " deg)\n"
      << "azimuth      " << FormatNumber(options.fPhi) << " deg\n";
}

void
PrintStation(std::ostream& out, const tls::EMComponent& model, const Setting& setting, const EmRatioOptions& options)
{
  const Point p = Evaluate(model, options.fX, options.fY, setting.fTheta, setting.fPhi, setting.fUsedTheta);
  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = SettingJson(model, setting, options);
    // Merges the station into the same flat object, after the setting's keys. The two sets of keys
    // have no name in common; a shared one would be overwritten here.
    json.update(PointJson(p));
    PrintJson(out, json);
  } else if (options.fFormat == Format::eTsv) {
    // The first string of a column is its heading in text output, the second its TSV name. This
    // table is printed as TSV only, so the headings stay empty.
    Table table({{"", "x_m"}, {"", "y_m"}, {"", "r_perp_m"}, {"", "psi_deg"}, {"", "ratio"}, {"", "em_fraction"}});
    table.AddRow({p.fX, p.fY, p.fRPerp, setting.fPsi / utl::degree, p.fRatio, p.fFraction});
    table.Print(out, Format::eTsv);
  } else {
    PrintSettingText(out, setting, options);
    out << "station      x = " << FormatNumber(p.fX) << " m, y = " << FormatNumber(p.fY) << " m\n"
        << "shower plane r = " << ShortNumber(p.fRPerp, 10)
        << " m, psi = " << ShortNumber(setting.fPsi / utl::degree, 10) << " deg\n"
        << "S_em/S_mu    " << FormatNumber(p.fRatio) << "\n"
        << "EM share     " << FormatNumber(p.fFraction) << "  (S_em / (S_em + S_mu))\n";
  }
}

void
PrintGrid(std::ostream& out, const tls::EMComponent& model, const Setting& setting, const EmRatioOptions& options,
          const Grid& distances)
{
  // Every station is evaluated before any output, so a station at the core is refused before a
  // ROOT file is opened or a line printed.
  const std::vector<Point> points =
      EvaluateGrid(model, options, distances, setting.fTheta, setting.fPhi, setting.fUsedTheta);
  if (!options.fRoot.empty())
    WriteRoot(options, distances, setting.fName, points);
  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = SettingJson(model, setting, options);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Point& p : points)
      list.push_back(PointJson(p));
    // The stations are nested under "points", unlike the flat object of a single station. The
    // azimuth psi is the same along the ray and appears once, in the setting.
    json["points"] = list;
    PrintJson(out, json);
    return;
  }
  // TSV output skips this heading and consists of the table alone.
  if (options.fFormat == Format::eText) {
    PrintSettingText(out, setting, options);
    out << "direction    of the station (" << FormatNumber(options.fX) << ", " << FormatNumber(options.fY)
        << ") m, psi = " << ShortNumber(setting.fPsi / utl::degree, 10) << " deg\n";
  }
  Table table({{"r_perp[m]", "r_perp_m"},
               {"x[m]", "x_m"},
               {"y[m]", "y_m"},
               {"S_em/S_mu", "ratio"},
               {"EM share", "em_fraction"}});
  for (const Point& p : points)
    table.AddRow({p.fRPerp, p.fX, p.fY, p.fRatio, p.fFraction});
  table.Print(out, options.fFormat);
}

// Checks the options before reading the configuration, so that a mistyped number or grid is
// reported first. An empty fGrid then selects the single station, and the default Grid is not
// used.
void
RunEmRatio(std::ostream& out, const EmRatioOptions& options)
{
  RequireFinite(options.fTheta, "--theta");
  RequireFinite(options.fPhi, "--phi");
  RequireFinite(options.fX, "--x");
  RequireFinite(options.fY, "--y");
  if (!options.fRoot.empty() && options.fGrid.empty())
    throw UsageError("--root writes the ratio along --grid: give --grid");
  const Grid distances = options.fGrid.empty() ? Grid() : ParseGrid(options.fGrid, "--grid");
  WarnIfRadians(options.fTheta);

  const utl::Branch element = ModelElement(options);
  const tls::EMComponent model = WithKnownModels("em-ratio", [&element] { return tls::EMComponent(element); });
  const Setting setting = Settle(model, element, options);
  if (options.fGrid.empty())
    PrintStation(out, model, setting, options);
  else
    PrintGrid(out, model, setting, options, distances);
}

}  // namespace

void
AddEmRatioCommand(CLI::App& parent, std::ostream& out)
{
  // CLI11 keeps references to these fields and fills them after this function has returned. The
  // copy of the pointer in the callback keeps them alive until then; a local struct would leave
  // the references dangling.
  auto options = std::make_shared<EmRatioOptions>();
  CLI::App* command = parent.add_subcommand(
      "em-ratio", "EM-to-muon signal ratio S_em/S_mu of a station for an EM component model configuration");
  command->add_option("--config", options->fConfig, "XML configuration holding the model element")
      ->required()
      ->check(CLI::ExistingFile);
  // The names in this help text are written out by hand, while ModelElement asks IsModelName; a
  // new model has to be added here as well.
  command->add_option("--model", options->fModel,
                      "Element name of the model (default: the first SimpleEMComponent, EMComponentZor or "
                      "ZeroEMComponent element)");
  command->add_option("--theta", options->fTheta, "Shower zenith angle [deg]")->required();
  command->add_option("--phi", options->fPhi, "Shower azimuth [deg], from east towards north")->required();
  command->add_option("--x", options->fX, "Station position east of the core [m]")->required();
  command->add_option("--y", options->fY, "Station position north of the core [m]")->required();
  command
      ->add_option("--grid", options->fGrid,
                   "Shower-plane distances [m] of stations in the direction of (x, y): FROM:TO:STEP, or "
                   "FROM:TO:xFACTOR for a geometric grid")
      ->option_text("GRID");
  command->add_option("--root", options->fRoot,
                      "Also write the ratio and the EM share along --grid as TH1D (ratio, em_fraction) to this "
                      "ROOT file; needs --grid");
  AddFormatOption(*command, options->fFormat);
  // Runs during parsing, once this subcommand's options are filled in. The stream is captured by
  // reference and must outlive the parse.
  command->callback([&out, options] { RunEmRatio(out, *options); });
}

}  // namespace orvane
