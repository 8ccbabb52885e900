// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Reader.h>

#include <utl/BranchDocument.h>
#include <utl/RegularFile.h>
#include <utl/XMLParseException.h>

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <memory>
#include <sstream>

namespace utl {

namespace {

// Collects the parser's messages for the exception instead of letting
// libxml2 print them; libxml2 keeps the handler per thread.
class ErrorCollector {
 public:
  ErrorCollector() { xmlSetStructuredErrorFunc(this, &ErrorCollector::Collect); }
  ~ErrorCollector() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  ErrorCollector(const ErrorCollector&) = delete;
  ErrorCollector& operator=(const ErrorCollector&) = delete;

  std::string GetMessages(const std::string& fileName) const
  {
    return fMessages.empty() ? fileName + ": unknown XML error" : fMessages;
  }
  bool HasErrors() const { return !fMessages.empty(); }

 private:
  static void Collect(void* self, xmlError* error)
  {
    if (!error || error->level < XML_ERR_ERROR)
      return;
    auto& messages = static_cast<ErrorCollector*>(self)->fMessages;
    std::ostringstream message;
    message << (error->file ? error->file : "<input>") << ':' << error->line << ": "
            << (error->message ? error->message : "error");
    std::string text = message.str();
    while (!text.empty() && text.back() == '\n')
      text.pop_back();
    if (!messages.empty())
      messages += "; ";
    messages += text;
  }

  std::string fMessages;
};

// No network, no entity substitution (external entities stay unread), and
// the parser's default size limits against entity expansion.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

std::string
SchemaLocation(const xmlDoc* const document)
{
  const xmlNode* const root = xmlDocGetRootElement(document);
  const auto* const xsi = reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema-instance");
  if (xmlChar* const location =
          xmlGetNsProp(root, reinterpret_cast<const xmlChar*>("noNamespaceSchemaLocation"), xsi)) {
    std::string result(reinterpret_cast<const char*>(location));
    xmlFree(location);
    return result;
  }
  // schemaLocation holds namespace/location pairs; the first location serves.
  if (xmlChar* const pairs = xmlGetNsProp(root, reinterpret_cast<const xmlChar*>("schemaLocation"), xsi)) {
    std::istringstream stream(reinterpret_cast<const char*>(pairs));
    xmlFree(pairs);
    std::string ns, location;
    stream >> ns >> location;
    return location;
  }
  return std::string();
}

void
ValidateAgainstSchema(xmlDoc* const document, const std::string& fileName, ErrorCollector& errors)
{
  const std::string location = SchemaLocation(document);
  if (location.empty())
    throw XMLParseException(fileName +
                            ": schema validation asked for, but the document names no schema "
                            "(xsi:noNamespaceSchemaLocation or xsi:schemaLocation)");
  // Relative to the document, as xsi locations are meant.
  std::string schemaFile = location;
  if (xmlChar* const resolved = xmlBuildURI(reinterpret_cast<const xmlChar*>(location.c_str()), document->URL)) {
    schemaFile = reinterpret_cast<const char*>(resolved);
    xmlFree(resolved);
  }

  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parserContext(
      xmlSchemaNewParserCtxt(schemaFile.c_str()), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(
      parserContext ? xmlSchemaParse(parserContext.get()) : nullptr, xmlSchemaFree);
  if (!schema)
    throw XMLParseException(fileName + ": cannot read schema " + schemaFile + ": " + errors.GetMessages(schemaFile));
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validContext(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  if (!validContext || xmlSchemaValidateDoc(validContext.get(), document) != 0)
    throw XMLParseException(fileName + " does not match schema " + schemaFile + ": " + errors.GetMessages(fileName));
}

using ParsedDocument = std::pair<std::shared_ptr<const Branch::Document>, const xmlNode*>;

ParsedDocument
Parse(const std::string& fileName, const std::string* const text, const Reader::EValidationType validation)
{
  xmlInitParser();
  ErrorCollector errors;
  const int options = kParseOptions | (validation == Reader::eDTD ? XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID : 0);
  xmlDoc* raw = nullptr;
  if (text) {
    raw = xmlReadMemory(text->data(), static_cast<int>(text->size()), fileName.c_str(), nullptr, options);
  } else {
    std::string reason;
    const int descriptor = OpenRegularFile(fileName, reason);
    if (descriptor < 0)
      throw XMLParseException("cannot read XML file " + fileName + ": " + reason);
    raw = xmlReadFd(descriptor, fileName.c_str(), nullptr, options);
    ::close(descriptor);
  }
  if (!raw)
    throw XMLParseException("cannot parse XML file " + fileName + ": " + errors.GetMessages(fileName));
  auto document = std::make_shared<const Branch::Document>(raw, fileName, text == nullptr);
  if (validation == Reader::eDTD) {
    if (!raw->intSubset && !raw->extSubset)
      throw XMLParseException(fileName + ": DTD validation asked for, but the document declares no DTD");
    if (errors.HasErrors())
      throw XMLParseException(fileName + " does not match its DTD: " + errors.GetMessages(fileName));
  } else if (errors.HasErrors()) {
    throw XMLParseException("cannot parse XML file " + fileName + ": " + errors.GetMessages(fileName));
  }
  if (validation == Reader::eSCHEMA)
    ValidateAgainstSchema(raw, fileName, errors);
  const xmlNode* const root = xmlDocGetRootElement(raw);
  if (!root)
    throw XMLParseException(fileName + ": the document has no root element");
  return {document, root};
}

}  // namespace

Reader::Reader(const std::string& fileName, const EValidationType validation)
{
  const auto [document, root] = Parse(fileName, nullptr, validation);
  fTop = Branch(document, root);
}

Reader
Reader::FromString(const std::string& text, const EValidationType validation, const std::string& sourceName)
{
  const auto [document, root] = Parse(sourceName, &text, validation);
  Reader reader;
  reader.fTop = Branch(document, root);
  return reader;
}

}  // namespace utl
