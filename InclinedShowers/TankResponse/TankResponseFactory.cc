/*
 * Matches the branch's element name against the registered models and hands the branch to the
 * matching model's function, which yields a reference or an object the caller owns.
 */
#include <tls/TankResponseFactory.h>

#include <tls/ModelRegistry.h>
#include <utl/NonExistentComponentException.h>

#include <string>

namespace tls {

namespace {

const TankResponseDescriptor&
Find(const std::string& name)
{
  // The first match wins, so a duplicate name further down is never reached.
  for (const TankResponseDescriptor& model : TankResponseModels())
    if (name == model.fName)
      return model;
  throw utl::NonExistentComponentException("unknown TankResponse class: " + name);
}

}  // namespace

VTankResponse&
TankResponseFactory::GetTankResponse(const utl::Branch branch)
{
  return Find(branch.GetName()).fInstance(branch);
}

std::unique_ptr<VTankResponse>
TankResponseFactory::Create(const utl::Branch& branch)
{
  return Find(branch.GetName()).fCreate(branch);
}

}  // namespace tls
