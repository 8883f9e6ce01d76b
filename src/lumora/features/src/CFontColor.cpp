/*
 * Loads the font colour window's data from a directory and passes a chosen colour to the speaker
 * window; a missing window is skipped.
 */
#include "lumora/features/CFontColor.h"

#include "gui/IGuiMgr.h"
#include "oskit/Path.h"

void CFontColor::setDataDir(const std::string& dir) {
  if (IGuiFontColor* colours = m_gui ? m_gui->getFontColor() : nullptr) colours->load(Os::toSlashes(dir));
}

int CFontColor::applyToSpeakerSend(const std::string& colour) {
  if (IGuiSpeakerSend* send = m_gui ? m_gui->getSpeakerSend() : nullptr) send->setFontColour(colour);
  return 0;
}
