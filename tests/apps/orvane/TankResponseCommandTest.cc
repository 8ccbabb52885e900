// orvane tank-response on the shipped examples: what it prints, on which
// stream, and the one-line errors. (The models are one instance per process:
// every case here uses the same configuration of a model.)

#include <common/CommandLineRun.h>

#include <gtest/gtest.h>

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

}  // namespace
