#pragma once
// The two settings documents: root "SetupConfig" after the processing instruction
// "xml version='1.0'", every setting an empty element with its "Value". Numbers are read
// and written in the "C" form whatever the process locale.
#include <cstdint>
#include <string>

#include "gui/GuiRecords.h"

namespace GameSettingFiles {

// The five show options: particles, gifts, actors, stage, configuration level.
struct ShowOptions {
  uint8_t bytes[5] = {1, 1, 1, 1, 0};
};

// The defaults of the audio record and the camera index text.
Gui::_tGuiAudioSet defaultAudio();
const char* const kDefaultCamera = "0";

// Takes the values of "SetupConfig"/"Audio" and "SetupConfig"/"Video"/"DevicePath" that the
// text holds; a missing element or attribute keeps the value, a text that does not parse
// keeps them all.
void readAudioVideo(const std::string& text, Gui::_tGuiAudioSet& audio, std::string& camera);
std::string audioVideoDocument(const Gui::_tGuiAudioSet& audio, const std::string& camera);
std::string sceneDocument(const ShowOptions& show);

// A mix factor outside 0.3..0.7 becomes 0.5.
float validMixFactor(float factor);
// General notation with nine significant digits.
std::string formatFloat(float value);

}  // namespace GameSettingFiles
