// SPDX-License-Identifier: BSD-3-Clause
// The configuration reference of the documentation lists, for every model,
// exactly the elements its constructor asks the configuration tree for:
// each example configuration is built with a
// utl::ChildRequestRecorder watching, and the recorded requests are compared
// with docs/configuration.json, the list the reference tables are made from.

#include <tls/EMComponent.h>
#include <tls/MuonProfile.h>
#include <tls/TankResponseFactory.h>
#include <tls/VTankResponse.h>
#include <utl/Branch.h>
#include <utl/Reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks docs/configuration.json against the elements that model constructors really request. For
// each entry of kModels, the parameterized test opens the example configuration named in the
// reference, builds the model while a recorder listens, and compares the two sets of element paths
// in both directions. A separate test compares the model names themselves, so a new model needs
// both a kModels entry and a documented one.
const fs::path kSource = ORVANE_SOURCE_DIR;

// Parsed anew at each call, inside the running test, so a missing or malformed file throws there
// and not at program start.
nlohmann::json
Reference()
{
  std::ifstream file(kSource / "docs" / "configuration.json");
  return nlohmann::json::parse(file);
}

// The name serves as key in the reference, as expected top element of the example and as suffix of
// the test name.
struct Family {
  const char* fModel;
  std::function<void(const utl::Branch&)> fBuild;
};

// The model is discarded at once; only the requests made while it is built matter.
void
BuildTankResponse(const utl::Branch& element)
{
  tls::TankResponseFactory::Create(element);
}

void
BuildEMComponent(const utl::Branch& element)
{
  tls::EMComponent model(element);
}

void
BuildMuonProfile(const utl::Branch& element)
{
  tls::MuonProfile model(element);
}

// Found by GoogleTest through the argument's namespace; without it a failing parameter would be
// shown as raw bytes.
void
PrintTo(const Family& family, std::ostream* out)
{
  *out << family.fModel;
}

const Family kModels[] = {
    {"SimpleTankResponse", BuildTankResponse},      {"TabularTankResponse", BuildTankResponse},
    {"OndrelInterTankResponse", BuildTankResponse}, {"SkelmarTankResponse", BuildTankResponse},
    {"SimpleEMComponent", BuildEMComponent},        {"EMComponentZor", BuildEMComponent},
    {"ZeroEMComponent", BuildEMComponent},          {"ParametricMuonProfile", BuildMuonProfile},
    {"OndrelMuonProfile", BuildMuonProfile},
};

// The example configuration of `model`; the interpolated model's data are
// written by the generator into the build tree, so its configuration is
// read from a copy beside them.
fs::path
ExampleConfiguration(const nlohmann::json& entry)
{
  const fs::path example = kSource / entry.at("example").get<std::string>();
  // The choice depends on the name of the example's folder, not on the model name.
  if (example.parent_path().filename() != "OndrelInterTankResponse")
    return example;
  const fs::path copy = fs::path(ORVANE_ONDREL_EXAMPLE_DIR) / example.filename();
  // Overwrites the copy of an earlier run, so a changed example takes effect.
  fs::copy_file(example, copy, fs::copy_options::overwrite_existing);
  return copy;
}

class ConfigurationReference : public testing::TestWithParam<Family> {};

TEST_P(ConfigurationReference, ListsEveryElementTheModelReads)
{
  const Family& family = GetParam();
  const nlohmann::json reference = Reference();
  ASSERT_TRUE(reference.at("models").contains(family.fModel)) << family.fModel << " is not documented";
  const nlohmann::json& entry = reference.at("models").at(family.fModel);
  std::vector<std::string> documented;
  for (const nlohmann::json& element : entry.at("elements"))
    documented.push_back(element.at("element").get<std::string>());

  const utl::Branch element = utl::Reader(ExampleConfiguration(entry).string(), utl::Reader::eNONE).GetTopBranch();
  ASSERT_EQ(element.GetName(), family.fModel);
  std::vector<std::string> read;
  {
    // Lives only around the build, so that the requests compared are those of the constructor.
    utl::ChildRequestRecorder recorder;
    family.fBuild(element);
    const std::string prefix = element.GetPath() + "/";
    for (const std::string& request : recorder.GetRequests()) {
      // Requests are full paths. Cutting off the element's own path and slash leaves the relative
      // form that the reference uses, nested elements keeping their inner slashes.
      ASSERT_EQ(request.compare(0, prefix.size(), prefix), 0) << request << " lies outside " << prefix;
      read.push_back(request.substr(prefix.size()));
    }
  }
  // Sets drop repeated requests for one element and give the sorted order that set_difference
  // requires.
  const std::set<std::string> readSet(read.begin(), read.end()), documentedSet(documented.begin(), documented.end());
  std::vector<std::string> undocumented, unread;
  std::set_difference(readSet.begin(), readSet.end(), documentedSet.begin(), documentedSet.end(),
                      std::back_inserter(undocumented));
  std::set_difference(documentedSet.begin(), documentedSet.end(), readSet.begin(), readSet.end(),
                      std::back_inserter(unread));
  EXPECT_THAT(undocumented, testing::IsEmpty()) << family.fModel << " reads elements docs/configuration.json lacks";
  EXPECT_THAT(unread, testing::IsEmpty())
      << "docs/configuration.json lists elements " << family.fModel << " does not read";
  // The set hides duplicates in the documentation, so the sizes are compared to reveal them.
  EXPECT_EQ(documented.size(), documentedSet.size()) << "an element listed twice for " << family.fModel;
}

INSTANTIATE_TEST_SUITE_P(Models, ConfigurationReference, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<Family>& model) { return std::string(model.param.fModel); });

TEST(ConfigurationReference, DocumentsNoModelThatDoesNotExist)
{
  const nlohmann::json reference = Reference();
  std::vector<std::string> documented;
  for (const auto& [name, entry] : reference.at("models").items())
    documented.push_back(name);
  std::vector<std::string> known;
  for (const Family& family : kModels)
    known.push_back(family.fModel);
  // Both lists are sorted because kModels is grouped by kind of model, and the comparison below
  // depends on order.
  std::sort(documented.begin(), documented.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(documented, known);
}

}  // namespace
