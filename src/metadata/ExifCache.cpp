#include "metadata/ExifCache.h"

#include <filesystem>
#include <list>
#include <mutex>

namespace {

struct Cached {
  std::string path;
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
  std::shared_ptr<const ExifInfo> info;
};

struct Store {
  std::mutex mutex;
  std::list<Cached> entries;  // most recently used first
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

std::shared_ptr<const ExifInfo> ExifCache::Get(const std::string& path) {
  // The size and the modification time tell a changed file; a folder or a missing file has no
  // size and is not kept.
  std::error_code sizeError, timeError;
  const std::filesystem::path p(path);
  const std::uintmax_t size = std::filesystem::file_size(p, sizeError);
  const auto modified = std::filesystem::last_write_time(p, timeError);
  if (path.empty() || sizeError || timeError) {
    auto info = std::make_shared<ExifInfo>();
    info->ProcessFile(path);
    return info;
  }

  Store& store = TheStore();
  {
    std::lock_guard lock(store.mutex);
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
      if (it->path != path) continue;
      if (it->modified == modified && it->size == size) {
        store.entries.splice(store.entries.begin(), store.entries, it);
        return it->info;
      }
      store.entries.erase(it);
      break;
    }
  }

  // Read outside the lock: another caller may read another file meanwhile.
  auto info = std::make_shared<ExifInfo>();
  info->ProcessFile(path);

  std::lock_guard lock(store.mutex);
  for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
    if (it->path == path) {
      store.entries.erase(it);
      break;
    }
  }
  store.entries.push_front(Cached{path, modified, size, info});
  if (store.entries.size() > kCapacity) store.entries.pop_back();
  return info;
}

void ExifCache::Clear() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.entries.clear();
}
