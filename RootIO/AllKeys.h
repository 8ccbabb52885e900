#ifndef ROOTIO_ALLKEYS_H
#define ROOTIO_ALLKEYS_H

// Every key of a ROOT file, subdirectories included, named by its path from
// the top directory: what `orvane root ls` prints and what the Python
// package's keys() are made from.

#include <RootIO/File.h>
#include <RootIO/Key.h>

#include <string>
#include <vector>

namespace rootio {

struct ListedKey {
  std::string fPath;  ///< "name", "dir/name", "dir/sub/name"
  Key fKey;
};

/// The keys of `file` in file order, each subdirectory's keys right after
/// the subdirectory's own key (of several cycles of a directory name, the
/// highest is the one opened, as ROOT does). The StreamerInfo record is not
/// among them. Each directory record is listed once, so that a corrupt file
/// naming one directory under many keys cannot make the list grow
/// exponentially; directories nested more than kMaxDirectoryDepth deep (a file
/// pointing at itself) throw rootio::Error.
std::vector<ListedKey> ListAllKeys(const File& file);

/// The deepest nesting of directories ListAllKeys reads (and the Writer
/// writes): a histogram in "d1/.../d64" is read, one in a 65th is not.
inline constexpr int kMaxDirectoryDepth = 64;

}  // namespace rootio

#endif
