#ifndef TLS_TANKRESPONSEFACTORY_H
#define TLS_TANKRESPONSEFACTORY_H

// The one entry through which modules obtain a tank response model: the
// configuration element's own name chooses the model.

#include <tls/VTankResponse.h>
#include <utl/Branch.h>
#include <utl/Singleton.h>

namespace tls {

class TankResponseFactory : public utl::Singleton<TankResponseFactory> {
 public:
  /// The model named by `branch.GetName()` (compared exactly, in the order
  /// "SimpleTankResponse", "TabularTankResponse", "OndrelInterTankResponse",
  /// "SkelmarTankResponse"), built from `branch` on the first request for
  /// that name. Valid until process exit. Throws
  /// utl::NonExistentComponentException "unknown TankResponse class: <name>"
  /// for any other name; a model's construction errors pass through.
  VTankResponse& GetTankResponse(utl::Branch branch);

 private:
  TankResponseFactory() = default;
  ~TankResponseFactory() = default;
  TankResponseFactory(const TankResponseFactory&);
  TankResponseFactory& operator=(const TankResponseFactory&);
  friend class utl::Singleton<TankResponseFactory>;
};

}  // namespace tls

#endif
