#ifndef APPS_ORVANE_TABLE_H
#define APPS_ORVANE_TABLE_H

// Results as a table in text or tsv, and the texts of the numbers in it.

#include "OutputFormat.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvane {

/// The shortest text that reads back as the same double ("0.1", "1e+19",
/// "nan", "inf").
std::string FormatNumber(double value);

/// A value for people: at most `digits` significant digits ("60", "1.047").
std::string ShortNumber(double value, int digits = 4);

/// A table of results in text (aligned columns) or tsv (a header line naming
/// each column with its unit, then tab-separated values in shortest
/// round-trip form).
class Table {
 public:
  struct Column {
    std::string fText;  // header in text mode, e.g. "pdf[1/VEM]"
    std::string fTsv;   // header in tsv mode, e.g. "pdf_per_vem"
  };

  explicit Table(std::vector<Column> columns);

  void AddRow(std::vector<std::string> cells);
  void AddRow(const std::vector<double>& values);

  std::size_t GetRows() const { return fRows.size(); }

  /// Prints the table; `format` is eText or eTsv. In text mode the numbers
  /// keep all their digits (use AddRow of texts for shorter ones).
  void Print(std::ostream& out, Format format) const;

 private:
  std::vector<Column> fColumns;
  std::vector<std::vector<std::string>> fRows;
};

}  // namespace orvane

#endif
