#pragma once
// The chat settings dialog (window 7, "FormMessageSetPanel"): four do-not-show boxes and
// the automatic reply with its one-line text, checked while it is edited and handed to
// the listener on OK and Close.
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormChatSet : public Gui::Core::Form, public IGuiBase, public IGuiChatSet {
 public:
  // Characters the reply box takes, although the hint speaks of 100.
  static const int MaxReplyLength = 150;

  CGuiFormChatSet();
  ~CGuiFormChatSet() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiChatSet::IListener* listener() const { return m_listener; }

  // The flags come as texts: "true" is true, any other text false.
  void setShowPublic(const char* flag) override;
  void setShowPrivate(const char* flag) override;
  void setShowInRoom(const char* flag) override;
  void setShowGift(const char* flag) override;
  void setAutoBack(const char* flag) override;
  void setAutoBackText(const std::string& text) override;
  bool isShowPublic() override;
  bool isShowPrivate() override;
  bool isShowInRoom() override;
  bool isShowGift() override;
  bool isAutoBack() override;

  void onAttached() override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onOK() override;
  void onClose() override;
  void onCheck(int index, bool selected) override;
  void onEditClick(int index, const CEGUI::String& text) override;

 private:
  enum class Reply { Empty, OnlySpaces, Valid };
  enum Flag { ShowPublic, ShowPrivate, ShowInRoom, ShowGift, AutoBack, FlagCount };

  void setFlag(Flag flag, const char* text);
  CEGUI::ToggleButton* box(Flag flag) const;
  std::string replyText() const;
  // The hint into the box, without the checks of a change.
  void writeHint();
  // Puts the hint into an empty box.
  Reply validateReply();
  // Unchecks the reply box with the tip for an empty or blank reply.
  void refuseReply(Reply reply);
  void confirm();
  bool evReplyChanged(const CEGUI::EventArgs& args);

  IGuiMgr* m_mgr = nullptr;
  IGuiChatSet::IListener* m_listener = nullptr;
  bool m_flags[FlagCount] = {};
  // Set while the form itself writes the hint.
  bool m_writingHint = false;
};
