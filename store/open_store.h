#pragma once
// Opening the reader's store, whatever state its folder and file are in: the reader always gets a
// store to talk to, and what the user keeps is never deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/store.h"

namespace vellumar {

inline constexpr std::string_view kStoreFileName = "vellumar.sqlite3";

struct OpenedStore {
  std::unique_ptr<Store> store;
  // To be told once when not empty: the old file was set aside, or the store is only read.
  std::string message;
};

// When the store's check of every page is made. Later: opening reads only the file's header and
// schema, and the store's own thread checks it after BeginCheck() (or when a change is waited for),
// before writing anything; a damaged file found then is
// set aside in the same way, a fresh store takes its place, and the store's TakeFault() says so once.
// `checked` is called on that thread when the check is over (the window then shows what it found).
struct StoreOpening {
  bool checkLater = false;
  std::function<void()> checked;
};

// Opens the store `kStoreFileName` in `folder` (the path ends in the delimiter; created with its
// parents when missing; empty: there is no data folder). Never throws; what it does:
// - the folder cannot be made or written, or the store cannot be opened: a NullStore whose changes
//   throw StoreError with the reason;
// - the file is not an SQLite store, is truncated or damaged: it is renamed to
//   "vellumar.sqlite3.corrupt-<YYYYMMDD-HHMMSS>" beside it (its -wal and -shm with it), a fresh
//   store is started and `message` says so;
// - a store of a newer schema version: opened read-only, `message` says so.
OpenedStore OpenStore(const std::string& folder, const StoreOpening& opening = {});

// The name the damaged store at `path` is kept under when set aside at `time` (local time in the
// name). Only in builds with SQLite.
std::string SetAsideName(const std::string& path, std::int64_t time);

}  // namespace vellumar
