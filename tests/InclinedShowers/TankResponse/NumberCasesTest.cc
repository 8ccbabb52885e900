// The library's column of the table of numbers that every entry point takes
// or refuses alike (tests/data/number-cases.json; the Python package, the
// orvane tool and the package's commands are checked against the same table
// by tests/python/test_number_cases.py).

#include <tls/TankResponseFactory.h>
#include <tls/VTankResponse.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

nlohmann::json
Table()
{
  std::ifstream in(std::string(ORVANE_TESTDATA_DIR) + "/number-cases.json");
  return nlohmann::json::parse(in);
}

// "number" for a finite signal mean (never negative), "nan" for none.
std::string
Outcome(const nlohmann::json& setting)
{
  const std::string config =
      std::string(ORVANE_SOURCE_DIR) + "/examples/" + setting.at("model").get<std::string>() + ".xml";
  const std::unique_ptr<tls::VTankResponse> model =
      tls::TankResponseFactory::Create(utl::Reader(config).GetTopBranch());
  const double theta = std::stod(setting.at("theta").get<std::string>()) * utl::degree;
  const double r = std::stod(setting.at("r").get<std::string>());
  double mean = 0;
  if (setting.contains("mean-muons")) {
    double stDev = 0;
    model->PoissonConvolvedMeanAndStDev(mean, stDev, theta, r, std::stod(setting.at("mean-muons").get<std::string>()));
  } else {
    mean = model->Mean(theta, r, std::stoul(setting.at("muons").get<std::string>()));
  }
  if (std::isnan(mean))
    return "nan";
  EXPECT_GE(mean, 0);
  return std::isfinite(mean) ? "number" : "infinite";
}

TEST(NumberCases, TheLibraryAnswersAsTheTableSays)
{
  const nlohmann::json table = Table();
  int checked = 0;
  for (const nlohmann::json& c : table.at("cases")) {
    if (!c.contains("library"))
      continue;
    nlohmann::json setting = table.at("settings").at(c.at("command").get<std::string>());
    setting[c.at("quantity").get<std::string>()] = c.at("value");
    setting["model"] = c.at("model");
    EXPECT_EQ(Outcome(setting), c.at("library").get<std::string>()) << c.dump();
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
