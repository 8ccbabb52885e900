// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_INSTANCECONFIGURATION_H
#define INCLINEDSHOWERS_TANKRESPONSE_INSTANCECONFIGURATION_H

// What a one-instance tank response model was built from, so that a later
// request with another configuration, which gets the same instance, says so
// instead of silently answering with the first model.

#include <utl/Branch.h>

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

}  // namespace tls

#endif
