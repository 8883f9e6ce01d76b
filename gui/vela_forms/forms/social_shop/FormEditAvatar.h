#pragma once
// The avatar name editor (window 33, "FormEditAvatarPanel"): the nickname box, twelve
// part radios in four groups of three, the buttons that turn the preview while held, and
// confirm and back.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormEditAvatar : public Gui::Core::Form, public IGuiBase, public IGuiEditAvatar {
 public:
  static const int PartRadios = 12;
  static const int MaxNicknameBytes = 15;
  static const int MinNicknameBytes = 4;

  CGuiFormEditAvatar();
  ~CGuiFormEditAvatar() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiEditAvatar::IListener* listener() const { return m_listener; }

  void show(bool firstTime, const std::string& nickname, const std::vector<Gui::_tGuiAvatarPartInfo>& parts1,
            const std::vector<Gui::_tGuiAvatarPartInfo>& parts2, const std::vector<Gui::_tGuiAvatarPartInfo>& parts3,
            const std::vector<Gui::_tGuiAvatarPartInfo>& parts4) override;
  void enableButtons() override;
  void setButtonsEnabled(bool enabled) override;

  // Turns the preview while "Button2" or "Button3" is held.
  void update(float elapsed) override;
  void onOK() override;
  void onButton(int index) override;
  void onRadio(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  const std::string& lastNickname() const { return m_nickname; }

 private:
  CEGUI::Window* child(const CEGUI::String& suffix) const;
  bool held(const char* button) const;
  void tip(const char* text);

  IGuiMgr* m_mgr = nullptr;
  IGuiEditAvatar::IListener* m_listener = nullptr;
  std::string m_nickname;
};
