#pragma once
// The window records built from a player record.
#include "gui/GuiRecords.h"
#include "net/NetRecords.h"

namespace PlayerRows {

// The own card's record: the player record's fields from the id up to the role.
Gui::_tGuiMyInfo myInfoOf(const Net::_tNetPlayerInfo& player);
// A row of the room control's user lists.
Gui::_tGuiRoomUserInfo roomUserOf(const Net::_tNetPlayerInfo& player);

}  // namespace PlayerRows
