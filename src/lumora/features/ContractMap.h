#pragma once
// The client's names for neighbours' operations whose contract names differ: each call
// goes to the contract operation that does what the client needs. Extend it here.
#include <string>

#include "gui/IGuiMgr.h"

namespace Contract {

// ---- Window contract ---------------------------------------------------------------
// The member page's row operations of the room manager: "clearMembers" adds a row,
// "addMember" with an id removes one; the same for the application page.
inline void clearMembers(IGuiRoomManager* manager, const Gui::_tGuiRoomMemberMgr& member) {
  manager->addMember(member);
}
inline void addMemberById(IGuiRoomManager* manager, int playerId) { manager->removeMember(playerId); }
inline void clearApplies(IGuiRoomManager* manager, const Gui::_tGuiRoomMemberApply& apply) { manager->addApply(apply); }
inline void addApplyById(IGuiRoomManager* manager, int playerId) { manager->removeApply(playerId); }

}  // namespace Contract
