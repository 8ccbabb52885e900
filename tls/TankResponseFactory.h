// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_TANKRESPONSEFACTORY_H
#define TLS_TANKRESPONSEFACTORY_H

// The one entry through which modules obtain a tank response model: the
// configuration element's own name chooses the model.

#include <tls/VTankResponse.h>
#include <utl/Branch.h>
#include <utl/Singleton.h>

#include <memory>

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

  /// A new model of its own, named by `branch.GetName()` as for
  /// GetTankResponse (same names, same exceptions), through the model
  /// class's Create: for programs that need two configurations of one model
  /// side by side. The caller owns it; the factory's instances are untouched.
  static std::unique_ptr<VTankResponse> Create(const utl::Branch& branch);

 private:
  TankResponseFactory() = default;
  ~TankResponseFactory() = default;
  TankResponseFactory(const TankResponseFactory&);
  TankResponseFactory& operator=(const TankResponseFactory&);
  friend class utl::Singleton<TankResponseFactory>;
};

}  // namespace tls

#endif
