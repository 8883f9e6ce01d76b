/*
 * Keeps the speaker's sound switch in step with the user's settings file and the settings window.
 * load must come first, because it stores the path that save writes to.
 */
#include "lumora/features/CSpeakerSet.h"

#include "gui/IGuiMgr.h"
#include "lumora/features/UserPartialFile.h"

void CSpeakerSet::load(const std::string& path) {
  m_path = path;
  TiXmlDocument doc;
  if (UserPartial::load(path, doc))
    if (const TiXmlElement* voice = UserPartial::find(doc, {"partial", "speaker", "voice"}))
      m_voiceOn = UserPartial::value(voice, 0) != 0;
  if (m_gui)
    if (IGuiSpeakerSet* window = m_gui->getSpeakerSet()) window->setSoundOn(m_voiceOn != 0);
}

int CSpeakerSet::save(uint8_t voiceOn) {
  m_voiceOn = voiceOn;
  TiXmlDocument doc;
  // The existing file is read again so that its other settings survive the save.
  if (!UserPartial::load(m_path, doc)) doc.Clear();
  TiXmlElement& speaker = UserPartial::child(UserPartial::root(doc), "speaker");
  UserPartial::child(speaker, "voice").SetAttribute("value", m_voiceOn ? 1 : 0);
  UserPartial::save(doc, m_path);
  return 0;
}
