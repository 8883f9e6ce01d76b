#pragma once
// The room role codes of the player and room records, the windows and the plug-in's
// requests. The server numbers the roles 1 to 8 inside its user record; the plug-in maps
// them to these codes (any other number gives kRoleUser). A role counts only in the room
// the player record names; a game master's everywhere.
namespace Net {

enum RoomRole : int {
  kRoleOwner = 1000,
  kRoleViceOwner = 1001,
  kRoleHost = 1002,
  kRoleHostAssistant = 1003,
  kRoleMember = 1004,
  kRoleUser = 1005,  // an ordinary user: the default
  kRoleGm = 1006,    // a game master
};

}  // namespace Net
