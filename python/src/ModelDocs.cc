/*
 * Fills a docstring template with the quoted names of one family's registered models.
 */
#include "ModelDocs.h"

namespace orvane::python {

std::string
WithModelNames(const char* const doc, const tls::ModelFamily family)
{
  std::string names;
  for (const tls::ModelDescriptor* model : tls::Models(family))
    names += (names.empty() ? "\"" : ", \"") + std::string(model->fName) + "\"";
  std::string text = doc;
  const std::string placeholder = "{models}";
  const auto at = text.find(placeholder);
  // Only the first placeholder is replaced; a text without one comes back unchanged.
  if (at != std::string::npos)
    text.replace(at, placeholder.size(), names);
  return text;
}

}  // namespace orvane::python
