// SPDX-License-Identifier: BSD-3-Clause
// Every subcommand in text, tsv and JSON on the shipped examples: standard
// output holds only the results (the models' progress, the simulator's
// messages and the warnings are on standard error), JSON parses with
// snake_case names, and tsv is a header of named columns over rows of the
// same width.

#include <common/CommandLineRun.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ExampleFile;
using orvane::test::RunOrvane;

// Runs a fixed list of subcommands in each output format and checks what reaches standard output.
// Commands gives the argument lists and the main test appends the format, runs the tool, looks for
// stray messages, and then hands JSON to ExpectSnakeCase and tsv to ExpectTsv, which splits it
// with Lines and Fields. Text output is checked only for being non-empty and free of messages. The
// last test picks commands by their position in the list, so the order of Commands matters.
std::vector<std::string>
Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Splits at each tab and keeps empty fields, so "a\t\tb" gives "a", "" and "b", and a line without
// a tab gives one field. This makes the width check in ExpectTsv see a missing value as an empty
// field and not as a shorter row.
std::vector<std::string>
Fields(const std::string& line)
{
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

bool
IsNumber(const std::string& text)
{
  // An empty field does not count as a number, so a blank cell in a numeric column fails.
  if (text.empty())
    return false;
  std::size_t end = 0;
  try {
    // stod stops at the first character it cannot use, so "12abc" converts with end at 2 and is
    // turned down by the size comparison below. It throws for text without a number and for one
    // out of range. The spellings inf and nan are accepted.
    std::stod(text, &end);
  } catch (const std::exception&) {
    return false;
  }
  return end == text.size();
}

// Walks the whole document, adding each key to the path that a failure prints, such as "a.b". The
// elements of an array share the path of the array. Numbers and strings end the recursion without
// a check, since only names are tested.
void
ExpectSnakeCase(const nlohmann::json& json, const std::string& where)
{
  static const std::regex snake("^[a-z][a-z0-9_]*$");
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      EXPECT_TRUE(std::regex_match(key, snake)) << where << ": " << key;
      ExpectSnakeCase(value, where + "." + key);
    }
  } else if (json.is_array()) {
    for (const auto& value : json)
      ExpectSnakeCase(value, where);
  }
}

// What a model or the simulator prints, and the tool's own messages: none
// of it may reach standard output.
void
ExpectOnlyResults(const orvane::test::CommandLineRun& run, const std::string& where)
{
  for (const std::string& line : Lines(run.fError)) {
    // An empty string is found in any text, so a blank line on standard error would otherwise fail
    // the check.
    if (!line.empty()) {
      EXPECT_EQ(run.fOut.find(line), std::string::npos) << where << ": \"" << line << "\" on standard output";
    }
  }
  // These are fragments, so a message is also caught when it differs in detail between the two
  // streams.
  for (const char* noise : {"Reading ", "convolving", "warning", "orvane:", "[outside", "..."})
    EXPECT_EQ(run.fOut.find(noise), std::string::npos) << where << ": " << noise << " on standard output";
}

void
ExpectTsv(const std::string& out, const std::string& where)
{
  // Texts, not numbers, in these columns.
  static const std::set<std::string> texts{"curve", "name", "class", "title"};
  static const std::regex column("^[a-z][a-z0-9_]*$");
  const std::vector<std::string> lines = Lines(out);
  // Needs the header and at least one row. An ASSERT here leaves only this function, and the
  // calling test goes on with the next format.
  ASSERT_GE(lines.size(), 2u) << where << ":\n" << out;
  const std::vector<std::string> header = Fields(lines[0]);
  for (const std::string& name : header)
    EXPECT_TRUE(std::regex_match(name, column)) << where << ": column " << name;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    // Checked before the loop below, which uses the field index on the header too and would run
    // past it for a wider row.
    ASSERT_EQ(fields.size(), header.size()) << where << " line " << i + 1 << ": " << lines[i];
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (!texts.count(header[c])) {
        EXPECT_TRUE(IsNumber(fields[c])) << where << " line " << i + 1 << " column " << header[c] << ": " << fields[c];
      }
    }
  }
}

// LibraryMessagesGoToStandardError uses the entries at 2, 3 and 8, the two models that report
// convolving and the pe run at 3000 GeV. Insert new commands after these, or adapt the indices
// there.
std::vector<std::vector<std::string>>
Commands()
{
  const std::string simple = ExampleFile("SimpleTankResponse.xml");
  return {
      {"tank-response", "--config", simple, "--theta", "70", "--r", "1000", "--muons", "1", "3", "--mean-muons", "2.5",
       "--table", "0:6:0.5"},
      {"tank-response", "--config", simple, "--theta", "70", "--r", "1000", "--muons", "3"},
      // Both print their construction progress on standard output.
      {"tank-response", "--config", ExampleFile("TabularTankResponse.xml"), "--theta", "70", "--r", "1000",
       "--mean-muons", "4.5", "--table", "0:14:2"},
      {"tank-response", "--config", ExampleFile("SkelmarTankResponse.xml"), "--theta", "75", "--r", "1000", "--muons",
       "3", "--table", "0:8:1"},
      {"em-ratio", "--config", ExampleFile("EMComponent/EMComponentZor.xml"), "--theta", "65", "--phi", "0", "--x", "0",
       "--y", "1000"},
      {"em-ratio", "--config", ExampleFile("EMComponent/EMComponents.xml"), "--theta", "50", "--phi", "20", "--x",
       "300", "--y", "400", "--grid", "20:8000:x2"},
      {"muon-profile", "--config", ExampleFile("ParametricMuonProfile.xml"), "--theta", "70", "--phi", "30", "--energy",
       "1e19", "--x", "600", "--y", "800"},
      {"muon-profile", "--config", ExampleFile("OndrelMuonProfile.xml"), "--theta", "80", "--phi", "40", "--energy",
       "3e19", "--map", "--grid", "-6000:6000:3000"},
      // The simulator prints what it reads on standard output; 3000 GeV is outside its grid.
      {"pe", "--data", ExampleFile("TabulatedTankSimulator"), "--particle", "muon", "--energy", "3000", "--theta", "60",
       "--mean"},
      {"pe", "--data", ExampleFile("TabulatedTankSimulator"), "--particle", "electron", "--energy", "0.05", "--theta",
       "30", "--samples", "2000", "--seed", "7"},
      {"root", "ls", ExampleFile("OndrelMuonDensity.root")},
      {"root", "dump", ExampleFile("skelmar-single-muon.root"), "p70_1"},
      {"root", "dump", ExampleFile("OndrelMuonDensity.root"), "h66030"},
  };
}

TEST(OutputFormat, EverySubcommandPrintsOnlyResultsInEveryFormat)
{
  for (const std::vector<std::string>& command : Commands()) {
    for (const char* format : {"text", "tsv", "json"}) {
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"--format", format});
      std::string where;
      // Shortens paths to their last part for the failure messages. Without a slash rfind gives
      // npos, and npos + 1 wraps to 0, so the argument is kept whole.
      for (const std::string& argument : arguments)
        where += argument.substr(argument.rfind('/') + 1) + " ";
      const auto run = RunOrvane(arguments);
      ASSERT_EQ(run.fStatus, 0) << where << "\n" << run.fError;
      ASSERT_FALSE(run.fOut.empty()) << where;
      ExpectOnlyResults(run, where);
      if (std::string(format) == "json") {
        nlohmann::json json;
        // The parse takes the whole of standard output, so one stray line before or after the
        // document fails here.
        ASSERT_NO_THROW(json = nlohmann::json::parse(run.fOut)) << where << ":\n" << run.fOut;
        ExpectSnakeCase(json, where);
      } else if (std::string(format) == "tsv") {
        ExpectTsv(run.fOut, where);
      }
    }
  }
}

// The models' progress, the simulator's messages (printed on standard
// output by the library) and the warnings do reach standard error, so the
// test above is not vacuous.
TEST(OutputFormat, LibraryMessagesGoToStandardError)
{
  const std::vector<std::vector<std::string>> commands = Commands();
  // The tabular model prints its progress where it builds all its tables
  // at construction.
  const std::string tabular = orvane::test::ProcessTemporaryDirectory() + "tabular-full-build.xml";
  std::ofstream(tabular) << "<TabularTankResponse><NMuons> 5 </NMuons><DataFile>"
                         << ExampleFile("TabularTankResponse.data.xml")
                         << "</DataFile><PDFSmoothing> 2 </PDFSmoothing><BuildAllTables> true </BuildAllTables>"
                            "</TabularTankResponse>";
  std::vector<std::string> full = commands[2];
  for (std::size_t k = 0; k + 1 < full.size(); ++k)
    if (full[k] == "--config")
      full[k + 1] = tabular;
  EXPECT_NE(RunOrvane(full).fError.find("TabularTankResponse convolving"), std::string::npos);
  EXPECT_NE(RunOrvane(commands[3]).fError.find("SkelmarTankResponse convolving"), std::string::npos);
  const auto run = RunOrvane(commands[8]);
  EXPECT_NE(run.fError.find("Reading "), std::string::npos) << run.fError;
  EXPECT_NE(run.fError.find("outside the simulator's grid"), std::string::npos) << run.fError;
}

}  // namespace
