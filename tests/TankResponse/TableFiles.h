// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_TANKRESPONSE_TABLEFILES_H
#define TESTS_TANKRESPONSE_TABLEFILES_H

// Writing table files from the field layout alone (not with the library's
// writer), with a hook to spoil one record, and freshly keyed tables.

#include "SimulatorData.h"

#include <functional>
#include <sstream>

namespace tanksim_test {

using TabulatedTankSimulatorNS::PeCDF;

struct HeaderFields {
  std::string itype, decay, lke, theta, mean, rms, median, nentries, nentriesCut, probCut, ncut, nbins;
  std::vector<std::string> points;
};

inline std::string
Fmt(const char* format, const double value)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline HeaderFields
FieldsOf(const PeCDF& r)
{
  HeaderFields h{std::to_string(r.itype),
                 std::to_string(r.decayFlag),
                 Fmt("%e", r.lke),
                 Fmt("%4.2lf", r.theta_deg),
                 Fmt("%e", r.mean),
                 Fmt("%e", r.rms),
                 Fmt("%e", r.median),
                 std::to_string(r.nentries),
                 std::to_string(r.nentriesCut),
                 Fmt("%e", r.probCut),
                 "10",
                 std::to_string(r.cdf.size()),
                 {}};
  for (const auto& [npe, p] : r.cdf)
    h.points.push_back(std::to_string(npe) + "\t" + Fmt("%e", p));
  return h;
}

/// The table as text: records in `order` (table indices), fields separated
/// by `gap`; `spoil(index, fields)` may change the fields of any record.
inline std::string
TableText(const std::vector<PeCDF>& table, const std::vector<std::size_t>& order, const std::string& gap,
          const std::function<void(std::size_t, HeaderFields&)>& spoil = {})
{
  std::ostringstream out;
  for (const std::size_t k : order) {
    HeaderFields h = FieldsOf(table.at(k));
    if (spoil)
      spoil(k, h);
    out << h.itype << gap << h.decay << gap << h.lke << gap << h.theta << gap << h.mean << gap << h.rms << gap
        << h.median << gap << h.nentries << gap << h.nentriesCut << gap << h.probCut << gap << h.ncut << gap << h.nbins
        << "\n";
    for (const std::string& point : h.points)
      out << point << "\n";
  }
  return out.str();
}

inline std::vector<std::size_t>
InOrder(const std::size_t n)
{
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k)
    order[k] = k;
  return order;
}

/// A table whose records carry only their keys, as the constructor makes them.
inline std::vector<PeCDF>
Keyed(const int itype)
{
  const plain::Axes grid = plain::AxesOf(itype);
  std::vector<PeCDF> table;
  for (int j = 0; j < grid.ny; ++j)
    for (int i = 0; i < grid.nx; ++i) {
      PeCDF r;
      r.itype = itype;
      r.lke = grid.lke[j];
      r.theta_deg = grid.theta[i];
      r.theta = grid.theta[i] * M_PI / 180;
      table.push_back(r);
      if (itype == 0) {
        r.decayFlag = 1;
        table.push_back(r);
      }
    }
  return table;
}

inline fs::path
TablePath(const fs::path& dir, const int itype)
{
  return dir / "cdffiles-2010" / (std::string(Name(itype)) + ".dat");
}

}  // namespace tanksim_test

#endif
