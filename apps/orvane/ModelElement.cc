/*
 * Looks up the configuration element a model is built from, extends the error text when its class
 * is unknown, and records its origin for JSON output. FindModelElement runs first; its branch then
 * goes to the model's constructor and to ConfigJson, while AddKnownModels works from the catch
 * block of WithKnownModels.
 */
#include "ModelElement.h"

#include "UsageError.h"

#include <tls/ModelRegistry.h>
#include <utl/Reader.h>

namespace orvane {

utl::Branch
FindModelElement(const std::string& configFile, const std::string& name)
{
  const utl::Branch top = utl::Reader(configFile).GetTopBranch();
  if (name.empty())
    return top;
  if (const utl::Branch found = utl::FindFirstElement(top, name))
    return found;
  throw UsageError("no element <" + name + "> in " + configFile);
}

bool
AddKnownModels(const std::string& command, std::string& message)
{
  // The subcommand that evaluates each family.
  struct Family {
    const char* fCommand;
    tls::ModelFamily fFamily;
  };
  static const Family kFamilies[] = {
      {"tank-response", tls::ModelFamily::eTankResponse},
      {"em-ratio", tls::ModelFamily::eEMComponent},
      {"muon-profile", tls::ModelFamily::eMuonProfile},
  };
  const std::string marker = " class: ";
  const auto at = message.find(marker);
  // Searching from position 0 makes rfind a prefix test; returning false lets WithKnownModels
  // rethrow the original exception.
  if (message.rfind("unknown ", 0) != 0 || at == std::string::npos)
    return false;
  const std::string name = message.substr(at + marker.size());
  for (const Family& family : kFamilies)
    if (command == family.fCommand)
      message += "; " + command + " knows " + tls::ModelNames(family.fFamily);
  // For em-ratio with a class that FindModel knows under eMuonProfile, this adds "use orvane
  // muon-profile".
  for (const Family& family : kFamilies)
    if (command != family.fCommand && tls::FindModel(family.fFamily, name))
      message += "; " + name + " is " + tls::FamilyDescription(family.fFamily) + ": use orvane " + family.fCommand;
  return true;
}

nlohmann::ordered_json
ConfigJson(const std::string& configFile, const utl::Branch& element)
{
  nlohmann::ordered_json config;
  config["file"] = configFile;
  config["element"] = element.GetPath();
  return config;
}

}  // namespace orvane
