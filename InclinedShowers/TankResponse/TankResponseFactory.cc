#include <tls/TankResponseFactory.h>

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/NonExistentComponentException.h>

#include <string>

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

}  // namespace tls
