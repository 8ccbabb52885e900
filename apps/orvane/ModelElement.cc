#include "ModelElement.h"

#include "UsageError.h"

#include <utl/Reader.h>

#include <algorithm>
#include <vector>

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
  struct Family {
    const char* fCommand;
    const char* fWhat;
    std::vector<std::string> fModels;
  };
  static const Family kFamilies[] = {
      {"tank-response",
       "a tank response model",
       {"SimpleTankResponse", "TabularTankResponse", "OndrelInterTankResponse", "SkelmarTankResponse"}},
      {"em-ratio", "an EM component model", {"SimpleEMComponent", "EMComponentZor", "ZeroEMComponent"}},
      {"muon-profile", "a muon profile model", {"ParametricMuonProfile", "OndrelMuonProfile"}},
  };
  const std::string marker = " class: ";
  const auto at = message.find(marker);
  if (message.rfind("unknown ", 0) != 0 || at == std::string::npos)
    return false;
  const std::string name = message.substr(at + marker.size());
  for (const Family& family : kFamilies) {
    if (command == family.fCommand) {
      std::string known;
      for (const std::string& model : family.fModels)
        known += (known.empty() ? "" : ", ") + model;
      message += "; " + command + " knows " + known;
    }
  }
  for (const Family& family : kFamilies)
    if (command != family.fCommand &&
        std::find(family.fModels.begin(), family.fModels.end(), name) != family.fModels.end())
      message += "; " + name + " is " + family.fWhat + ": use orvane " + family.fCommand;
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
