/*
 * Walks a file's directory tree depth first, appending each key with its path to one vector that
 * the whole recursion shares. A set of record offsets, shared the same way, decides whether a
 * directory is entered, and a depth counter bounds the nesting.
 */
#include <RootIO/AllKeys.h>

#include <RootIO/Error.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace rootio {

namespace {

void
CollectKeys(const File& file, const std::string& directory, std::vector<ListedKey>& out, int depth,
            std::set<std::int64_t>& listed)
{
  if (depth > kMaxDirectoryDepth)
    throw Error(file.GetName(),
                "directories nested more than " + std::to_string(kMaxDirectoryDepth) + " deep at " + directory);
  const std::vector<Key> keys = file.GetListOfKeys(directory);
  // GetListOfKeys of "dir" opens the highest cycle of that name (the first of equals).
  std::map<std::string, std::size_t> opened;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto [it, added] = opened.emplace(keys[i].fName, i);
    // The strict comparison keeps the earlier index on equal cycles: cycles 1, 3, 3 of one name
    // open the second key.
    if (!added && keys[i].fCycle > keys[it->second].fCycle)
      it->second = i;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Key& key = keys[i];
    const std::string path = directory.empty() ? key.fName : directory + "/" + key.fName;
    out.push_back({path, key});
    // The key is already in the list here, so lower cycles and repeated records still appear, but
    // without their contents.
    if (key.IsDirectory() && opened[key.fName] == i && listed.insert(key.fSeekKey).second)
      CollectKeys(file, path, out, depth + 1, listed);
  }
}

}  // namespace

std::vector<ListedKey>
ListAllKeys(const File& file)
{
  std::vector<ListedKey> keys;
  std::set<std::int64_t> listed;
  CollectKeys(file, "", keys, 0, listed);
  return keys;
}

}  // namespace rootio
