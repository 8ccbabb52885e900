// SPDX-License-Identifier: BSD-3-Clause
#include "ConfigElement.h"

#include "Errors.h"

#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>

#include <cerrno>
#include <filesystem>

namespace orvane::python {

namespace py = pybind11;

namespace {

std::string
Trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return std::string();
  // Both ends count, hence the + 1: in "  ab " the first kept character is at 2 and the last at 3,
  // so the length is 3 - 2 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The leaf elements below `branch` whose text, taken as a data file name,
// resolves to a path that `message` names and that does not exist.
void
ThrowForMissingLeaf(const utl::Branch& branch, const std::string& message)
{
  for (utl::Branch child = branch.GetFirstChild(); child; child = child.GetNextSibling()) {
    // An element with children is only walked through; its own text is not taken as a file name.
    if (child.GetFirstChild()) {
      ThrowForMissingLeaf(child, message);
      continue;
    }
    const std::string text = Trimmed(child.GetDataString());
    if (text.empty())
      continue;
    const std::string path = child.ResolvePath(text);
    std::error_code ignored;
    // Both tests must hold: a leaf can be a plain number, or name a file that is there, and then
    // it does not explain the error. The error_code overload of exists() returns false on a failed
    // lookup instead of throwing.
    if (message.find(path) != std::string::npos && !std::filesystem::exists(path, ignored))
      throw PathError(ENOENT, path, "named by " + child.GetLocation());
  }
}

}  // namespace

std::string
PathArgument(const py::object& path)
{
  // The file system's bytes, as open() takes them (undecodable names too).
  const py::bytes bytes = py::module_::import("os").attr("fsencode")(path);
  // The conversion keeps the full length of the bytes, so an embedded null byte survives for the
  // check below instead of cutting the path short.
  std::string text = bytes;
  if (text.find('\0') != std::string::npos)
    throw py::value_error("embedded null byte in the path " + py::repr(path).cast<std::string>());
  return text;
}

utl::Branch
FindConfigElement(const std::string& config, const std::optional<std::string>& name,
                  const std::function<bool(const std::string&)>& isDefault, const std::string& defaultElement)
{
  // Checked before the reader opens the file, so that a missing one is reported as a PathError
  // with this context.
  RequireExistingFile(config, "configuration file");
  const utl::Branch top = utl::Reader(config, utl::Reader::eNONE).GetTopBranch();
  const utl::Branch found = name ? utl::FindFirstElement(top, *name) : utl::FindFirstElement(top, isDefault);
  if (!found)
    throw utl::InvalidConfigurationException(config + ": no element " + (name ? "<" + *name + ">" : defaultElement));
  return found;
}

void
ThrowIfDataFileMissing(const utl::Branch& element, const utl::OrvaneException& error)
{
  ThrowForMissingLeaf(element, error.what());
}

}  // namespace orvane::python
