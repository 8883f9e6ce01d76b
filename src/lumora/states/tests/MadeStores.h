#pragma once
// The search stores of the services record that the states' handlers made; in the program
// the release state deletes them.
#include <algorithm>
#include <initializer_list>

#include "lumora/features/SearchRows.h"
#include "lumora/states/CStateGameNew.h"

namespace statetest {

// Deletes every store of the record but those the fixture owns.
inline void deleteMadeStores(const CStateGameNew::Box& made, std::initializer_list<const void*> owned = {}) {
  auto drop = [&owned](auto* store) {
    if (std::find(owned.begin(), owned.end(), static_cast<const void*>(store)) == owned.end()) delete store;
  };
  drop(made.mRoomSearch);
  drop(made.mGreenRoomSearch);
  drop(made.mRoomPlayerSearch);
  drop(made.mRoomManageSearch);
  drop(made.mMemberManageSearch);
  drop(made.mMemberCheckSearch);
}

}  // namespace statetest
