// The orvane command line as a whole: version, the order of the help, and
// the generators' former names.

#include <common/CommandLineRun.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::test::RanAs;
using orvane::test::RunOrvane;

TEST(CommandLine, PrintsItsVersion)
{
  EXPECT_TRUE(RanAs(RunOrvane({"--version"}), 0, "^orvane " ORVANE_TEST_VERSION "\n$", "^$"));
}

TEST(CommandLine, HelpListsTheUsersCommandsBeforeTheGenerators)
{
  const auto run = RunOrvane({"--help"});
  ASSERT_EQ(run.fStatus, 0);
  std::size_t last = 0;
  for (const char* command : {"\n  tank-response ", "\n  em-ratio ", "\n  muon-profile ", "\n  pe ", "\n  root ",
                              "\nExample data:\n", "\n  make-example "}) {
    const std::size_t at = run.fOut.find(command);
    ASSERT_NE(at, std::string::npos) << command << " in\n" << run.fOut;
    EXPECT_GT(at, last) << command << " in\n" << run.fOut;
    last = at;
  }
  for (const char* former : {"tabular-tank-data", "skelmar-example", "make-ondrel-inter-data", "muon-density-map"})
    EXPECT_EQ(run.fOut.find(former), std::string::npos) << former << " is listed in\n" << run.fOut;
}

TEST(CommandLine, FormerGeneratorNamesAreTheSameCommands)
{
  struct Case {
    std::vector<std::string> fFormer;
    std::string fNew;
  };
  const Case cases[] = {{{"tabular-tank-data"}, "tabular"},
                        {{"skelmar-example"}, "skelmar"},
                        {{"make-ondrel-inter-data"}, "ondrel-inter"},
                        {{"muon-density-map"}, "ondrel-muon-profile"},
                        {{"pe", "generate"}, "tank-simulator"}};
  // The help after its usage line lists the options: the same options,
  // defaults and texts under both names.
  const auto options = [](std::vector<std::string> arguments) {
    arguments.push_back("--help");
    const auto run = RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, 0);
    return run.fOut.substr(run.fOut.find("\nOptions:"));
  };
  for (const Case& c : cases)
    EXPECT_EQ(options(c.fFormer), options({"make-example", c.fNew})) << c.fNew;
}

TEST(CommandLine, NeedsASubcommand)
{
  EXPECT_TRUE(RanAs(RunOrvane({}), 2, "^$", "^orvane: A subcommand is required \\(see orvane --help\\)\n$"));
}

}  // namespace
