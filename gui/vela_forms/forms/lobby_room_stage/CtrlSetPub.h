#pragma once
// The notice page of the room manager window ("SetPubCtrl"): the notice board "Edit1", the
// welcome text "Edit2" and a one-off room notice "Edit3" with its send button "Button4".
#include <string>

#include "vela_forms/core/Form.h"

class IRoomManagerPageOwner;

class VELA_FORMS_API CGuiCtrlSetPub : public Gui::Core::Form {
 public:
  // Byte limits of the notice board and the room notice, and of the welcome text.
  static const size_t NoticeBytes = 151;
  static const size_t WelcomeBytes = 100;

  explicit CGuiCtrlSetPub(IRoomManagerPageOwner* owner);
  ~CGuiCtrlSetPub() override;

  virtual void setRoomTexts(const std::string& noticeBoard, const std::string& welcome);
  virtual void setRoomNotice(const std::string& text);
  virtual void save();
  virtual void reserved() {}
  void clearTexts();
  void setItemLocked(int item, bool locked);

  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditAccepted(int index, const CEGUI::String& text) override;
  void onButton(int index) override;

 private:
  CEGUI::Window* child(const char* name) const;
  void toggleEdit(const char* edit, const char* button);

  IRoomManagerPageOwner* m_owner;
  std::string m_board;
  std::string m_welcome;
  std::string m_notice;
};
