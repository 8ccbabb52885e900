// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Branch.h>

#include <utl/BranchDocument.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Units.h>

#include <libxml/tree.h>
#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <system_error>

namespace utl {

namespace {

// Gives read access to a parsed XML configuration through light handles, each pairing a shared
// document with a libxml2 node. Looking up an absent child yields a null branch that remembers
// where it was sought, and the error comes only when its data or unit is read, through
// RequireNode. The GetData overloads for numbers parse the element's text and scale it by GetUnit,
// reporting bad input through ThrowDataError with file, line and path. Two things are kept per
// thread: the unit parser and the innermost request recorder, to which GetChild adds each path
// asked for.
const xmlNode*
AsNode(const void* node)
{
  return static_cast<const xmlNode*>(node);
}

// Tests `node` itself before moving on, so callers pass `children` or `next` to skip the text and
// comments between elements. Null in gives null out.
const xmlNode*
NextElement(const xmlNode* node)
{
  while (node && node->type != XML_ELEMENT_NODE)
    node = node->next;
  return node;
}

// Takes ownership of `text`, which libxml2 allocated: it is copied first and then released with
// xmlFree. Null, as for an absent attribute, becomes an empty string.
std::string
XmlString(xmlChar* text)
{
  if (!text)
    return std::string();
  std::string result(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return result;
}

std::string
Trim(const std::string& text)
{
  // The parameter is unsigned because std::isspace is undefined for negative values, which plain
  // char can give for non-ASCII bytes.
  const auto isSpace = [](const unsigned char c) { return std::isspace(c) != 0; };
  const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  // The backward search stops at `begin`, so blank text gives an empty range instead of crossing
  // over.
  const auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
  return std::string(begin, end);
}

std::vector<std::string>
SplitWhiteSpace(const std::string& text)
{
  std::istringstream stream(text);
  std::vector<std::string> tokens;
  for (std::string token; stream >> token;)
    tokens.push_back(token);
  return tokens;
}

// Reads a whole token as one number of type T with the C locale; false when
// the token is not exactly one such number.
template <typename T>
bool
ParseWithStream(const std::string& token, T& value)
{
  std::istringstream stream(token);
  stream.imbue(std::locale::classic());
  stream >> value;
  if (stream.fail())
    return false;
  // When the number ends the token, the stream is already at its end and std::ws may set the fail
  // bit, so only eof is tested from here on. "12 " passes, "12x" does not.
  stream >> std::ws;
  return stream.eof();
}

template <typename T>
bool
ParseNumber(const std::string& token, T& value)
{
  if (std::is_unsigned<T>::value && token.find('-') != std::string::npos)
    return false;  // stream extraction would wrap a negative count around
  return ParseWithStream(token, value);
}

// The same for a double, through std::from_chars where the token is a plain
// decimal number (both round correctly, so they give the same double): a
// stream per token was most of the time of reading a data file of long
// lists. Anything else (a leading "+", "inf", hexadecimal, a number beyond
// the double range) takes the stream's way, which decides what it accepts.
template <>
bool
ParseNumber<double>(const std::string& token, double& value)
{
  const char* const begin = token.data();
  const char* const end = begin + token.size();
  const char* digits = begin;
  if (digits != end && *digits == '-')
    ++digits;
  // std::from_chars would itself accept "inf" and "nan"; looking at the first character after the
  // sign keeps them out of the fast path.
  if (digits != end && (std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) {
    double parsed = 0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    // A partial match is not enough: for "0x10" the parse stops at the "x", and the whole token
    // goes to the stream instead.
    if (result.ec == std::errc() && result.ptr == end) {
      value = parsed;
      return true;
    }
  }
  return ParseWithStream(token, value);
}

// value × unit for a count, the unit truncated to an integer first; false
// when the factor or the product does not fit an unsigned long (a plain
// conversion or product would give a wrong count without a word).
bool
ScaleCount(const unsigned long value, const double unit, unsigned long& scaled)
{
  constexpr double kCountLimit = 18446744073709551616.;  // 2^64
  // Converting a double of 2^64 or more to unsigned long is undefined, so the range is checked
  // before the cast. The negated comparison also turns away NaN.
  if (!(unit < kCountLimit))
    return false;
  // With value 3 and unit 2.9 the factor becomes 2 and the count 6.
  return !__builtin_mul_overflow(value, static_cast<unsigned long>(unit), &scaled);
}

// Unit names are defined as constants, so a unit attribute can be an arithmetic expression over
// them and not just a single name.
mu::Parser
UnitParser()
{
  mu::Parser parser;
  for (const UnitName& unit : kUnitNames)
    parser.DefineConst(unit.fName, unit.fValue);
  return parser;
}

// The innermost ChildRequestRecorder of this thread, or null.
ChildRequestRecorder*&
ActiveRecorder()
{
  // Returned by reference so that the recorder's constructor and destructor can replace the
  // pointer itself.
  thread_local ChildRequestRecorder* recorder = nullptr;
  return recorder;
}

}  // namespace

// Recorders nest like a stack: the previous one is saved here and put back by the destructor. They
// must therefore be destroyed in reverse order, on the thread that made them.
ChildRequestRecorder::ChildRequestRecorder() : fOuter(ActiveRecorder())
{
  ActiveRecorder() = this;
}

ChildRequestRecorder::~ChildRequestRecorder()
{
  ActiveRecorder() = fOuter;
}

// The node is a bare pointer without ownership; the shared document is handed on with it to each
// child and sibling branch.
Branch::Branch(std::shared_ptr<const Document> document, const void* const node) :
  fDocument(std::move(document)), fNode(node)
{}

Branch
Branch::Missing(std::string location)
{
  Branch branch;
  branch.fMissingLocation = std::move(location);
  return branch;
}

std::string
Branch::GetName() const
{
  return fNode ? reinterpret_cast<const char*>(AsNode(fNode)->name) : std::string();
}

Branch
Branch::GetChild(const std::string& name) const
{
  // The request is recorded before the lookup, so absent children are listed as well as present
  // ones. Only the innermost recorder gets it.
  if (ChildRequestRecorder* const recorder = ActiveRecorder()) {
    // An absent element's location reads "file:line: /path"; only the path is asked for.
    const std::string::size_type path = fNode ? 0 : fMissingLocation.find(" /");
    // From "a.xml:12: /top/x" the part "/top/x" is kept, so asking for "y" records "/top/x/y".
    // This relies on the blank before the path that GetLocation writes.
    const std::string parent = fNode ? GetPath() : path == std::string::npos ? "" : fMissingLocation.substr(path + 1);
    recorder->fRequests.push_back(parent + "/" + name);
  }
  // The sought name is added to the location, so a chain of GetChild calls through absent elements
  // still ends in an error naming the full path.
  if (!fNode)
    return Missing((fMissingLocation.empty() ? std::string("<null branch>") : fMissingLocation) + "/" + name);
  // The first match in document order wins; further elements of the same name are reached through
  // GetNextSibling.
  for (const xmlNode* child = NextElement(AsNode(fNode)->children); child; child = NextElement(child->next))
    if (name == reinterpret_cast<const char*>(child->name))
      return Branch(fDocument, child);
  return Missing(GetLocation() + "/" + name);
}

Branch
Branch::GetFirstChild() const
{
  if (!fNode)
    return Branch();
  const xmlNode* const child = NextElement(AsNode(fNode)->children);
  // The end of the children is a plain null branch without a location, which serves as the stop
  // condition of loops such as the one in FindFirstElement.
  return child ? Branch(fDocument, child) : Branch();
}

Branch
Branch::GetNextSibling() const
{
  if (!fNode)
    return Branch();
  const xmlNode* const next = NextElement(AsNode(fNode)->next);
  return next ? Branch(fDocument, next) : Branch();
}

AttributeMap
Branch::GetAttributes() const
{
  AttributeMap attributes;
  if (!fNode)
    return attributes;
  const xmlNode* const node = AsNode(fNode);
  // The last argument asks libxml2 to replace entity references by their text. An attribute with
  // an empty value has no child nodes and ends up as an empty string.
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
    attributes[reinterpret_cast<const char*>(attribute->name)] =
        XmlString(xmlNodeListGetString(node->doc, attribute->children, 1));
  return attributes;
}

const void*
Branch::RequireNode() const
{
  if (!fNode)
    throw InvalidConfigurationException("missing configuration element " +
                                        (fMissingLocation.empty() ? std::string("<null branch>") : fMissingLocation));
  return fNode;
}

void
Branch::ThrowDataError(const std::string& what) const
{
  throw InvalidConfigurationException(GetLocation() + ": " + what);
}

std::string
Branch::GetDataString() const
{
  // The content includes the text of nested elements, and is returned with its white space; the
  // other overloads trim or split it.
  return XmlString(xmlNodeGetContent(AsNode(RequireNode())));
}

void
Branch::GetData(std::string& value) const
{
  value = Trim(GetDataString());
}

void
Branch::GetData(bool& value) const
{
  std::string text = Trim(GetDataString());
  // Flags are matched without regard to case, so "Yes" is true. Empty text is an error, not false.
  std::transform(text.begin(), text.end(), text.begin(), [](const unsigned char c) { return std::tolower(c); });
  if (text == "true" || text == "yes" || text == "1")
    value = true;
  else if (text == "false" || text == "no" || text == "0")
    value = false;
  else
    ThrowDataError("expected a flag (true or false), found \"" + text + "\"");
}

void
Branch::GetData(double& value) const
{
  const std::string text = Trim(GetDataString());
  if (text.empty())
    ThrowDataError("expected a number, found an empty value");
  double number = 0;
  if (!ParseNumber(text, number))
    ThrowDataError("expected one number, found \"" + text + "\"");
  number *= GetUnit();
  if (!std::isfinite(number))
    ThrowDataError("\"" + text + "\" times its unit overflows a double");
  // Assigned only after all checks, so the caller's value is untouched when this throws.
  value = number;
}

void
Branch::GetData(unsigned long& value) const
{
  const std::string text = Trim(GetDataString());
  if (text.empty())
    ThrowDataError("expected a non-negative integer, found an empty value");
  unsigned long count = 0;
  if (!ParseNumber(text, count))
    ThrowDataError("expected one non-negative integer, found \"" + text + "\"");
  if (!ScaleCount(count, GetUnit(), value))
    ThrowDataError("\"" + text + "\" times its unit does not fit a count");
}

// Values are appended to what the vector already holds, and empty text adds none.
void
Branch::GetData(std::vector<double>& values) const
{
  // Evaluated once for the whole list, so a bad unit is reported even when the list is empty.
  const double unit = GetUnit();
  for (const std::string& token : SplitWhiteSpace(GetDataString())) {
    double value = 0;
    if (!ParseNumber(token, value))
      ThrowDataError("expected a list of numbers, found \"" + token + "\"");
    if (!std::isfinite(value * unit))
      ThrowDataError("\"" + token + "\" times its unit overflows a double");
    values.push_back(value * unit);
  }
}

void
Branch::GetData(std::vector<unsigned long>& values) const
{
  const double unit = GetUnit();
  for (const std::string& token : SplitWhiteSpace(GetDataString())) {
    unsigned long value = 0;
    if (!ParseNumber(token, value))
      ThrowDataError("expected a list of non-negative integers, found \"" + token + "\"");
    unsigned long scaled = 0;
    if (!ScaleCount(value, unit, scaled))
      ThrowDataError("\"" + token + "\" times its unit does not fit a count");
    values.push_back(scaled);
  }
}

double
Branch::GetUnit() const
{
  const xmlNode* const node = AsNode(RequireNode());
  const std::string expression = Trim(XmlString(xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>("unit"))));
  // An absent or blank unit attribute means a factor of 1.
  if (expression.empty())
    return 1;
  double unit = 0;
  try {
    // Building a parser and its constants costs far more than evaluating a
    // unit, and configurations read many; one per thread serves them all.
    static thread_local mu::Parser parser = UnitParser();
    parser.SetExpr(expression);
    unit = parser.Eval();
  } catch (const mu::Parser::exception_type& error) {
    const std::string token = error.GetToken();
    // A token starting with a letter is taken as a misspelt unit name; other failures are reported
    // as bad syntax with the parser's own message.
    if (!token.empty() && std::isalpha(static_cast<unsigned char>(token[0])))
      ThrowDataError("unknown unit \"" + token + "\" in unit=\"" + expression + "\"");
    ThrowDataError("malformed unit expression \"" + expression + "\": " + error.GetMsg());
  }
  // A zero, negative or non-finite factor is refused here, so the GetData overloads can multiply
  // without checking the unit again.
  if (!std::isfinite(unit) || unit <= 0)
    ThrowDataError("unit=\"" + expression + "\" is not a positive finite factor");
  return unit;
}

std::string
Branch::GetPath() const
{
  if (!fNode)
    return fMissingLocation;
  std::string path;
  // Walks up from the element, putting each name in front. The root's parent is the document node,
  // not an element, which ends the loop.
  for (const xmlNode* node = AsNode(fNode); node && node->type == XML_ELEMENT_NODE; node = node->parent)
    path.insert(0, "/" + std::string(reinterpret_cast<const char*>(node->name)));
  return path;
}

std::string
Branch::GetFileName() const
{
  return fDocument ? fDocument->GetFileName() : std::string();
}

std::string
Branch::ResolvePath(const std::string& path) const
{
  if (path.empty() || path.front() == '/')
    return path;
  const std::string file = GetFileName();
  const auto slash = file.rfind('/');
  if (slash == std::string::npos || !fDocument || !fDocument->IsFile())
    return path;
  // In "/conf/a.xml" the path "b.dat" becomes "/conf/b.dat"; the slash is kept by the + 1.
  return file.substr(0, slash + 1) + path;
}

std::string
Branch::GetLocation() const
{
  if (!fNode)
    return fMissingLocation;
  std::ostringstream location;
  location << GetFileName() << ':' << xmlGetLineNo(AsNode(fNode)) << ": " << GetPath();
  return location.str();
}

Branch
FindFirstElement(const Branch& top, const std::function<bool(const std::string&)>& wanted)
{
  // Depth first, in document order, with `top` itself tested before its children. A null `top` is
  // returned as it is, so `wanted` is called only with names of real elements.
  if (!top || wanted(top.GetName()))
    return top;
  // Moving by first child and sibling, not GetChild, leaves no entries in an active
  // ChildRequestRecorder.
  for (Branch child = top.GetFirstChild(); child; child = child.GetNextSibling())
    if (const Branch found = FindFirstElement(child, wanted))
      return found;
  return Branch();
}

Branch
FindFirstElement(const Branch& top, const std::string& name)
{
  return FindFirstElement(top, [&name](const std::string& candidate) { return candidate == name; });
}

}  // namespace utl
