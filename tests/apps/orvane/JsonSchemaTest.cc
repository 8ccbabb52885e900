// SPDX-License-Identifier: BSD-3-Clause
// docs/json.md is the schema of the JSON output: each of its examples is run
// as written, and the output must have the example's fields in the same
// order with the same types (values may differ; an example's arrays may be
// shortened, their elements stand for all).

#include <common/CommandLineRun.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Example {
  std::vector<std::string> fArguments;  // after "orvane"
  Json fJson;
  std::string fCommand;
};

std::vector<Example>
DocumentedExamples()
{
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/docs/json.md");
  std::vector<Example> examples;
  std::string line;
  std::string command;
  while (std::getline(in, line)) {
    if (line.rfind("`orvane ", 0) == 0 && line.back() == '`') {
      command = line.substr(1, line.size() - 2);
      continue;
    }
    if (line != "```json")
      continue;
    std::string block;
    while (std::getline(in, line) && line != "```")
      block += line + "\n";
    Example example;
    example.fCommand = command;
    example.fJson = Json::parse(block);
    std::istringstream words(command.substr(7));
    for (std::string word; words >> word;)  // the examples' paths are relative to the repository's top
      example.fArguments.push_back(word.rfind("examples/", 0) == 0 ? std::string(ORVANE_SOURCE_DIR) + "/" + word
                                                                   : word);
    examples.push_back(example);
    command.clear();
  }
  return examples;
}

std::string
Kind(const Json& json)
{
  if (json.is_number_float() || json.is_null())  // a non-finite number is written as null
    return "number";
  if (json.is_number())
    return "integer";
  return json.type_name();
}

void
ExpectSameShape(const Json& documented, const Json& output, const std::string& where)
{
  ASSERT_EQ(Kind(output), Kind(documented)) << where;
  if (documented.is_object()) {
    std::vector<std::string> want, got;
    for (const auto& item : documented.items())
      want.push_back(item.key());
    for (const auto& item : output.items())
      got.push_back(item.key());
    ASSERT_EQ(got, want) << where;
    for (const std::string& key : want)
      ExpectSameShape(documented[key], output[key], where + "." + key);
  } else if (documented.is_array() && !documented.empty()) {
    for (std::size_t i = 0; i < output.size(); ++i)
      ExpectSameShape(documented[std::min(i, documented.size() - 1)], output[i], where + "[" + std::to_string(i) + "]");
  }
}

TEST(JsonSchema, EveryDocumentedExampleMatchesTheOutput)
{
  const std::vector<Example> examples = DocumentedExamples();
  ASSERT_GE(examples.size(), 9u) << "docs/json.md: fewer examples than expected";
  std::vector<std::string> subcommands;
  for (const Example& example : examples) {
    ASSERT_FALSE(example.fCommand.empty()) << "a JSON block of docs/json.md without its command above it";
    const auto run = orvane::test::RunOrvane(example.fArguments);
    ASSERT_EQ(run.fStatus, 0) << example.fCommand << "\n" << run.fError;
    ExpectSameShape(example.fJson, Json::parse(run.fOut), example.fCommand);
    subcommands.push_back(example.fArguments[0] == "root" ? "root " + example.fArguments[1] : example.fArguments[0]);
  }
  for (const char* subcommand : {"tank-response", "em-ratio", "muon-profile", "pe", "root ls", "root dump"})
    EXPECT_NE(std::find(subcommands.begin(), subcommands.end(), subcommand), subcommands.end())
        << "docs/json.md has no example of " << subcommand;
}

}  // namespace
