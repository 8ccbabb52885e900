// SPDX-License-Identifier: BSD-3-Clause
#include "OutputFormat.h"

#include <utl/Units.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

namespace orvane {

void
AddFormatOption(CLI::App& command, Format& format)
{
  command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& name) {
            format = name == "json" ? Format::eJson : name == "tsv" ? Format::eTsv : Format::eText;
          },
          "Output format: text (for people), tsv (a header line naming each column with its unit, then "
          "tab-separated values) or json")
      ->check(CLI::IsMember({"text", "tsv", "json"}))
      ->option_text("text|tsv|json");
  command.add_flag_callback(
      "--json", [&format] { format = Format::eJson; }, "The same as --format json");
}

void
PrintJson(std::ostream& out, const nlohmann::ordered_json& json)
{
  out << json.dump(2) << '\n';
}

double
Degrees(const double radians)
{
  const double degrees = radians / utl::degree;
  if (!std::isfinite(degrees))
    return degrees;
  for (int digits = 1; digits <= 17; ++digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, degrees);
    const double candidate = std::strtod(text, nullptr);
    if (candidate * utl::degree == radians)
      return candidate;
  }
  return degrees;
}

nlohmann::ordered_json
RangeLimit(const double value)
{
  if (!std::isfinite(value) || std::fabs(value) == std::numeric_limits<double>::max())
    return nullptr;
  return value;
}

}  // namespace orvane
