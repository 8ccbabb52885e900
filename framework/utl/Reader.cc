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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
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
  // libxml2 holds this object's address, and a copy's destructor would unregister the handler
  // while the original still needs it.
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
    // Warnings are dropped here, so HasErrors() means at least one real error.
    if (!error || error->level < XML_ERR_ERROR)
      return;
    auto& messages = static_cast<ErrorCollector*>(self)->fMessages;
    std::ostringstream message;
    message << (error->file ? error->file : "<input>") << ':' << error->line << ": "
            << (error->message ? error->message : "error");
    std::string text = message.str();
    // libxml2 ends its messages with a newline; without it several errors join on one line, as in
    // a.xml:3: first; a.xml:7: second.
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

// libxml2 checks each attribute of an element against every one before it,
// a cost quadratic in their number (a minute for one element of 2 MB).
// Configuration elements hold a handful; a document with an element of more
// is refused before libxml2 parses it.
constexpr std::size_t kMaxAttributes = 256;

// Skips from `at` past the first `end`; the end of the text if there is none.
std::size_t
SkipPast(const std::string& text, const std::size_t at, const char* const end)
{
  const std::size_t found = text.find(end, at);
  return found == std::string::npos ? text.size() : found + std::strlen(end);
}

// Skips a quoted literal from its opening quote at `at` past its closing one.
std::size_t
SkipQuoted(const std::string& text, const std::size_t at)
{
  const std::size_t close = text.find(text[at], at + 1);
  return close == std::string::npos ? text.size() : close + 1;
}

// Skips a markup declaration from its "<!" (a DOCTYPE with its internal
// subset of declarations, comments and quoted literals) past its '>'.
std::size_t
SkipDeclaration(const std::string& text, std::size_t at)
{
  int depth = 0;
  for (at += 2; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      at = SkipQuoted(text, at) - 1;
    } else if (text.compare(at, 4, "<!--") == 0) {
      at = SkipPast(text, at + 4, "-->") - 1;
    } else if (text.compare(at, 2, "<?") == 0) {
      at = SkipPast(text, at + 2, "?>") - 1;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return at + 1;
    }
  }
  return at;
}

// The offset of the first start tag with more than kMaxAttributes
// attributes, or npos. In well-formed XML each attribute has the one '='
// outside quoted values of its tag; a text that is not well-formed fails
// in libxml2 at its first fault, before any later element costs anything.
std::size_t
FindCrowdedElement(const std::string& text)
{
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::size_t open = at;
    if (text.compare(open, 4, "<!--") == 0) {
      at = SkipPast(text, open + 4, "-->");
    } else if (text.compare(open, 9, "<![CDATA[") == 0) {
      at = SkipPast(text, open + 9, "]]>");
    } else if (text.compare(open, 2, "<?") == 0) {
      at = SkipPast(text, open + 2, "?>");
    } else if (text.compare(open, 2, "<!") == 0) {
      at = SkipDeclaration(text, open);
    } else if (text.compare(open, 2, "</") == 0) {
      at = SkipPast(text, open + 2, ">");
    } else {
      std::size_t equals = 0;
      for (at = open + 1; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
          at = SkipQuoted(text, at) - 1;
        } else if (c == '=' && ++equals > kMaxAttributes) {
          return open;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return std::string::npos;
}

void
RefuseCrowdedElements(const std::string& text, const std::string& fileName)
{
  const std::size_t at = FindCrowdedElement(text);
  if (at == std::string::npos)
    return;
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
  const std::size_t nameEnd = text.find_first_of(" \t\r\n/>", at + 1);
  throw XMLParseException(fileName + ":" + std::to_string(line) + ": element <" +
                          text.substr(at + 1, std::min<std::size_t>(nameEnd, at + 65) - at - 1) + "> has more than " +
                          std::to_string(kMaxAttributes) + " attributes, the most a configuration element may have");
}

// The whole of a regular file; XMLParseException if it cannot be read.
std::string
ReadWholeFile(const std::string& fileName)
{
  std::string reason;
  const int descriptor = OpenRegularFile(fileName, reason);
  if (descriptor < 0)
    throw XMLParseException("cannot read XML file " + fileName + ": " + reason);
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int error = errno;
      ::close(descriptor);
      throw XMLParseException("cannot read XML file " + fileName + ": " + std::strerror(error));
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      ::close(descriptor);
      throw XMLParseException("cannot read XML file " + fileName + ": larger than 2 GiB");
    }
  }
  ::close(descriptor);
  return text;
}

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
    // From "urn:a a.xsd urn:b b.xsd" this takes a.xsd; a lone namespace leaves location empty,
    // which the caller reports as no schema.
    stream >> ns >> location;
    return location;
  }
  return std::string();
}

// Expects `errors` to be the registered collector and still empty, so that the messages quoted
// below come from the schema steps alone.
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
  // For conf/run.xml and run.xsd this gives conf/run.xsd; when no URI can be built, the location
  // is used as written.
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
  // A nonzero result is refused whatever its sign: positive means an invalid document, negative an
  // internal failure.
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
  const std::string fileText = text ? std::string() : ReadWholeFile(fileName);
  const std::string& xml = text ? *text : fileText;
  if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw XMLParseException("cannot parse XML text " + fileName + ": larger than 2 GiB");
  RefuseCrowdedElements(xml, fileName);
  xmlDoc* const raw = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), fileName.c_str(), nullptr, options);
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
