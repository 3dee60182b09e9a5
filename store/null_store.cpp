/*
 * RecordVisit only notes a lost visit; TakeFault reports the reason once.
 */
#include "store/null_store.h"

namespace vellumar {

void NullStore::RecordVisit(const Entry&) { lostVisit_ = true; }

std::string NullStore::TakeFault() {
  if (!lostVisit_) return {};
  lostVisit_ = false;
  return reason_;
}

}  // namespace vellumar
