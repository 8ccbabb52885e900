/*
 * Turns --format or --json into a Format through callbacks that write to the caller's variable,
 * which must outlive parsing and keeps its initial value when neither is given.
 */
#include "OutputFormat.h"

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
            // The final eText stands for "text" alone, as IsMember rejects other names.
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
  // NaN and infinity are written as null.
  out << json.dump(2) << '\n';
}

}  // namespace orvane
