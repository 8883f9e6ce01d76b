#pragma once
// The phrase editor (window 43, "FormAddPhrase"): the current user's own chat phrases,
// kept with every other user's in the element "ChatPhrase" of the per-user settings file,
// added, deleted and saved; changes reach the phrase list at once.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormAddPhrase : public Gui::Core::Form, public IGuiBase, public IGuiAddPhrase {
 public:
  // GBK bytes of the input, its closing line break included.
  static const int MaxInputBytes = 45;

  struct Record {
    int owner;
    std::string text;
  };

  CGuiFormAddPhrase();
  ~CGuiFormAddPhrase() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiAddPhrase::IListener* listener() const { return m_listener; }

  void setUser(int playerId) override;
  void show() override;
  void loadPhrases(const std::string& path) override;

  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  const std::vector<Record>& records() const { return m_records; }
  int currentUser() const { return m_user; }

 private:
  CEGUI::Listbox* listbox() const;
  void addRow(const std::string& text);
  IGuiPhrase* phraseWindow() const;
  void save();
  void addInput();
  void deleteSelected();
  void closeInput();

  IGuiMgr* m_mgr = nullptr;
  IGuiAddPhrase::IListener* m_listener = nullptr;
  std::string m_path;
  std::vector<Record> m_records;
  int m_user = 0;
  std::string m_lastInput;
};
