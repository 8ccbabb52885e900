/*
 * Turns numbers into text and lays out rows of text under column headings. Rows gather in memory
 * through AddRow and are written by Print, because the aligned form needs the widest cell of a
 * column before its first line. TSV needs no widths and is written directly.
 */
#include "Table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>

namespace orvane {

std::string
FormatNumber(const double value)
{
  // 32 characters hold the shortest exact form of any double, which takes at most 24. to_chars
  // adds no terminating zero, so the string ends at result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string
ShortNumber(const double value, const int digits)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.*g", digits, value);
  return buffer;
}

Table::Table(std::vector<Column> columns) : fColumns(std::move(columns)) {}

void
Table::AddRow(std::vector<std::string> cells)
{
  // Pads a short row with empty cells and cuts a long one, so Print can index each row by column.
  cells.resize(fColumns.size());
  fRows.push_back(std::move(cells));
}

void
Table::AddRow(const std::vector<double>& values)
{
  std::vector<std::string> cells;
  for (const double value : values)
    cells.push_back(FormatNumber(value));
  AddRow(std::move(cells));
}

void
Table::Print(std::ostream& out, const Format format) const
{
  if (format == Format::eTsv) {
    for (std::size_t c = 0; c < fColumns.size(); ++c)
      out << (c ? "\t" : "") << fColumns[c].fTsv;
    out << '\n';
    for (const auto& row : fRows) {
      for (std::size_t c = 0; c < row.size(); ++c)
        out << (c ? "\t" : "") << row[c];
      out << '\n';
    }
    return;
  }
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < fColumns.size(); ++c) {
    std::size_t width = fColumns[c].fText.size();
    for (const auto& row : fRows)
      width = std::max(width, row[c].size());
    widths.push_back(width);
  }
  const auto line = [&](const auto& cell) {
    std::string text;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string value = cell(c);
      text += value;
      // The last column gets no padding, so lines don't end in added blanks.
      if (c + 1 < widths.size())
        text += std::string(widths[c] - value.size() + 2, ' ');
    }
    out << text << '\n';
  };
  line([this](const std::size_t c) { return fColumns[c].fText; });
  for (const auto& row : fRows)
    line([&row](const std::size_t c) { return row[c]; });
}

}  // namespace orvane
