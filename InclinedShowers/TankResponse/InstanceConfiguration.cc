// SPDX-License-Identifier: BSD-3-Clause
#include "InstanceConfiguration.h"

#include <utl/ErrorLogger.h>

#include <filesystem>
#include <sstream>

namespace tls {

namespace {

std::string
Trimmed(const std::string& text)
{
  // Only the ends are cut: "  a b \n" has first = 2 and last = 4, so 3 characters, "a b", remain.
  // Inner spacing stays and counts as a difference.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Writes one element and recurses into its children, so nesting depth is the recursion depth.
void
AppendCanonical(std::ostringstream& out, const utl::Branch& branch)
{
  out << '<' << branch.GetName();
  for (const auto& [name, value] : branch.GetAttributes())
    out << ' ' << name << "=\"" << value << '"';
  out << '>';
  // Text is taken only from an element without children; beside child elements it does not enter
  // the comparison.
  if (const utl::Branch child = branch.GetFirstChild()) {
    for (utl::Branch c = child; c; c = c.GetNextSibling())
      AppendCanonical(out, c);
  } else {
    out << Trimmed(branch.GetDataString());
  }
  out << "</" << branch.GetName() << '>';
}

}  // namespace

// Keeps strings rather than the branch, so later comparisons need nothing from the first request's
// document.
InstanceConfiguration::InstanceConfiguration(const std::string& modelName, const utl::Branch& branch) :
  fModelName(modelName), fLocation(branch.GetLocation()), fIdentity(Identity(branch))
{}

std::string
InstanceConfiguration::Canonical(const utl::Branch& branch)
{
  std::ostringstream out;
  AppendCanonical(out, branch);
  return out.str();
}

std::string
InstanceConfiguration::Identity(const utl::Branch& branch)
{
  // The file's own name is left out: equal elements in two files of one folder match. Normalising
  // is purely textual, so "a/./b" equals "a/b", but symbolic links are not resolved.
  const std::filesystem::path file = branch.GetFileName();
  return file.parent_path().lexically_normal().string() + '\n' + Canonical(branch);
}

void
InstanceConfiguration::WarnIfOther(const utl::Branch& branch) const
{
  // An empty branch only asks for the instance already built.
  if (!branch)
    return;
  std::ostringstream message;
  try {
    // The request that built the instance also arrives here through OneInstance, and returns
    // silently because its identity matches.
    if (Identity(branch) == fIdentity)
      return;
    message << fModelName << " has one instance per process, built from " << fLocation
            << "; the different configuration at " << branch.GetLocation()
            << " is ignored and that instance is returned (build an independent model to use both)";
  } catch (const std::exception& e) {
    // A note on the configuration must never make the request fail.
    message << fModelName << ": cannot compare the configuration at " << branch.GetPath()
            << " with the one the instance was built from (" << e.what() << ")";
  }
  ORVANE_WARNING(message);
}

}  // namespace tls
