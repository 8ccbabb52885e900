// What `python3 -m orvane.plot` shares with the orvane tool's command line:
// the grid syntax of --table and --grid, parsed by the tool's own code.

#include "Bindings.h"

#include <Grid.h>
#include <UsageError.h>

#include <pybind11/numpy.h>

#include <string>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

void
AddCommandLine(py::module_& module)
{
  module.def(
      "_parse_grid",
      [](const std::string& text, const std::string& option) {
        try {
          const Grid grid = ParseGrid(text, option);
          return py::array_t<double>(static_cast<py::ssize_t>(grid.fPoints.size()), grid.fPoints.data());
        } catch (const UsageError& error) {
          throw py::value_error(error.what());
        }
      },
      "text"_a, "option"_a,
      "The values of a grid FROM:TO:STEP or FROM:TO:xFACTOR as `orvane` reads its --table and --grid;\n"
      "ValueError naming `option` for another text.");
}

}  // namespace orvane::python
