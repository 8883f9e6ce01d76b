#pragma once
// Everything the generator writes under a media folder ("<media>/Sonara/...").
#include <string>

namespace velacontent {

// Song folder and song library files below the media folder.
constexpr const char* kSongFolder = "Sonara/userdata/song";
constexpr const char* kUserConfigFolder = "Sonara/userdata/config";
// The program folder, where the evaluation engine reads its training data, beside the media folder.
constexpr const char* kProgramFolder = "../bin/release";

// false with `error` set on the first failure.
bool writeSongs(const std::string& mediaFolder, std::string& error);
// Stages, cameras, avatars and particle effects with their configuration files.
bool writeScene(const std::string& mediaFolder, std::string& error);
// The songs with the shown score's training data, the goods, the room icons and the scene; the media table
// ("Sonara/Media.dog") must be in place.
bool writeContent(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
