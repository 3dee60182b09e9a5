/*
 * Opens the SQLite store in the data folder. When the folder is missing or cannot be written, or
 * opening fails, it falls back to a NullStore that carries the reason. A damaged file found while
 * opening is renamed aside with its -wal and -shm files, and a fresh store is opened at the same
 * path. Damage found later by the store's own check goes through the replaceDamaged callback,
 * which does the same renaming and returns the message.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "store/null_store.h"
#include "store/open_store.h"
#include "store/sqlite_store.h"
#include "store/store_platform.h"

namespace vellumar {
namespace {

// For example, 7 becomes "07" and 12 stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Paths cross as UTF-8 (char8_t): plain char would mean the ANSI code page on Windows.
std::filesystem::path PathOf(const std::string& path) { return std::u8string(path.begin(), path.end()); }

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Moves the damaged store and SQLite's files beside it out of the way; never deletes any of them.
// Throws StoreError when the store itself cannot be moved.
std::string SetAside(const std::string& path) {
  // When the name is taken, as after two set-asides in one second, -2, -3 and so on are appended
  // until a free name is found.
  std::string aside = SetAsideName(path, CurrentTime());
  for (int n = 2; Exists(PathOf(aside)); ++n)
    aside = SetAsideName(path, CurrentTime()) + "-" + std::to_string(n);
  std::error_code error;
  // The store file moves first; if that fails it throws, so no fresh store is started over a file
  // still in place.
  std::filesystem::rename(PathOf(path), PathOf(aside), error);
  if (error)
    throw StoreError("Cannot set aside the damaged store \"" + path + "\": " + error.message() + ".");
  // The companion files take the new name plus their own suffix, so they stay beside the file they
  // belong to.
  for (const char* suffix : {"-wal", "-shm"}) {
    const auto from = PathOf(path + suffix);
    if (Exists(from)) std::filesystem::rename(from, PathOf(aside + suffix), error);
  }
  return aside;
}

std::string SetAsideMessage(const std::string& damage, const std::string& aside) {
  return damage + " It was kept as \"" + aside + "\" and new, empty bookmarks and history were started.";
}

}  // namespace

std::string SetAsideName(const std::string& path, std::int64_t time) {
  const CalendarTime local = LocalCalendarTime(time);
  return path + ".corrupt-" + std::to_string(local.year) + TwoDigits(local.month) + TwoDigits(local.day) +
         "-" + TwoDigits(local.hour) + TwoDigits(local.minute) + TwoDigits(local.second);
}

OpenedStore OpenStore(const std::string& folder, const StoreOpening& opening) {
  OpenedStore opened;
  // An empty folder means there is no data folder at all.
  if (folder.empty()) {
    opened.store = std::make_unique<NullStore>(
        "Cannot save bookmarks and history: there is no per-user data folder (HOME is not set).");
    return opened;
  }
  std::error_code error;
  std::filesystem::create_directories(PathOf(folder), error);
  // The folder is created first, so an existing folder that cannot be written also ends in a
  // NullStore.
  if (error || !IsWritableStoreFolder(folder)) {
    opened.store =
        std::make_unique<NullStore>("Cannot save bookmarks and history in \"" + folder + "\": " +
                                    (error ? error.message() : "the folder cannot be written") + ".");
    return opened;
  }
  const std::string path = folder + std::string(kStoreFileName);
  SqliteStoreOptions later;
  later.checkLater = opening.checkLater;
  later.checked = opening.checked;
  // The callback captures the path by value, because the store may call it later on its own
  // thread.
  later.replaceDamaged = [path](const std::string& damage) {
    return SetAsideMessage(damage, SetAside(path));
  };
  try {
    try {
      auto store = SqliteStore::Open(path, false, later);
      if (store->Mode() == StoreMode::ReadOnly)
        opened.message = "The bookmarks and history in \"" + path +
                         "\" were saved by a newer version of Vellumar: they are shown, but nothing new is "
                         "saved.";
      opened.store = std::move(store);
    } catch (const StoreDamagedError& damaged) {
      const std::string aside = SetAside(path);
      opened.store = SqliteStore::Open(path);
      opened.message = SetAsideMessage(damaged.what(), aside);
      if (opening.checked) opening.checked();
    }
  } catch (const StoreError& failure) {
    opened.store = std::make_unique<NullStore>(failure.what());
  }
  return opened;
}

}  // namespace vellumar
