#ifndef PYTHON_SRC_LIBRARYOUTPUT_H
#define PYTHON_SRC_LIBRARYOUTPUT_H

// What the library prints (utl::LibraryOutput: the tabular and Skelmar
// models' progress dots, the tabulated simulator's messages) goes where the
// package's setting says: to standard error (the default), nowhere, or to
// standard output as for the library's other callers. The library's stream
// is pointed at the package's own when the module loads; neither stdout nor
// a descriptor is touched, so that the interpreter's own print() is
// untouched, and nothing of it is destroyed at exit, so that a thread still
// in the library while the interpreter ends prints into something whole.
// A LibraryOutput around a library call ends a line the library left open
// on standard error (a build that failed among its dots) once the last of
// the overlapping ones ends.
//
// Where the library would end the process (a table set that cannot be
// loaded), it throws instead: an interpreter must not exit under its user.

namespace orvane::python {

class LibraryOutput {
 public:
  enum class Target { eStandardError, eQuiet, eStandardOutput };

  /// Where the output of the library calls made from now goes.
  static void SetTarget(Target target);
  static Target GetTarget();

  /// Needs no GIL and allocates nothing.
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;
};

}  // namespace orvane::python

#endif
