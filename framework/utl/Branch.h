// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_BRANCH_H
#define UTL_BRANCH_H

// One element of an XML configuration tree. A Branch is a value: copies
// refer to the same element and keep its document alive, so a branch stays
// usable after the Reader that parsed it is gone. A branch that refers to no
// element (the child asked for is absent, or past the last sibling) is null
// and tests false; reading data from it throws, naming the missing element.
//
// Values carry their unit in a "unit" attribute holding an expression over
// unit names (unit="km", unit="GeV/m^2", unit="deg"); numeric readers return
// the value times that unit.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace utl {

using AttributeMap = std::map<std::string, std::string>;

class Branch {
 public:
  /// A null branch.
  Branch() = default;

  explicit operator bool() const { return fNode != nullptr; }

  /// The element name; empty for a null branch.
  std::string GetName() const;

  /// The first child element called `name`; a null branch if there is none
  /// (it remembers where it was looked for, for the error of a later read).
  Branch GetChild(const std::string& name) const;
  /// The first child element in document order, or a null branch.
  Branch GetFirstChild() const;
  /// The next element after this one under the same parent, or a null branch.
  Branch GetNextSibling() const;

  /// Attribute names and their texts.
  AttributeMap GetAttributes() const;

  /// The element's text with surrounding white space removed.
  void GetData(std::string& value) const;
  /// "true", "yes", "1" or "false", "no", "0" (case-insensitive).
  void GetData(bool& value) const;
  /// The one number in the text, times GetUnit().
  void GetData(double& value) const;
  /// The one non-negative integer in the text, times GetUnit() truncated to
  /// an integer (1 when no unit is given).
  void GetData(unsigned long& value) const;
  /// Every white-space separated number in the text, each times the unit,
  /// appended to `values`.
  void GetData(std::vector<double>& values) const;
  void GetData(std::vector<unsigned long>& values) const;

  /// The unit factor of the "unit" attribute; 1 without one.
  double GetUnit() const;
  /// The element's raw text.
  std::string GetDataString() const;

  /// Where the element is, "file:line: /root/child/element", for messages.
  std::string GetLocation() const;
  /// The element's path from the document root, "/root/child/element".
  std::string GetPath() const;
  /// The name of the file the element was read from.
  std::string GetFileName() const;

  /// A data file named by this element's text, as a path to open: an
  /// absolute path stays as it is, a relative one is taken relative to the
  /// folder of the configuration file (like any relative reference in XML),
  /// so that a configuration and its data move together. Elements parsed
  /// from a string resolve against the working directory.
  std::string ResolvePath(const std::string& path) const;

  class Document;

 private:
  Branch(std::shared_ptr<const Document> document, const void* node);
  static Branch Missing(std::string location);

  [[noreturn]] void ThrowDataError(const std::string& what) const;
  const void* RequireNode() const;

  std::shared_ptr<const Document> fDocument;
  const void* fNode = nullptr;  // xmlNode of the element, or null
  // On a null branch from GetChild: the location of the absent element.
  std::string fMissingLocation;

  friend class Reader;
};

/// The first element whose name `wanted` accepts in the tree of `top`:
/// `top` itself, else the first below it in document order (depth first),
/// as a model element is looked for in a configuration file; a null branch
/// when there is none.
Branch FindFirstElement(const Branch& top, const std::function<bool(const std::string&)>& wanted);
/// The first element called `name` there, in the same order.
Branch FindFirstElement(const Branch& top, const std::string& name);

/// While it lives, records every child element asked for with
/// Branch::GetChild on the constructing thread, as the path of the element
/// asked for ("/SimpleTankResponse/ParameterMean"), found or not, in the
/// order of the requests. It lets a test see which elements a model reads
/// from its configuration, for comparing with the model's documentation.
/// Recorders nest: the innermost one records.
class ChildRequestRecorder {
 public:
  ChildRequestRecorder();
  ~ChildRequestRecorder();
  ChildRequestRecorder(const ChildRequestRecorder&) = delete;
  ChildRequestRecorder& operator=(const ChildRequestRecorder&) = delete;

  const std::vector<std::string>& GetRequests() const { return fRequests; }

 private:
  friend class Branch;
  std::vector<std::string> fRequests;
  ChildRequestRecorder* fOuter;
};

}  // namespace utl

#endif
