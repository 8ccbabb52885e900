#ifndef INCLINEDSHOWERS_TANKRESPONSE_INSTANCECONFIGURATION_H
#define INCLINEDSHOWERS_TANKRESPONSE_INSTANCECONFIGURATION_H

// What a one-instance tank response model was built from, so that a later
// request with another configuration, which gets the same instance, says so
// instead of silently answering with the first model.

#include <tls/VTankResponse.h>
#include <utl/Branch.h>

#include <memory>
#include <string>

namespace tls {

class InstanceConfiguration {
 public:
  /// Records `branch`, the configuration the instance of `modelName` was
  /// built from.
  InstanceConfiguration(const std::string& modelName, const utl::Branch& branch);

  /// Logs a warning naming the model and both configurations when `branch`
  /// is not the recorded configuration: another element text, attribute or
  /// child, or another folder (data files named in a configuration are taken
  /// relative to its folder, so the same text there may name other files).
  /// An empty branch, which only asks for the built instance, is silent.
  /// Never throws.
  void WarnIfOther(const utl::Branch& branch) const;

  /// The element's name, attributes, text and children, in document order,
  /// white space around texts dropped.
  static std::string Canonical(const utl::Branch& branch);

 private:
  static std::string Identity(const utl::Branch& branch);

  std::string fModelName;
  std::string fLocation;
  std::string fIdentity;
};

/// The one instance of the tank response model `Model` (named `modelName`
/// in warnings), built by `build(branch)` on the first call, thread-safely,
/// and destroyed at process exit; a construction that throws leaves no
/// instance, and the next call tries again. Later calls get the same
/// instance, with a warning when their branch is another configuration
/// (InstanceConfiguration). `build` returns a new Model, so that the
/// constructor may stay private to the model class whose GetInstance calls
/// this.
template <class Model, class Build>
Model&
OneInstance(const char* const modelName, const utl::Branch& branch, Build build)
{
  // Held through the interface, whose destructor is public, so that the
  // model's own may stay private too.
  static const std::unique_ptr<VTankResponse> instance(build(branch));
  static const InstanceConfiguration builtFrom(modelName, branch);
  builtFrom.WarnIfOther(branch);
  return static_cast<Model&>(*instance);
}

}  // namespace tls

#endif
