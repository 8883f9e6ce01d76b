/*
 * Converts the audio, video and scene settings to and from small XML documents held in strings.
 * Each setting is an element whose Value attribute carries the text. Reading changes only what the
 * document contains, so the caller fills the record beforehand, for instance from defaultAudio.
 * Writing builds a SetupConfig element and prints it behind a fixed declaration. Nothing here
 * opens a file.
 */
#include "lumora/features/GameSettingFiles.h"

#include <tinyxml.h>

#include <charconv>

#include "basekit/XmlText.h"

namespace GameSettingFiles {
namespace {

const char* const kDeclaration = "<?xml version='1.0'?>\n";

// The leading decimal number, as atoi reads it; 0 when there is none.
int leadingInt(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  // from_chars does not accept a leading plus sign, so it is skipped by hand.
  if (*text == '+') ++text;
  const char* end = text;
  while (*end) ++end;
  int value = 0;
  // Parsing stops at the first character that does not fit, so "12abc" gives 12. A number too
  // large for int leaves value at 0.
  std::from_chars(text, end, value);
  return value;
}

float leadingFloat(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  const char* end = text;
  while (*end) ++end;
  float value = 0;
  // from_chars expects a point as the decimal separator whatever the locale, which matches what
  // formatFloat writes.
  std::from_chars(text, end, value, std::chars_format::general);
  return value;
}

const char* value(const TiXmlElement* parent, const char* name) {
  const TiXmlElement* element = parent ? parent->FirstChildElement(name) : nullptr;
  return element ? element->Attribute("Value") : nullptr;
}

// A missing element leaves the flag alone, while text without a number makes it false. The value
// "2" counts as true normally but as false with exactlyOne.
void readFlag(const TiXmlElement* parent, const char* name, bool& flag, bool exactlyOne) {
  if (const char* text = value(parent, name)) flag = exactlyOne ? leadingInt(text) == 1 : leadingInt(text) != 0;
}

void readFloat(const TiXmlElement* parent, const char* name, float& number) {
  if (const char* text = value(parent, name)) number = leadingFloat(text);
}

void readText(const TiXmlElement* parent, const char* name, std::string& text) {
  if (const char* found = value(parent, name)) text = found;
}

void add(TiXmlElement& parent, const char* name, const std::string& text) {
  TiXmlElement element(name);
  element.SetAttribute("Value", text);
  // InsertEndChild stores a copy, which is why a local element can be used here.
  parent.InsertEndChild(element);
}

const char* flag(bool on) { return on ? "1" : "0"; }

std::string document(const TiXmlElement& root) {
  TiXmlPrinter printer;
  root.Accept(&printer);
  return kDeclaration + printer.Str();
}

}  // namespace

Gui::_tGuiAudioSet defaultAudio() {
  // Fields not set below keep what the record's own initialisation gives them.
  Gui::_tGuiAudioSet audio;
  audio.allVolume = 0.6f;
  audio.micVolume = 0.9f;
  audio.musicalVolume = 0.9f;
  audio.micMixFactor = 0.6f;
  audio.micEffectReverbMix = 0.0f;
  audio.micEffectReverbTime = 0.45f;
  audio.enableSoftwareMix = true;
  return audio;
}

// A factor outside 0.3 to 0.7 is replaced by the middle value and not clamped to the nearer end:
// 0.8 becomes 0.5, while 0.7 stays. readAudioVideo does not apply this check.
float validMixFactor(float factor) { return factor < 0.3f || factor > 0.7f ? 0.5f : factor; }

std::string formatFloat(float value) {
  char text[32];
  // Nine significant digits are enough to read back exactly the same float; 0.6f is written as
  // 0.600000024. to_chars adds no terminator, so the string is built up to written.ptr.
  const auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 9);
  return std::string(text, written.ptr);
}

void readAudioVideo(const std::string& text, Gui::_tGuiAudioSet& audio, std::string& camera) {
  TiXmlDocument doc;
  // Text that does not parse leaves both audio and camera untouched.
  if (!Co::parseXmlText(text, doc, TIXML_ENCODING_LEGACY, "the audio and video settings")) return;
  const TiXmlElement* root = doc.FirstChildElement("SetupConfig");
  const TiXmlElement* a = root ? root->FirstChildElement("Audio") : nullptr;
  readFlag(a, "SoundMixing", audio.soundMixing, false);
  readFlag(a, "OnlyMicSound", audio.onlyMicSound, false);
  readFlag(a, "MicMute", audio.micMute, false);
  readFlag(a, "Enhance", audio.enhance, false);
  readFloat(a, "AllVolume", audio.allVolume);
  readFloat(a, "MicVolume", audio.micVolume);
  readFloat(a, "MusicalVolume", audio.musicalVolume);
  readFloat(a, "MicMixFactor", audio.micMixFactor);
  readFloat(a, "MicEffectReverbMix", audio.micEffectReverbMix);
  readFloat(a, "MicEffectReverbTime", audio.micEffectReverbTime);
  // These three switches must be exactly 1 to count as on, unlike the four flags at the top.
  readFlag(a, "EnableMicEffect", audio.enableMicEffect, true);
  readFlag(a, "EnableAutoTone", audio.enableAutoTone, true);
  readFlag(a, "EnableSoftwareMix", audio.enableSoftwareMix, true);
  readText(a, "InputDevice", audio.inputDevice);
  readText(a, "OutputDevice", audio.outputDevice);
  readText(root ? root->FirstChildElement("Video") : nullptr, "DevicePath", camera);
}

// The element names must match those in readAudioVideo, or a saved setting would be silently
// skipped on the next read.
std::string audioVideoDocument(const Gui::_tGuiAudioSet& audio, const std::string& camera) {
  TiXmlElement root("SetupConfig");
  TiXmlElement a("Audio");
  add(a, "SoundMixing", flag(audio.soundMixing));
  add(a, "OnlyMicSound", flag(audio.onlyMicSound));
  add(a, "MicMute", flag(audio.micMute));
  add(a, "Enhance", flag(audio.enhance));
  add(a, "AllVolume", formatFloat(audio.allVolume));
  add(a, "MicVolume", formatFloat(audio.micVolume));
  add(a, "MusicalVolume", formatFloat(audio.musicalVolume));
  add(a, "MicMixFactor", formatFloat(audio.micMixFactor));
  add(a, "MicEffectReverbMix", formatFloat(audio.micEffectReverbMix));
  add(a, "MicEffectReverbTime", formatFloat(audio.micEffectReverbTime));
  add(a, "EnableMicEffect", flag(audio.enableMicEffect));
  add(a, "EnableAutoTone", flag(audio.enableAutoTone));
  add(a, "EnableSoftwareMix", flag(audio.enableSoftwareMix));
  add(a, "InputDevice", audio.inputDevice);
  add(a, "OutputDevice", audio.outputDevice);
  // The Audio element is copied into the root, so it has to be complete by now; a later add to it
  // would not reach the document.
  root.InsertEndChild(a);
  TiXmlElement v("Video");
  add(v, "DevicePath", camera);
  root.InsertEndChild(v);
  return document(root);
}

std::string sceneDocument(const ShowOptions& show) {
  TiXmlElement root("SetupConfig");
  TiXmlElement scene("Scene");
  // The fifth byte is written first and as a number, the other four as 0 or 1. Bytes 1, 0, 2, 0, 3
  // give ConfigurationChange 3, then 1, 0, 1, 0.
  add(scene, "ConfigurationChange", std::to_string(show.bytes[4]));
  add(scene, "IsShowParticle", flag(show.bytes[0] != 0));
  add(scene, "IsShowGift", flag(show.bytes[1] != 0));
  add(scene, "IsShowActor", flag(show.bytes[2] != 0));
  add(scene, "IsShowStage", flag(show.bytes[3] != 0));
  root.InsertEndChild(scene);
  return document(root);
}

}  // namespace GameSettingFiles
