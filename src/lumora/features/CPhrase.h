#pragma once
// The quick phrases of the chat and loudspeaker inputs.
#include <string>

class IGuiMgr;

class CPhrase {
 public:
  explicit CPhrase(IGuiMgr* gui) : m_gui(gui) {}
  virtual ~CPhrase() = default;

  // The folder of "gui_phraselist.xml" ("\" turned into "/") to the phrase list, the
  // user's phrase file to the phrase editor.
  virtual void load(const std::string& dir, const std::string& userPhrasePath);
  virtual void reserved() {}
  // True puts the phrase into the chat input, false into the loudspeaker input. Returns 0.
  virtual int insertPhrase(const std::string& phrase, const bool* intoChat);

  // Shows the phrase list of the kind.
  void openPhraseList(int kind);

 private:
  IGuiMgr* m_gui;
};
