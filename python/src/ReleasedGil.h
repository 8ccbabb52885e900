#ifndef PYTHON_SRC_RELEASEDGIL_H
#define PYTHON_SRC_RELEASEDGIL_H

// The GIL released while the library works, as pybind11::gil_scoped_release
// does it, for a thread that may still be inside when the interpreter ends
// (a daemon thread): taking the GIL back then ends the thread by a forced
// unwind (pthread_exit), which a destructor that may not throw (pybind11's)
// turns into std::terminate. Such a thread is parked instead: the process
// is ending, and a parked thread touches nothing while it does. Should the
// end begin between the check and the taking, the unwind may pass here.

#include <pybind11/pybind11.h>

#include <unistd.h>

namespace orvane::python {

class ReleasedGil {
 public:
  ReleasedGil() : fState(PyEval_SaveThread()) {}
  ~ReleasedGil() noexcept(false)
  {
    while (_Py_IsFinalizing())
      ::pause();
    PyEval_RestoreThread(fState);
  }
  ReleasedGil(const ReleasedGil&) = delete;
  ReleasedGil& operator=(const ReleasedGil&) = delete;

 private:
  PyThreadState* fState;
};

}  // namespace orvane::python

#endif
