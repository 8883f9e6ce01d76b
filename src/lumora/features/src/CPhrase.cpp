/*
 * Loads the phrase lists into their windows and puts a chosen phrase into the chat or loudspeaker
 * input, skipping windows that are absent.
 */
#include "lumora/features/CPhrase.h"

#include "gui/IGuiMgr.h"
#include "oskit/Path.h"

void CPhrase::load(const std::string& dir, const std::string& userPhrasePath) {
  if (!m_gui) return;
  if (IGuiPhrase* phrases = m_gui->getPhrase()) phrases->load(Os::toSlashes(dir));
  if (IGuiAddPhrase* editor = m_gui->getAddPhrase()) editor->loadPhrases(userPhrasePath);
}

int CPhrase::insertPhrase(const std::string& phrase, const bool* intoChat) {
  // A null flag names no destination, so nothing is inserted. The result is 0 on each path and
  // does not tell whether text went in.
  if (!m_gui || !intoChat) return 0;
  if (*intoChat) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertEditText(phrase);
  } else if (IGuiSpeakerSend* send = m_gui->getSpeakerSend()) {
    send->insertText(phrase);
  }
  return 0;
}

void CPhrase::openPhraseList(int kind) {
  if (IGuiPhrase* phrases = m_gui ? m_gui->getPhrase() : nullptr) phrases->show(kind);
}
