#pragma once
// Everything the generator writes under a media folder ("<media>/Sonara/...").
#include <string>

namespace velacontent {

// Song folder and song library files below the media folder.
constexpr const char* kSongFolder = "Sonara/userdata/song";
constexpr const char* kUserConfigFolder = "Sonara/userdata/config";

// false with `error` set on the first failure.
bool writeSongs(const std::string& mediaFolder, std::string& error);
// The songs and the goods; the media table ("Sonara/Media.dog") must be in place.
bool writeContent(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
