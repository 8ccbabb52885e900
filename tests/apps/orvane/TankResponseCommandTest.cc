// SPDX-License-Identifier: BSD-3-Clause
// orvane tank-response on the shipped examples: what it prints, on which
// stream, the one-line errors, several curves, the --root file, and the
// interpolated model's trigger probability.

#include <RootIO/File.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ExampleFile;
using orvane::test::RanAs;
using orvane::test::RunOrvane;

// Runs the tank-response subcommand inside the test process and compares its exit status, standard
// output and standard error with regular expressions or parsed JSON. The cases build an argument
// vector, pass it to RunOrvane and hand the result to RanAs, whose search is unanchored unless the
// pattern has its own ^ and $. Cases that need files put them in a temporary folder that lives as
// long as the test body. In the expectations, status 2 goes with a command line that cannot be
// accepted, and status 1 with a configuration, model or data file that cannot be used.
const std::string kData = std::string(ORVANE_SOURCE_DIR) + "/tests/apps/orvane/data/";

TEST(TankResponseCommand, SimpleModelOutputsAndErrors)
{
  const std::string simple = ExampleFile("SimpleTankResponse.xml");
  const std::vector<std::string> station{"--config", simple, "--theta", "70", "--r", "1000"};
  // Puts the subcommand and the shared station options before the case's own options. It returns a
  // new vector each time, so one row cannot affect the next.
  const auto with = [&station](std::vector<std::string> more) {
    std::vector<std::string> arguments{"tank-response"};
    arguments.insert(arguments.end(), station.begin(), station.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // Successful rows leave standard error open with "", while failing rows require an empty
  // standard output with "^$", so nothing may be printed before the error. The mean is given to 14
  // decimals and then [0-9]*, which lets the last digits vary. The table 0:4:2 has its first row
  // at signal 0, which the pattern finds right after the header line ending in cdf(above).
  orvane::test::ExpectRuns({
      {with({"--muons", "3"}), 0, "mean +4\\.03001057157909[0-9]* VEM", ""},
      {with({"--mean-muons", "2.5", "--table", "0:4:2"}), 0, "cdf\\(above\\).*\n0 +[0-9.e-]+ +0\\.[0-9]+ +0\\.9", ""},
      {with({"--mean-muons", "2.5", "--json"}), 0, "\"stdev_vem\": 2\\.157312634694", ""},
      {with({}), 2, "^$",
       "^orvane: tank-response: give --muons N \\(one or more\\) or --mean-muons MU, or both \\(see orvane "
       "tank-response --help\\)\n$"},
      {with({"--muons", "1", "--table", "1:2"}), 2, "^$", "--table: expected FROM:TO:STEP or FROM:TO:xFACTOR"},
      {with({"--muons", "1", "--nonsense"}), 2, "^$", "^orvane: tank-response: unknown option '--nonsense'[^\n]*\n$"},
      {with({"--muons", "-3"}), 2, "^$",
       "^orvane: tank-response: --muons: \"-3\" is not a whole number 0 to 1000000000 "},
      {with({"--model", "Tabular", "--muons", "1"}), 1, "^$", "^orvane: tank-response: no element <Tabular> in"},
      {{"tank-response", "--config", kData + "UnknownModel.xml", "--theta", "70", "--r", "1000", "--muons", "1"},
       1,
       "^$",
       "^orvane: tank-response: unknown TankResponse class: Foo; tank-response knows SimpleTankResponse, "
       "TabularTankResponse, OndrelInterTankResponse, SkelmarTankResponse\n$"},
  });
}

TEST(TankResponseCommand, JsonIsAloneOnStandardOutput)
{
  // The tabular model builds its tables when queried, silently.
  const auto run = RunOrvane({"tank-response", "--config", ExampleFile("TabularTankResponse.xml"), "--theta", "70",
                              "--r", "1000", "--muons", "3", "--json"});
  // Standard output must open with the brace and the model key and close with the last brace. The
  // "^$" for standard error also demands that building the tables logs nothing.
  EXPECT_TRUE(RanAs(run, 0, "^\\{\n  \"model\": [^\n]*\n(.*\n)*\\}\n$", "^$"));
}

// A range without a bound is null, not the largest double, and angles read
// back as configured: the simple model's 60 deg, not 59.99999999999999.
TEST(TankResponseCommand, JsonRangesAreUnboundedAsNullAndAnglesAsConfigured)
{
  const auto run = RunOrvane({"tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70",
                              "--r", "1000", "--muons", "3", "--json"});
  // Stops here with the captured error text when the run failed; otherwise the parse below would
  // throw on output that is not JSON and hide the reason.
  ASSERT_EQ(run.fStatus, 0) << run.fError;
  const nlohmann::json printed = nlohmann::json::parse(run.fOut);
  EXPECT_EQ(printed.at("theta_range_deg"), nlohmann::json::parse("[60, 88]"));
  // Searches the raw text as well, because the comparison above covers only theta_range_deg and an
  // unrounded angle could appear in another field.
  EXPECT_EQ(run.fOut.find("59.99"), std::string::npos) << run.fOut;
  EXPECT_EQ(printed.at("r_range_m"), nlohmann::json::parse("[0, null]"));
}

// The interpolated model's example data are made by a generator, not
// shipped: a missing file says how to make it.
TEST(TankResponseCommand, MissingExampleDataNameTheirGenerator)
{
  const orvane::test::TemporaryDirectory folder;
  // Copies only the XML, so the data file it names is absent from the folder and the first run has
  // to fail.
  std::filesystem::copy_file(ExampleFile("OndrelInterTankResponse/OndrelInterTankResponse.xml"),
                             folder.GetPath() / "OndrelInterTankResponse.xml");
  const std::string config = (folder.GetPath() / "OndrelInterTankResponse.xml").string();
  const auto run = RunOrvane({"tank-response", "--config", config, "--theta", "70", "--r", "450", "--muons", "3"});
  EXPECT_TRUE(RanAs(run, 1, "^$",
                    "^orvane: tank-response: [^\n]*ondrel-inter-signals\\.root: no such file \\(<DataFile>\\); the "
                    "example data of this model are made with: orvane make-example ondrel-inter -o [^\n]*\n$"));
  // Must come after the failing run: the generator fills the same folder, and the unchanged
  // command then succeeds, which shows that the advice in the error message works.
  ASSERT_EQ(RunOrvane({"make-example", "ondrel-inter", "-o", folder.GetPath().string()}).fStatus, 0);
  EXPECT_EQ(RunOrvane({"tank-response", "--config", config, "--theta", "70", "--r", "450", "--muons", "3"}).fStatus, 0);
}

// --root: one TH1D a curve and quantity, a bin a --table point, holding
// the values printed.
TEST(TankResponseCommand, RootFileHoldsThePrintedCurves)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "curves.root").string();
  // Asks for three curves, one muon, three muons and a Poisson mean of 2.5, on the grid 0 to 6 in
  // steps of 0.5, which is 6 / 0.5 + 1 = 13 points.
  const auto run =
      RunOrvane({"tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70", "--r", "1000",
                 "--muons", "1", "3", "--mean-muons", "2.5", "--table", "0:6:0.5", "--root", path, "--json"});
  ASSERT_EQ(run.fStatus, 0) << run.fError;
  // Seven histograms: pdf and cdf for each of the two muon counts make four, and pdf, cdf and
  // cdf_above for the Poisson curve make three. The notice is looked for on standard error, since
  // standard output has to parse as JSON.
  EXPECT_NE(run.fError.find("orvane: wrote " + path + " (7 TH1D of 13 bins)"), std::string::npos) << run.fError;
  const nlohmann::json printed = nlohmann::json::parse(run.fOut);
  const auto file = rootio::File::Open(path);
  std::vector<std::string> names;
  for (const rootio::Key& key : file->GetListOfKeys())
    names.push_back(key.fName);
  // Vectors are compared, so the order of the keys in the file counts as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"pdf_n1", "cdf_n1", "pdf_n3", "cdf_n3", "pdf_poisson", "cdf_poisson",
                                             "cdf_above_poisson"}));
  for (const auto& curve : printed.at("curves")) {
    const std::string name = curve.at("name");
    // Pairs a histogram name prefix with the JSON field holding the same quantity: cdf_above_ and
    // the curve name poisson give cdf_above_poisson, checked against cdf_above. Only the first
    // pair spells out its type; the list's element type is deduced from it and the other braces
    // convert to it.
    for (const auto& [histogram, field] :
         {std::pair<std::string, std::string>{"pdf_", "pdf_per_vem"}, {"cdf_", "cdf"}, {"cdf_above_", "cdf_above"}}) {
      // The curves for a fixed muon count have no cdf_above histogram, so a quantity absent from
      // the curve's first point is skipped.
      if (!curve.at("points")[0].contains(field))
        continue;
      const auto h = file->Get<rootio::Hist1D>(histogram + name);
      ASSERT_TRUE(h) << histogram + name;
      ASSERT_EQ(h->GetNbinsX(), 13);
      // The grid points are bin centres, so the axis reaches half a step beyond both ends: 0 -
      // 0.25 and 6 + 0.25, a width of 6.5 for 13 bins of 0.5.
      EXPECT_EQ(h->GetXaxis()->GetXmin(), -0.25);
      EXPECT_EQ(h->GetXaxis()->GetXmax(), 6.25);
      for (int i = 0; i < 13; ++i) {
        const auto& point = curve.at("points")[std::size_t(i)];
        // Histogram bins count from 1, bin 0 being the underflow, so point i sits in bin i + 1.
        // Centres are computed from the axis limits and may differ by rounding, hence the
        // tolerance.
        EXPECT_NEAR(h->GetXaxis()->GetBinCenter(i + 1), point.at("signal_vem").get<double>(), 1e-12);
        // Contents are compared exactly: the number printed in the JSON must read back as the very
        // double stored in the file.
        EXPECT_EQ(h->GetBinContent(i + 1), point.at(field).get<double>()) << histogram + name << " bin " << i + 1;
      }
    }
  }
  EXPECT_TRUE(RanAs(RunOrvane({"tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70",
                               "--r", "1000", "--muons", "3", "--signal", "2", "--root", path}),
                    2, "^$",
                    "^orvane: tank-response: --root writes the curves on the --table grid: give --table, without "
                    "--signal \\(see orvane tank-response --help\\)\n$"));
}

// The interpolated model's CDF up to 30 muons is its trigger probability,
// the same at every signal: its column says so in every format.
TEST(TankResponseCommand, TriggerProbabilityOfTheInterpolatedModelIsNamedSo)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string dir = folder.GetPath().string();
  // The data must be generated before any run below, since the configuration copied next to them
  // reads them.
  ASSERT_EQ(RunOrvane({"make-example", "ondrel-inter", "-o", dir, "--tracks", "40"}).fStatus, 0);
  std::filesystem::copy_file(ExampleFile("OndrelInterTankResponse/OndrelInterTankResponse.xml"),
                             dir + "/OndrelInterTankResponse.xml");
  // The counts 3 and 31 lie on either side of the limit of 30 muons, so one run shows both kinds
  // of column. The Poisson mean of 2 adds a third curve, and 1:3:1 gives the signals 1, 2 and 3.
  std::vector<std::string> arguments{"tank-response",
                                     "--config",
                                     dir + "/OndrelInterTankResponse.xml",
                                     "--theta",
                                     "70",
                                     "--r",
                                     "450",
                                     "--muons",
                                     "3",
                                     "31",
                                     "--mean-muons",
                                     "2",
                                     "--table",
                                     "1:3:1"};
  const auto with = [&arguments](const char* format) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--format", format});
    return all;
  };
  // The eight columns are the signal, two for each muon count and three for the Poisson curve. The
  // header is sought after a newline here, as text output has lines above it, whereas the tsv
  // header below must be the very first line.
  EXPECT_TRUE(RanAs(RunOrvane(with("text")), 0,
                    "\nsignal\\[VEM\\] +pdf\\(n=3\\)\\[1/VEM\\] +P\\(trigger,n=3\\) +pdf\\(n=31\\)\\[1/VEM\\] "
                    "+cdf\\(below,n=31\\) +pdf\\(Poisson\\)\\[1/VEM\\] +P\\(trigger,Poisson\\) +P\\(no "
                    "trigger,Poisson\\)\n",
                    ""));
  EXPECT_TRUE(RanAs(RunOrvane(with("tsv")), 0,
                    "^signal_vem\tpdf_n3_per_vem\ttrigger_probability_n3\tpdf_n31_per_vem\tcdf_n31\t"
                    "pdf_poisson_per_vem\ttrigger_probability_poisson\tno_trigger_probability_poisson\n",
                    ""));
  // The curves come in the order of the columns: index 0 is n=3, 1 is n=31 and 2 is the Poisson
  // curve.
  const auto json = nlohmann::json::parse(RunOrvane(with("json")).fOut);
  const auto& points = json.at("curves")[0].at("points");
  // Asserted before the loop, because with no points the loop would check nothing and still pass.
  ASSERT_EQ(points.size(), 3u);
  for (const auto& point : points)  // the same for every signal
    EXPECT_EQ(point.at("trigger_probability"), points[0].at("trigger_probability"));
  // With 31 muons the key stays cdf, as this is above the limit for a trigger probability.
  EXPECT_TRUE(json.at("curves")[1].at("points")[0].contains("cdf"));
  EXPECT_TRUE(json.at("curves")[2].at("points")[0].contains("no_trigger_probability"));
}

// What the library logs about a data file it cannot use is the reason of the
// failure and joins its one line; a FIFO is refused at once, not waited on.
TEST(TankResponseCommand, DataFileFailuresAreOneLineWithTheirReason)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string fifo = (folder.GetPath() / "fifo").string();
  // Nothing ever opens the FIFO for writing, so a plain blocking open for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (folder.GetPath() / "missing.root").string();
  const std::string skelmarMissing =
      folder.Write("missing.xml", "<SkelmarTankResponse><DataFile>" + missing + "</DataFile></SkelmarTankResponse>");
  const std::string skelmarFifo =
      folder.Write("fifo.xml", "<SkelmarTankResponse><DataFile>" + fifo + "</DataFile></SkelmarTankResponse>");
  const std::vector<std::string> station{"--theta", "70", "--r", "1000", "--muons", "2"};
  const auto run = [&station](const std::string& config) {
    std::vector<std::string> arguments{"tank-response", "--config", config};
    arguments.insert(arguments.end(), station.begin(), station.end());
    return RunOrvane(arguments);
  };
  // The path is expected twice, in the logged message and in the reason in brackets, and the
  // closing \n$ rules out further lines. The paths go into the pattern unescaped, so their dots
  // match any character.
  EXPECT_TRUE(RanAs(run(skelmarMissing), 1, "^$",
                    "^orvane: tank-response: ERROR: could not open file " + missing + " \\(" + missing +
                        ": cannot open: No such file or directory\\)\n$"));
  EXPECT_TRUE(RanAs(run(skelmarFifo), 1, "^$",
                    "^orvane: tank-response: ERROR: could not open file " + fifo + " \\(" + fifo +
                        ": cannot open: a FIFO, not a regular file\\)\n$"));
  // Here the FIFO is the configuration itself, not a data file named by one, so the refusal comes
  // from reading the XML.
  EXPECT_TRUE(RanAs(run(fifo), 1, "^$",
                    "^orvane: tank-response: cannot read XML file " + fifo + ": a FIFO, not a regular file\n$"));
}

// An unsigned count once read "-3" as 18446744073709551613 muons.
TEST(TankResponseCommand, MuonCountsAreWholeNumbersInTheirStatedRange)
{
  // Ends with --muons, so that the value appended in the loop becomes its argument.
  const std::vector<std::string> base{
      "tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70", "--r", "1000", "--muons"};
  // Covers a negative number, a fraction, exponent notation and twenty nines, which exceed the
  // largest 64-bit unsigned value of about 1.8e19.
  for (const std::string muons : {"-3", "2.5", "1e3", "99999999999999999999"}) {
    std::vector<std::string> arguments = base;
    arguments.push_back(muons);
    EXPECT_TRUE(RanAs(RunOrvane(arguments), 2, "^$", "^orvane: tank-response: --muons: "));
  }
  // The help has to state the same limits as the error message for -3 in the first test.
  EXPECT_TRUE(RanAs(RunOrvane({"tank-response", "--help"}), 0, "--muons INT:whole number 0 to 1000000000", ""));
}

}  // namespace
