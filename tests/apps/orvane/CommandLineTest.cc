// SPDX-License-Identifier: BSD-3-Clause
// The orvane command line as a whole: version, the help, the natural
// mistakes and what they are told, the refused names of 0.1.0, a
// standard output that cannot be written, and the man page.

#include "Progress.h"

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ExampleFile;
using orvane::test::RanAs;
using orvane::test::RunOrvane;

// Runs the orvane program and checks what a shell user sees: exit status, standard output and
// standard error. Most tests hand argument lists to RunOrvane and compare the result with patterns
// through RanAs or ExpectRuns, or search the captured text directly. Status 0 goes with an answer,
// even one that carries a warning, 2 with a command line that cannot be parsed, and 1 with a
// request that fails later. The last tests check the marks in each subcommand's help and the text
// of the progress line, which is computed in this process without running the program.
TEST(CommandLine, PrintsItsVersion)
{
  EXPECT_TRUE(RanAs(RunOrvane({"--version"}), 0, "^orvane " ORVANE_TEST_VERSION "\n$", "^$"));
}

// The order is checked by position: each entry must be found further into the help text than the
// one before it.
TEST(CommandLine, HelpListsTheUsersCommandsBeforeTheGenerators)
{
  const auto run = RunOrvane({"--help"});
  ASSERT_EQ(run.fStatus, 0);
  // Starting from 0 with a strict comparison also means that the first entry cannot stand at the
  // very start of the output.
  std::size_t last = 0;
  // The newline and two spaces before a name, and the space after it, tie the match to an entry of
  // the list. A bare "pe" or "root" would also be found inside other words or in running text.
  for (const char* command : {"\n  tank-response ", "\n  em-ratio ", "\n  muon-profile ", "\n  pe ", "\n  root ",
                              "\nExample data:\n", "\n  make-example ", "\nShell:\n", "\n  completion "}) {
    const std::size_t at = run.fOut.find(command);
    // A missing entry ends the test here, since npos is the largest position and would make every
    // later comparison fail as well.
    ASSERT_NE(at, std::string::npos) << command << " in\n" << run.fOut;
    EXPECT_GT(at, last) << command << " in\n" << run.fOut;
    last = at;
  }
  // The former names must be absent from the whole help text, not just from the list of commands.
  for (const char* former : {"tabular-tank-data", "skelmar-example", "make-ondrel-inter-data", "muon-density-map"})
    EXPECT_EQ(run.fOut.find(former), std::string::npos) << former << " is listed in\n" << run.fOut;
}

// The names and option spellings of 0.1.0's generators are gone: each is an
// unknown subcommand or option, not a quiet alias.
TEST(CommandLine, FormerNamesAndSpellingsAreRefused)
{
  // fUnknown is the word the error message must quote. It is often not the first argument: in "pe
  // generate", pe is a valid command and generate is the word refused.
  struct Case {
    std::vector<std::string> fArguments;
    std::string fUnknown;
  };
  // The last case has the old three-number form of --grid. The option now takes one value, so 10
  // is consumed and 1000 is the first word left over, which is why the message must name 1000. Its
  // other arguments are valid, so nothing else can cause the refusal.
  const Case cases[] = {
      {{"tabular-tank-data"}, "tabular-tank-data"},
      {{"skelmar-example"}, "skelmar-example"},
      {{"make-ondrel-inter-data"}, "make-ondrel-inter-data"},
      {{"muon-density-map"}, "muon-density-map"},
      {{"pe", "generate"}, "generate"},
      {{"make-example", "tabular", "--zenith-min", "60"}, "--zenith-min"},
      {{"make-example", "tabular", "--zenith-max", "62"}, "--zenith-max"},
      {{"make-example", "tabular", "--zenith-step", "2"}, "--zenith-step"},
      {{"make-example", "tabular", "--log-r-min", "2"}, "--log-r-min"},
      {{"make-example", "tabular", "--log-r-max", "3"}, "--log-r-max"},
      {{"make-example", "tabular", "--log-r-step", "1"}, "--log-r-step"},
      {{"make-example", "tabular", "--ds", "0.1"}, "--ds"},
      {{"make-example", "tabular", "--grid", "50"}, "--grid"},
      {{"make-example", "skelmar", "--grid", "50"}, "--grid"},
      {{"make-example", "ondrel-inter", "--output-dir", "x"}, "--output-dir"},
      {{"make-example", "ondrel-inter", "--photoelectrons", "90"}, "--photoelectrons"},
      {{"make-example", "ondrel-inter", "--samples", "50"}, "--samples"},
      {{"make-example", "ondrel-muon-profile", "--zenith-min", "60"}, "--zenith-min"},
      {{"make-example", "ondrel-muon-profile", "--zenith-max", "62"}, "--zenith-max"},
      {{"make-example", "tank-simulator", "--out", "x"}, "--out"},
      {{"em-ratio", "--config", ExampleFile("EMComponent/SimpleEMComponent.xml"), "--theta", "70", "--phi", "0", "--x",
        "0", "--y", "500", "--grid", "10", "1000", "3"},
       "1000"},
  };
  // Expectations rather than assertions are used in this loop, so one name that is accepted again
  // does not hide the others.
  for (const Case& c : cases) {
    const auto run = RunOrvane(c.fArguments);
    EXPECT_EQ(run.fStatus, 2) << c.fUnknown << ": " << run.fError;
    EXPECT_NE(run.fError.find(c.fUnknown), std::string::npos) << run.fError;
    // A refused command must leave standard output empty, so that a script reading it does not
    // take an error for a result.
    EXPECT_EQ(run.fOut, "") << c.fUnknown;
  }
}

TEST(CommandLine, NeedsASubcommand)
{
  // The arguments of RanAs are the run, the exit status, the pattern for standard output and the
  // pattern for standard error. "^$" asks for an empty stream, and the parentheses are escaped
  // because they are regex syntax.
  EXPECT_TRUE(RanAs(RunOrvane({}), 2, "^$", "^orvane: A subcommand is required \\(see orvane --help\\)\n$"));
}

TEST(CommandLine, HelpSaysWhereTheExamplesAre)
{
  // The pattern has no anchors, so the sentence may stand anywhere in the help, while standard
  // error must stay empty.
  EXPECT_TRUE(RanAs(RunOrvane({"--help"}), 0, "installed in <prefix>/share/OrvaneTools/examples/", "^$"));
}

// A user's natural mistakes: each is one line naming what is wrong, with the
// closest known name and the subcommand's own --help, and a non-zero exit;
// a doubtful request is answered, with a one-line warning.
TEST(CommandLine, MistakesAreToldInOneLine)
{
  const std::string simple = ExampleFile("SimpleTankResponse.xml");
  const std::string pe = ExampleFile("TabulatedTankSimulator");
  // Each row holds the arguments, the exit status, and the patterns for standard output and
  // standard error. Rows with status 0 still expect a result on standard output beside the
  // warning. A pattern ending in "$" allows no further lines; the one for 1.22 deg leaves it out,
  // because that angle is also below the 60 deg limit and may draw a second warning. 1.22 is a
  // likely slip, being about 69.9 deg in radians. The 3000 GeV row exceeds the grid's 2512 GeV, so
  // only the energy is out of range there.
  orvane::test::ExpectRuns({
      {{"tank-respons", "--config", simple, "--theta", "70", "--r", "1000", "--muons", "3"},
       2,
       "^$",
       "^orvane: unknown subcommand 'tank-respons'; did you mean 'tank-response'\\? \\(see orvane --help\\)\n$"},
      {{"tank-response", "--config", simple, "--thetta", "70", "--r", "1000", "--muons", "3"},
       2,
       "^$",
       "^orvane: tank-response: unknown option '--thetta'; did you mean '--theta'\\? \\(see orvane tank-response "
       "--help\\)\n$"},
      {{"tank-response", "--config", simple, "--r", "1000", "--muons", "3"},
       2,
       "^$",
       "^orvane: tank-response: --theta is required \\(see orvane tank-response --help\\)\n$"},
      {{"tank-response", "--config", simple, "--theta", "70", "--r", "1000", "--muons", "3", "--format", "yaml"},
       2,
       "^$",
       "^orvane: tank-response: --format: yaml not in \\{text,tsv,json\\} \\(see orvane tank-response --help\\)\n$"},
      {{"make-example", "skelmr", "-o", "x.root"},
       2,
       "^$",
       "^orvane: make-example: unknown subcommand 'skelmr'; did you mean 'skelmar'\\? \\(see orvane make-example "
       "--help\\)\n$"},
      {{"tank-response", "--config", simple, "--theta", "1.22", "--r", "1000", "--muons", "3"},
       0,
       "mean ",
       "^orvane: warning: zenith 1.22 deg: did you mean radians\\? --theta is in degrees\n"},
      {{"tank-response", "--config", simple, "--theta", "95", "--r", "1000", "--muons", "3"},
       0,
       "stdev ",
       "^orvane: warning: zenith 95 deg is outside the range 60 to 88 deg of SimpleTankResponse, which evaluates its "
       "formulas there unchanged \\(the values can be unphysical\\)\norvane: warning: SimpleTankResponse gives a "
       "spread of -1.06[0-9]* VEM for n=3 here, which is unphysical\n$"},
      {{"tank-response", "--config", ExampleFile("TabularTankResponse.xml"), "--theta", "30", "--r", "1000", "--muons",
        "3"},
       0,
       "mean ",
       "^orvane: warning: zenith 30 deg is outside the range 60 to 88 deg of "
       "TabularTankResponse, which takes the "
       "values at the nearest edge\n$"},
      {{"muon-profile", "--config", ExampleFile("OndrelMuonProfile.xml"), "--theta", "80", "--phi", "0", "--energy",
        "1e19", "--x", "0", "--y", "1000"},
       0,
       "NMuon ",
       "^orvane: warning: zenith 80 deg is outside the range 60 to 76 deg of OndrelMuonProfile, "},
      {{"pe", "--data", pe, "--particle", "muon", "--energy", "1", "--mean"},
       2,
       "^$",
       "^orvane: pe: --theta is required \\(see orvane pe --help\\)\n$"},
      {{"pe", "--data", pe, "--particle", "muon", "--energy", "3000", "--theta", "60", "--mean"},
       0,
       "^muon  energy 3000 GeV  zenith 60 deg\nmean [0-9.]+ photoelectrons \\([0-9.]+ VEM\\)\n$",
       "\norvane: warning: muon of 3000 GeV at 60 deg is outside the simulator's grid \\(energy 0.01 to 2512 GeV, "
       "zenith 0 to 88 deg\\): the photoelectron numbers are extrapolated\n"},
      {{"tank-response", "--config", ExampleFile("ParametricMuonProfile.xml"), "--theta", "70", "--r", "1000",
        "--muons", "3"},
       1,
       "^$",
       "^orvane: tank-response: unknown TankResponse class: ParametricMuonProfile; tank-response knows "
       "SimpleTankResponse, TabularTankResponse, OndrelInterTankResponse, SkelmarTankResponse; ParametricMuonProfile "
       "is a muon profile model: use orvane muon-profile\n$"},
  });
}

// On Linux, /dev/full can be opened but each write to it fails with "No space left on device".
// That makes a full disk reproducible without filling one.
TEST(CommandLine, AFailedWriteOfTheResultsIsAnError)
{
  // The second argument of RunOrvane is where standard output goes. Output is usually buffered, so
  // the failure may only show when the buffer is flushed, and the program must check for it before
  // it chooses its exit status.
  const auto run = RunOrvane({"tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70",
                              "--r", "1000", "--muons", "3", "--table", "0:8:1"},
                             "/dev/full");
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_EQ(run.fError, "orvane: cannot write the results to standard output: No space left on device\n");
  // Help is written on a different path from results, so its failed write is checked separately.
  EXPECT_EQ(RunOrvane({"--help"}, "/dev/full").fStatus, 1);
  // A file that cannot be written is an error too, and the results are not printed.
  EXPECT_TRUE(RanAs(RunOrvane({"tank-response", "--config", ExampleFile("SimpleTankResponse.xml"), "--theta", "70",
                               "--r", "1000", "--muons", "3", "--table", "0:8:1", "--root", "/dev/full"}),
                    1, "^$",
                    "^orvane: tank-response: /dev/full, byte [0-9]+: write failed: No space left on device\n$"));
}

// The raw page source is searched, not its rendered form, so changes to the markup can fail this
// test even if the page reads the same.
TEST(CommandLine, ManPageHoldsEverySubcommand)
{
  const std::string page = orvane::test::ReadFile(ORVANE_MAN_PAGE);
  // A missing or empty page would fail every search below, so the test stops here and names the
  // path.
  ASSERT_NE(page.find(".TH ORVANE \"1\""), std::string::npos) << ORVANE_MAN_PAGE;
  // The heading must fill its own line. The quotes are optional in the pattern, because man macros
  // accept both .SH SYNOPSIS and .SH "EXIT STATUS".
  for (const char* section : {"SYNOPSIS", "SUBCOMMANDS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"})
    EXPECT_TRUE(std::regex_search(page, std::regex(std::string("\n\\.SH \"?") + section + "\"?\n"))) << section;
  for (const char* word : {"OMP_NUM_THREADS", "ORVANE_TABULAR_KERNEL", "A mistake on the command line"})
    EXPECT_NE(page.find(word), std::string::npos) << word;
  // Each subcommand's own help, headed by its name on a line of its own.
  for (const char* name :
       {"tank-response", "em-ratio", "muon-profile", "pe", "build", "root", "ls", "dump", "make-example", "tabular",
        "skelmar", "ondrel-inter", "ondrel-muon-profile", "tank-simulator", "completion"})
    EXPECT_TRUE(std::regex_search(page, std::regex(std::string("\n *") + name + "\n"))) << name;
  // These are plain searches, so hyphens must appear unescaped in the source: an option written as
  // \-\-theta would not be found.
  for (const char* option : {"--theta FLOAT", "--format text|tsv|json", "--root TEXT", "-o,--output FILE"})
    EXPECT_NE(page.find(option), std::string::npos) << option;
}

}  // namespace

namespace {

// What a command cannot run without is marked so in its --help: REQUIRED
// for an option CLI11 requires, "required" in the text where one of two
// options or a subcommand decides. -o names a file where one file is
// written and a folder where several are, and is never taken to be ".".
TEST(CommandLine, RequiredOptionsAreMarkedInTheHelp)
{
  // fLine is a fragment that the command's own help must contain. A command appears twice where
  // two separate marks are checked, as with tank-response and pe.
  const struct {
    std::vector<std::string> fCommand;
    const char* fLine;
  } cases[] = {
      {{"make-example", "skelmar"}, "-o,--output FILE REQUIRED"},
      {{"make-example", "ondrel-muon-profile"}, "-o,--output FILE REQUIRED"},
      {{"make-example", "tabular"}, "-o,--output FILE REQUIRED"},
      {{"make-example", "ondrel-inter"}, "-o,--output DIR REQUIRED"},
      {{"make-example", "tank-simulator"}, "-o,--output DIR REQUIRED"},
      {{"tank-response"}, "--config TEXT:FILE REQUIRED"},
      {{"tank-response"}, "(this, --mean-muons or both are required)"},
      {{"pe"}, "(table files); required"},
      {{"pe"}, "(this or --samples is required)"},
      {{"pe", "build"}, "--data TEXT REQUIRED"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.fCommand;
    // Asking for help must succeed although the required options are absent, so --help has to take
    // effect before the check for missing options.
    arguments.push_back("--help");
    const auto run = orvane::test::RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_NE(run.fOut.find(c.fLine), std::string::npos) << c.fCommand.back() << ":\n" << run.fOut;
  }
  // The same requirement is now tested by behaviour: with no -o the generator must stop with
  // status 2 instead of choosing a place to write.
  for (const char* generator : {"skelmar", "ondrel-inter", "tank-simulator"}) {
    const auto run = orvane::test::RunOrvane({"make-example", generator});
    EXPECT_EQ(run.fStatus, 2) << generator;
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the given text. What follows it is left open.
    EXPECT_EQ(run.fError.rfind(std::string("orvane: make-example ") + generator + ": --output is required", 0), 0u)
        << run.fError;
  }
}

}  // namespace

namespace {

// The progress line of long work (shown only where standard error is a
// terminal: the other tests, which read it from a file, see none).
TEST(CommandLine, ProgressLineSaysHowFarAndTheTimeLeft)
{
  // The arguments are the label, the steps done, the total and the seconds elapsed. With no step
  // done there is no rate to extrapolate from, so no time is given.
  EXPECT_EQ(orvane::Progress::Line("maps", 0, 333, 0), "maps: 0/333 (0%)");
  // The time left is elapsed time multiplied by remaining steps over finished steps: 10 s x 222 /
  // 111 = 20 s.
  EXPECT_EQ(orvane::Progress::Line("maps", 111, 333, 10), "maps: 111/333 (33%), about 20 s left");
  // Longer times change to minutes: 30 s x 990 / 10 = 2970 s, or 49.5 min, shown as 50.
  EXPECT_EQ(orvane::Progress::Line("maps", 10, 1000, 30), "maps: 10/1000 (1%), about 50 min left");
  // Here 0.1 s x 33 / 300 = 0.011 s, which is worded as under a second rather than rounded to 0 s.
  EXPECT_EQ(orvane::Progress::Line("maps", 300, 333, 0.1), "maps: 300/333 (90%), under a second left");
  // With no steps remaining, the time is dropped altogether.
  EXPECT_EQ(orvane::Progress::Line("maps", 333, 333, 30), "maps: 333/333 (100%)");
  // Off a terminal nothing is written, whatever the steps.
  orvane::Progress progress("maps", 2);
  progress.Step();
  progress.Step();
}

}  // namespace
