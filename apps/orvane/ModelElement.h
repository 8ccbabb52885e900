#ifndef APPS_ORVANE_MODELELEMENT_H
#define APPS_ORVANE_MODELELEMENT_H

// The model element a subcommand evaluates: found in its configuration file,
// built with the known classes named when the class is unknown, and named
// in the JSON output.

#include <utl/Branch.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace orvane {

/// The element `name` of the configuration file: the top element if it has
/// that name, else the first element of that name below it. An empty name
/// takes the top element. Throws UsageError when there is none.
utl::Branch FindModelElement(const std::string& configFile, const std::string& name);

/// For WithKnownModels: appends to an "unknown … class: NAME" message and
/// returns true, or returns false for any other message.
bool AddKnownModels(const std::string& command, std::string& message);

/// Runs `build`, which builds a model from a configuration element; when the
/// library reports an unknown model class, the message gains the classes
/// that `command` takes and, for a class of another family, the subcommand
/// that takes it.
template <class Build>
auto
WithKnownModels(const std::string& command, Build build) -> decltype(build())
{
  try {
    return build();
  } catch (const std::exception& error) {
    std::string message = error.what();
    if (!AddKnownModels(command, message))
      throw;
    throw std::runtime_error(message);
  }
}

/// The "config" block of a model's JSON output: the file and the element's
/// path in it.
nlohmann::ordered_json ConfigJson(const std::string& configFile, const utl::Branch& element);

}  // namespace orvane

#endif
