// SPDX-License-Identifier: BSD-3-Clause
#include <tls/TankResponseFactory.h>

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/NonExistentComponentException.h>

#include <string>
#include <utility>

namespace tls {

VTankResponse&
TankResponseFactory::GetTankResponse(const utl::Branch branch)
{
  const std::string name = branch.GetName();
  if (name == "SimpleTankResponse")
    return SimpleTankResponseNS::TankResponse::GetInstance(branch);
  if (name == "TabularTankResponse")
    return TabularTankResponseNS::TankResponse::GetInstance(branch);
  if (name == "OndrelInterTankResponse")
    return OndrelInterTankResponseNS::TankResponse::GetInstance(branch);
  if (name == "SkelmarTankResponse")
    return SkelmarTankResponseNS::TankResponse::GetInstance(branch);
  throw utl::NonExistentComponentException("unknown TankResponse class: " + name);
}

std::unique_ptr<VTankResponse>
TankResponseFactory::Create(const utl::Branch& branch)
{
  using Creator = std::unique_ptr<VTankResponse> (*)(const utl::Branch&);
  // In the order GetTankResponse compares the names.
  static const std::pair<const char*, Creator> kModels[] = {
      {"SimpleTankResponse", &SimpleTankResponseNS::TankResponse::Create},
      {"TabularTankResponse", &TabularTankResponseNS::TankResponse::Create},
      {"OndrelInterTankResponse", &OndrelInterTankResponseNS::TankResponse::Create},
      {"SkelmarTankResponse", &SkelmarTankResponseNS::TankResponse::Create}};
  const std::string name = branch.GetName();
  for (const auto& [modelName, create] : kModels)
    if (name == modelName)
      return create(branch);
  throw utl::NonExistentComponentException("unknown TankResponse class: " + name);
}

}  // namespace tls
