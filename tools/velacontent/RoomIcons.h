#pragma once
// Ready-made room icons in the media table's room-icon folder, for the room manager's
// icon page to offer: a coloured tile with a music note each.
#include <string>
#include <vector>

namespace velacontent {

constexpr int kRoomIconSize = 64;

// The icons' file names, in drawing order.
const std::vector<std::string>& roomIconNames();
// The media table ("Sonara/Media.dog") must be in place.
bool writeRoomIcons(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
