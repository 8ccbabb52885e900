// SPDX-License-Identifier: BSD-3-Clause
// orvane muon-profile: the muon number, muon zenith and muon energy that a
// muon profile model gives at one station, or the muon number on a square
// grid of stations around the core (--map, also as a TH2D with --root).

#include "Commands.h"
#include "Grid.h"
#include "Messages.h"
#include "ModelElement.h"
#include "OptionChecks.h"
#include "OutputFormat.h"
#include "RangeMessages.h"
#include "Table.h"
#include "UsageError.h"

#include <RootIO/Hist2D.h>
#include <RootIO/Writer.h>
#include <tls/ModelRegistry.h>
#include <tls/MuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Large enough for any map worth printing, small enough to stay quick.
constexpr std::size_t kMaxMapStations = 250000;

// Filled while CLI11 parses the command line and read by Run afterwards. Angles stay in degrees
// here; each function that calls the model converts them to radians itself.
struct MuonProfileOptions {
  std::string fConfig;
  std::string fModel;
  double fThetaDegrees = 0;
  double fPhiDegrees = 0;
  double fEnergy = 0;
  // Optional because 0 is a valid coordinate and must stay distinct from an option that was not
  // given.
  std::optional<double> fX;
  std::optional<double> fY;
  bool fMap = false;
  std::string fGrid = "-3000:3000:500";
  std::string fRoot;
  Format fFormat = Format::eText;
};

// What the model named `name` does outside its range; the selector builds
// only the registry's models, so its line is there. Both muon profile
// models use the zenith and the distance.
const tls::OutsideRange&
Outside(const std::string& name)
{
  return tls::FindModel(tls::ModelFamily::eMuonProfile, name)->fOutside;
}

// Stays silent when the model's fZenith tests false, even for a zenith outside the range. The
// limits are converted to degrees only for the message.
void
WarnOutsideZenithRange(tls::MuonProfile& profile, const std::string& name, const double thetaDegrees)
{
  const double theta = thetaDegrees * utl::degree;
  // Compared in radians, as the models clamp: a range edge need not convert
  // back to the degrees it was given in.
  if ((theta < profile.GetThetaMin() || theta > profile.GetThetaMax()) && Outside(name).fZenith)
    Warn(OutsideRangeMessage("zenith", FormatNumber(thetaDegrees), profile.GetThetaMin() / utl::degree,
                             profile.GetThetaMax() / utl::degree, "deg", name, Outside(name).fZenith));
}

// The fields of a JSON output that say which model and shower it is of.
nlohmann::ordered_json
ShowerJson(tls::MuonProfile& profile, const utl::Branch& element, const MuonProfileOptions& options)
{
  // An ordered_json keeps insertion order, so these fields come first in the output and the ones
  // that PrintStation or PrintMap adds follow them.
  nlohmann::ordered_json json;
  json["model"] = element.GetName();
  json["config"] = ConfigJson(options.fConfig, element);
  json["theta_deg"] = options.fThetaDegrees;
  json["phi_deg"] = options.fPhiDegrees;
  json["energy_ev"] = options.fEnergy;
  json["theta_range_deg"] = {RangeLimit(Degrees(profile.GetThetaMin())), RangeLimit(Degrees(profile.GetThetaMax()))};
  return json;
}

// Evaluates the model at one station and prints the result in one of three formats. The JSON and
// TSV branches return early, so the text form is what remains for eText.
void
PrintStation(std::ostream& out, tls::MuonProfile& profile, const utl::Branch& element,
             const MuonProfileOptions& options)
{
  const std::string name = element.GetName();
  const double theta = options.fThetaDegrees * utl::degree;
  const double phi = options.fPhiDegrees * utl::degree;
  // Dereferenced without a test: Run has already refused a call that has neither --map nor both
  // coordinates.
  const double x = *options.fX;
  const double y = *options.fY;
  const double muons = profile.NMuon(x, y, theta, phi, options.fEnergy);
  const double muonTheta = profile.ThetaMuon(x, y, theta, phi, options.fEnergy);
  const double muonEnergy = profile.EnergyMuon(x, y, theta, phi, options.fEnergy);
  const double rPerp = tls::rPerpendicular(x, y, theta, phi);
  const double psi = tls::PsiPerpendicular(x, y, theta, phi);
  const double thetaMin = profile.GetThetaMin() / utl::degree;
  const double thetaMax = profile.GetThetaMax() / utl::degree;
  // An empty text means that the station needs no warning. Otherwise the warning goes to standard
  // error and the values are still printed.
  const std::string beyond = MuonProfileExtent(profile, element).Beyond(profile, x, y, theta, phi);
  if (!beyond.empty())
    Warn(ExtrapolatedStationMessage(FormatNumber(x), FormatNumber(y), beyond, name));

  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = ShowerJson(profile, element, options);
    json["x_m"] = x;
    json["y_m"] = y;
    json["r_perp_m"] = rPerp;
    json["psi_deg"] = Degrees(psi);
    json["mean_muons"] = muons;
    json["muon_theta_deg"] = Degrees(muonTheta);
    json["muon_energy_ev"] = muonEnergy;
    PrintJson(out, json);
    return;
  }
  if (options.fFormat == Format::eTsv) {
    Table table({{"", "x_m"},
                 {"", "y_m"},
                 {"", "r_perp_m"},
                 {"", "psi_deg"},
                 {"", "mean_muons"},
                 {"", "muon_theta_deg"},
                 {"", "muon_energy_ev"}});
    // The values must keep the order of the column list above, since nothing but position ties
    // them to their headers.
    table.AddRow({x, y, rPerp, psi / utl::degree, muons, muonTheta / utl::degree, muonEnergy});
    table.Print(out, Format::eTsv);
    return;
  }
  out << "model        " << name << " (" << element.GetPath() << " in " << options.fConfig << ")\n"
      << "shower       theta " << FormatNumber(options.fThetaDegrees) << " deg, phi "
      << FormatNumber(options.fPhiDegrees) << " deg, energy " << FormatNumber(options.fEnergy) << " eV\n"
      << "zenith range " << ShortNumber(thetaMin) << " to " << ShortNumber(thetaMax) << " deg\n"
      << "station      x " << FormatNumber(x) << " m, y " << FormatNumber(y) << " m; shower plane r "
      << ShortNumber(rPerp) << " m, psi " << ShortNumber(psi / utl::degree) << " deg\n"
      << "NMuon        " << FormatNumber(muons) << " muons in the tank\n"
      << "ThetaMuon    " << FormatNumber(muonTheta) << " rad (" << ShortNumber(muonTheta / utl::degree) << " deg)\n"
      << "EnergyMuon   " << FormatNumber(muonEnergy) << " eV (" << ShortNumber(muonEnergy / utl::GeV) << " GeV)\n";
}

// Expects rows with the northernmost first, as PrintMap builds them, while histogram bins count
// from 1 at the lowest y. The row index is therefore flipped: with n = 3, iy = 0 fills y bin 3 and
// iy = 2 fills y bin 1. Columns already run upwards in x, so ix only shifts by one.
void
WriteRoot(const MuonProfileOptions& options, const Grid& axis, const std::string& name,
          const std::vector<std::vector<double>>& rows)
{
  const std::vector<double> edges = axis.BinEdges();
  // The semicolons follow ROOT's title convention: histogram title, then x axis title, then y axis
  // title.
  const std::string title = "muons in the tank of " + name + ", zenith " + FormatNumber(options.fThetaDegrees) +
                            " deg, azimuth " + FormatNumber(options.fPhiDegrees) + " deg, " +
                            FormatNumber(options.fEnergy) + " eV;x (east) [m];y (north) [m]";
  const int n = int(axis.fPoints.size());
  // Bins of a geometric grid differ in width, so every edge is passed. Otherwise n equal bins
  // between the first and last edge are enough. Both axes use the same edges because the map is
  // square.
  rootio::Hist2D h = axis.fGeometric ? rootio::Hist2D("mean_muons", title, edges, edges)
                                     : rootio::Hist2D("mean_muons", title, n, edges.front(), edges.back(), n,
                                                      edges.front(), edges.back());
  h.SetTitles(title);
  // rows run from north to south
  for (int iy = 0; iy < n; ++iy)
    for (int ix = 0; ix < n; ++ix)
      h.SetBinContent(ix + 1, n - iy, rows[std::size_t(iy)][std::size_t(ix)]);
  // Counts stations, not muons: a grid of 13 positions gives 169 entries.
  h.SetEntries(double(n) * n);
  rootio::Writer writer(options.fRoot);
  writer.Write(h);
  writer.Close();
  // Comes after Close, so an exception while writing leaves no claim that the file was written.
  Message() << "orvane: wrote " << options.fRoot << " (1 TH2D of " << n << " x " << n << " bins)\n";
}

// Computes the whole map first, then writes the optional ROOT file, then prints in the chosen
// format. All outputs share the same rows, where rows[i] belongs to y = axis[axis.size() - 1 - i]
// and rows[i][j] to x = axis[j].
void
PrintMap(std::ostream& out, tls::MuonProfile& profile, const utl::Branch& element, const MuonProfileOptions& options)
{
  const std::string name = element.GetName();
  const Grid grid = ParseGrid(options.fGrid, "--grid", kMaxMapStations);
  const std::vector<double>& axis = grid.fPoints;
  // The limit applies to the square of the axis length, which the length alone does not show: 500
  // positions give exactly 250000 stations and pass, 501 give 251001 and are refused.
  if (axis.size() * axis.size() > kMaxMapStations)
    throw UsageError("--grid: \"" + options.fGrid + "\" gives " + std::to_string(axis.size() * axis.size()) +
                     " stations, more than " + std::to_string(kMaxMapStations));
  const double theta = options.fThetaDegrees * utl::degree;
  const double phi = options.fPhiDegrees * utl::degree;

  // Built once before the loops and used for every station.
  const MuonProfileExtent extent(profile, element);
  // Rows from north to south, so that the text reads like a map.
  std::vector<std::vector<double>> rows;
  std::size_t beyond = 0;
  // Overwritten at each station beyond the extent, so the single warning after the loops carries
  // the text of the last one found.
  std::string where;
  for (auto y = axis.rbegin(); y != axis.rend(); ++y) {
    std::vector<double> row;
    for (const double x : axis) {
      row.push_back(profile.NMuon(x, *y, theta, phi, options.fEnergy));
      const std::string outside = extent.Beyond(profile, x, *y, theta, phi);
      if (!outside.empty()) {
        ++beyond;
        where = outside;
      }
    }
    rows.push_back(row);
  }
  // One warning with a count replaces a warning per station, which could run to thousands of
  // lines.
  if (beyond)
    Warn(std::to_string(beyond) + " of the " + std::to_string(axis.size() * axis.size()) + " stations lie " + where +
         ": " + name + " " + Outside(name).fDistance);
  // Independent of --format, and done before anything goes to out: if writing throws, no results
  // have been printed.
  if (!options.fRoot.empty())
    WriteRoot(options, grid, name, rows);

  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = ShowerJson(profile, element, options);
    json["x_m"] = axis;
    // Reversed to match rows, so that y_m[i] is the position of mean_muons[i].
    json["y_m"] = std::vector<double>(axis.rbegin(), axis.rend());
    json["mean_muons"] = rows;
    PrintJson(out, json);
    return;
  }
  if (options.fFormat == Format::eTsv) {
    // Long form, one line per station, with x changing fastest. For an axis of -500, 0, 500 the
    // first line is x = -500, y = 500, because i = 0 picks axis[2].
    Table table({{"", "x_m"}, {"", "y_m"}, {"", "mean_muons"}});
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < axis.size(); ++j)
        table.AddRow({axis[j], axis[axis.size() - 1 - i], rows[i][j]});
    table.Print(out, Format::eTsv);
    return;
  }
  out << "model " << name << " (" << element.GetPath() << " in " << options.fConfig << "), shower theta "
      << FormatNumber(options.fThetaDegrees) << " deg, phi " << FormatNumber(options.fPhiDegrees) << " deg, energy "
      << FormatNumber(options.fEnergy) << " eV\n"
      << "NMuon (muons in the tank) at ground positions x (columns, east) and y (rows, north) [m]\n";
  // The first column holds the y labels, so the table has one column more than the axis has
  // points, and each row below needs its label cell before the values.
  std::vector<Table::Column> columns{{"y \\ x", ""}};
  for (const double x : axis)
    columns.push_back({ShortNumber(x), ""});
  Table table(columns);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> cells{ShortNumber(axis[axis.size() - 1 - i])};
    for (const double muons : rows[i])
      cells.push_back(ShortNumber(muons));
    table.AddRow(cells);
  }
  table.Print(out, Format::eText);
}

// Checks the option values before it opens the configuration, so a usage error costs no model
// building. The checks also establish what the later functions rely on: a finite shower and,
// without --map, both coordinates.
void
Run(std::ostream& out, const MuonProfileOptions& options)
{
  RequireFinite(options.fThetaDegrees, "--theta");
  RequireFinite(options.fPhiDegrees, "--phi");
  // Written as a negated comparison so that NaN is refused too; infinity passes it and is caught
  // by isfinite.
  if (!(options.fEnergy > 0) || !std::isfinite(options.fEnergy))
    throw UsageError("--energy must be a positive number of eV");
  if (!options.fMap && (!options.fX || !options.fY))
    throw UsageError("give the station with --x and --y, or --map");
  // The optionals are tested first because with --map they are empty.
  if ((options.fX && !std::isfinite(*options.fX)) || (options.fY && !std::isfinite(*options.fY)))
    throw UsageError("--x and --y must be finite");
  if (!options.fRoot.empty() && !options.fMap)
    throw UsageError("--root writes the --map: give --map");
  WarnIfRadians(options.fThetaDegrees);

  // Must outlive the lambda below, which captures it by reference; WithKnownModels runs that
  // lambda before it returns.
  const utl::Branch element = FindModelElement(options.fConfig, options.fModel);
  const std::unique_ptr<tls::MuonProfile> profile =
      WithKnownModels("muon-profile", [&element] { return std::make_unique<tls::MuonProfile>(element); });
  WarnOutsideZenithRange(*profile, element.GetName(), options.fThetaDegrees);
  if (options.fMap)
    PrintMap(out, *profile, element, options);
  else
    PrintStation(out, *profile, element, options);
}

}  // namespace

// Binds the options to a shared structure and defers the work to a callback, which CLI11 runs
// after parsing. Since out is captured by reference, the stream must still exist then.
void
AddMuonProfileCommand(CLI::App& parent, std::ostream& out)
{
  // CLI11 keeps references to these fields after this function returns. The copy of the pointer
  // held by the callback keeps them alive.
  auto options = std::make_shared<MuonProfileOptions>();
  CLI::App* const command = parent.add_subcommand(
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
  auto* const x = command->add_option("--x", options->fX,
                                      "Station position east of the core [m] (--x and --y, or --map, are required)");
  auto* const y = command->add_option("--y", options->fY, "Station position north of the core [m]");
  auto* const map = command->add_flag("--map", options->fMap, "Print the muon number on a square grid of stations");
  // A map and a single station cannot be combined: CLI11 rejects --map together with --x or --y.
  // That one of the two forms is present is checked in Run.
  map->excludes(x)->excludes(y);
  // The default shown in the help is read from fGrid at this point, so the field must already hold
  // it.
  command
      ->add_option("--grid", options->fGrid,
                   "Grid positions [m], the same for x and y (with --map): FROM:TO:STEP, or FROM:TO:xFACTOR")
      ->capture_default_str();
  command->add_option("--root", options->fRoot,
                      "Also write the --map as a TH2D (mean_muons) to this ROOT file; needs --map");
  AddFormatOption(*command, options->fFormat);
  command->callback([&out, options] { Run(out, *options); });
}

}  // namespace orvane
