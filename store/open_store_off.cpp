// A build without SQLite keeps nothing: the reader works as it does without a data folder.
#include "store/null_store.h"
#include "store/open_store.h"

namespace vellumar {

OpenedStore OpenStore(const std::string&, const StoreOpening&) {
  OpenedStore opened;
  opened.store = std::make_unique<NullStore>("This build of Vellumar cannot save bookmarks and history.");
  return opened;
}

}  // namespace vellumar
