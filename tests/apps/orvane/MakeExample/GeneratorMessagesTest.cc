// SPDX-License-Identifier: BSD-3-Clause
// Every generator says on standard error what it wrote (the files, their
// sizes, what is in them) and writes nothing on standard output.

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the make-example generators in one temporary folder and checks the closing message each
// leaves on standard error. Four of them are compared word for word, with the file size read from
// disk after the run and put in place of @. The tank simulator, which writes many files, is
// checked only up to the opening bracket of its message. The settings are kept small to make the
// runs short.
TEST(Generators, SayWhatTheyWrote)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string dir = folder.GetPath().string();
  const auto size = [](const std::string& path) { return std::to_string(std::filesystem::file_size(path)); };
  struct Case {
    std::vector<std::string> fArguments;
    std::string fFile;     // whose size the message gives
    std::string fMessage;  // the message, with @ for that size
  };
  // The counts follow from the arguments: 60:62:2 gives two zeniths and 2:3:1 two distances, hence
  // 4 histograms. Changing an option here means changing its message too.
  const Case cases[] = {
      {{"tabular", "-o", dir + "/tabular.xml", "--zenith", "60:62:2", "--log-r", "2:3:1", "--tracks", "20"},
       dir + "/tabular.xml",
       "orvane: wrote " + dir + "/tabular.xml (4 histograms of 200 bins, 2 zeniths x 2 distances, @ bytes)\n"},
      {{"skelmar", "-o", dir + "/skelmar.root", "--tracks", "20", "--muons", "100"},
       dir + "/skelmar.root",
       "orvane: wrote " + dir + "/skelmar.root (15 TH1D p60_1 ... p88_1 of 300 bins, @ bytes)\n"},
      {{"ondrel-inter", "-o", dir, "--tracks", "20"},
       dir + "/ondrel-inter-signals.root",
       "orvane: wrote " + dir + "/ondrel-inter-signals.root (960 TH1D, @ bytes) and the silent-tank tables " + dir +
           "/ondrel-inter-silent.txt and " + dir + "/ondrel-inter-silent-sim.txt (480 lines each)\n"},
      {{"ondrel-muon-profile", "-o", dir + "/maps.root", "--zenith", "60:62:2", "--bins", "5"},
       dir + "/maps.root",
       "orvane: wrote 74 density maps (zenith 60 to 62 deg, 5 x 5 bins over +-4100 m) to " + dir +
           "/maps.root (@ bytes)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"make-example"};
    arguments.insert(arguments.end(), c.fArguments.begin(), c.fArguments.end());
    const auto run = orvane::test::RunOrvane(arguments);
    ASSERT_EQ(run.fStatus, 0) << c.fArguments[0] << ": " << run.fError;
    EXPECT_EQ(run.fOut, "") << c.fArguments[0];
    std::string message = c.fMessage;
    // The size is known only once the generator has run. Only the first @ is replaced, so the
    // folder's path must not contain one.
    message.replace(message.find('@'), 1, size(c.fFile));
    // Searching from the end skips earlier output such as warnings. The comparison then runs to
    // the end of the stream, so nothing may follow the message.
    const std::size_t at = run.fError.rfind("orvane: wrote ");
    ASSERT_NE(at, std::string::npos) << run.fError;
    EXPECT_EQ(run.fError.substr(at), message);
  }
  const auto toy =
      orvane::test::RunOrvane({"make-example", "tank-simulator", "-o", dir + "/tanksim", "--entries", "1"});
  ASSERT_EQ(toy.fStatus, 0) << toy.fError;
  EXPECT_EQ(toy.fOut, "");
  EXPECT_NE(
      toy.fError.find("orvane: wrote 1729 Geant4 result files of 1 entries under " + dir + "/tanksim/g4files-2010 ("),
      std::string::npos)
      << toy.fError;
}

}  // namespace
