// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/AllKeys.h>

#include <RootIO/Error.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace rootio {

namespace {

struct Listing {
  const File& fFile;
  std::vector<ListedKey>& fOut;
  std::set<std::int64_t> fListed;
  // Every key listed is the header of a record of its own, so no file lists
  // more keys than it has room for; a crafted file that names one list from
  // many directories is stopped there.
  std::size_t fBudget;
};

void
CollectKeys(Listing& listing, const std::vector<Key>& keys, const std::string& directory, int depth)
{
  if (keys.size() > listing.fBudget)
    throw Error(listing.fFile.GetName(), "lists more keys than a file of " + std::to_string(listing.fFile.GetSize()) +
                                             " bytes can hold (at " +
                                             (directory.empty() ? std::string("the top") : directory) + ")");
  listing.fBudget -= keys.size();
  // GetListOfKeys of "dir" opens the highest cycle of that name (the first of equals).
  std::unordered_map<std::string, std::size_t> opened;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto [it, added] = opened.emplace(keys[i].fName, i);
    if (!added && keys[i].fCycle > keys[it->second].fCycle)
      it->second = i;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Key& key = keys[i];
    const std::string path = directory.empty() ? key.fName : directory + "/" + key.fName;
    listing.fOut.push_back({path, key});
    if (key.IsDirectory() && opened[key.fName] == i && listing.fListed.insert(key.fSeekKey).second) {
      if (depth >= kMaxDirectoryDepth)
        throw Error(listing.fFile.GetName(),
                    "directories nested more than " + std::to_string(kMaxDirectoryDepth) + " deep at " + path);
      CollectKeys(listing, listing.fFile.GetListOfKeys(key), path, depth + 1);
    }
  }
}

}  // namespace

std::vector<ListedKey>
ListAllKeys(const File& file)
{
  std::vector<ListedKey> keys;
  Listing listing{file, keys, {}, static_cast<std::size_t>(file.GetSize() / kMinKeyBytes)};
  CollectKeys(listing, file.GetListOfKeys(), "", 0);
  return keys;
}

}  // namespace rootio
