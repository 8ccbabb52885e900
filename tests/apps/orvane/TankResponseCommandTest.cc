// orvane tank-response on the shipped examples: what it prints, on which
// stream, and the one-line errors. (The models are one instance per process:
// every case here uses the same configuration of a model.)

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using orvane::test::ExampleFile;
using orvane::test::RanAs;
using orvane::test::RunOrvane;

const std::string kData = std::string(ORVANE_SOURCE_DIR) + "/tests/apps/orvane/data/";

TEST(TankResponseCommand, SimpleModelOutputsAndErrors)
{
  const std::string simple = ExampleFile("SimpleTankResponse.xml");
  const std::vector<std::string> station{"--config", simple, "--theta", "70", "--r", "1000"};
  const auto with = [&station](std::vector<std::string> more) {
    std::vector<std::string> arguments{"tank-response"};
    arguments.insert(arguments.end(), station.begin(), station.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  orvane::test::ExpectRuns({
      {with({"--muons", "3"}), 0, "mean +4\\.03001057157909[0-9]* VEM", ""},
      {with({"--mean-muons", "2.5", "--table", "0:4:2"}), 0, "cdf\\(above\\).*\n0 +[0-9.e-]+ +0\\.[0-9]+ +0\\.9", ""},
      {with({"--mean-muons", "2.5", "--json"}), 0, "\"stdev\": 2\\.157312634694", ""},
      {with({}), 1, "^$", "^orvane: tank-response: give --muons N or --mean-muons MU\n$"},
      {with({"--muons", "1", "--table", "1:2"}), 1, "^$", "--table: expected FROM:TO:STEP"},
      {with({"--muons", "1", "--nonsense"}), 2, "^$", "^orvane: [^\n]*--nonsense[^\n]*\n$"},
      {with({"--model", "Tabular", "--muons", "1"}), 1, "^$", "^orvane: no element <Tabular> in"},
      {{"tank-response", "--config", kData + "UnknownModel.xml", "--theta", "70", "--r", "1000", "--muons", "1"},
       1,
       "^$",
       "^orvane: unknown TankResponse class: Foo\n$"},
  });
}

TEST(TankResponseCommand, JsonIsAloneOnStandardOutput)
{
  // The tabular model prints its progress while it builds its tables.
  const auto run = RunOrvane({"tank-response", "--config", ExampleFile("TabularTankResponse.xml"), "--theta", "70",
                              "--r", "1000", "--muons", "3", "--json"});
  EXPECT_TRUE(RanAs(run, 0, "^\\{\n  \"mean\": [^\n]*\n(.*\n)*\\}\n$", "TabularTankResponse convolving"));
}

// What the library logs about a data file it cannot use is the reason of the
// failure and joins its one line; a FIFO is refused at once, not waited on.
TEST(TankResponseCommand, DataFileFailuresAreOneLineWithTheirReason)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string fifo = (folder.GetPath() / "fifo").string();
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
  EXPECT_TRUE(RanAs(run(skelmarMissing), 1, "^$",
                    "^orvane: ERROR: could not open file " + missing + " \\(" + missing +
                        ": cannot open: No such file or directory\\)\n$"));
  EXPECT_TRUE(RanAs(run(skelmarFifo), 1, "^$",
                    "^orvane: ERROR: could not open file " + fifo + " \\(" + fifo +
                        ": cannot open: a FIFO, not a regular file\\)\n$"));
  EXPECT_TRUE(RanAs(run(fifo), 1, "^$", "^orvane: cannot read XML file " + fifo + ": a FIFO, not a regular file\n$"));
}

// An unsigned count once read "-3" as 18446744073709551613 muons.
TEST(TankResponseCommand, MuonCountsAreWholeNumbersInTheirStatedRange)
{
  const std::vector<std::string> base{
      "tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70", "--r", "1000", "--muons"};
  for (const std::string muons : {"-3", "2.5", "1e3", "99999999999999999999"}) {
    std::vector<std::string> arguments = base;
    arguments.push_back(muons);
    EXPECT_TRUE(RanAs(RunOrvane(arguments), 2, "^$", "^orvane: --muons: "));
  }
  EXPECT_TRUE(RanAs(RunOrvane({"tank-response", "--help"}), 0, "--muons UINT:whole number 0 to 1000000000", ""));
}

}  // namespace
