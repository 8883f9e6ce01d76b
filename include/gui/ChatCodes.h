#pragma once
// The chat's channels and its two target ids that are no player: the type of a chat
// message (`_tGuiChatInfo::type`) and of the chat window's input, and the target of a line.
// The chat window's views are numbered apart (0 private, 1 club, 2 public).
namespace Gui {

enum ChatChannel : int {
  kChatPrivate = 1,
  kChatClub = 2,
  kChatRoom = 3,
};

enum ChatTarget : int {
  kChatEveryone = -2,  // the channel's public line
  kChatNobody = -1,    // no target chosen
};

}  // namespace Gui
