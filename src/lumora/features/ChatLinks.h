#pragma once
// What a click on a link of a chat view or of the loudspeaker window does: a player
// link ("user:") of another player raises eventChatTargetChanged; a content link
// ("link:") opens its address when it is an http or https one; anything else is ignored.
#include <functional>
#include <string>

// Returns 0.
int onChatLinkClicked(int ownId, const std::string& link);

// Opens a web address; by default Os::openLink. An empty function restores it.
typedef std::function<bool(const std::string& address)> ChatLinkOpener;
void setChatLinkOpener(ChatLinkOpener opener);
