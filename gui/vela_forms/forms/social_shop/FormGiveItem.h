#pragma once
// The item sending dialog (window 36, "FormItemSendDialog"): a shop item's picture,
// name, price and period, a receiver picked from the friends or typed as a player id and
// a message; the send goes to the shop's listener.
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGiveItem : public Gui::Core::Form, public IGuiBase, public IGuiGiveItem {
 public:
  static const size_t MaxNumberDigits = 9;
  static const size_t MaxMessageBytes = 201;
  static const int Lifetime = 999999999;

  CGuiFormGiveItem();
  ~CGuiFormGiveItem() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiveItem::IListener* listener() const { return m_listener; }

  void show(int itemId, int ignored, const CEGUI::String& name, const CEGUI::String& image, int days, int gold,
            int silver) override;
  void hide() override;
  // A known id renames its entry.
  void addFriend(int id, const std::string& name) override;
  void reset(int ignored1, int ignored2) override;

  void onAttached() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  int receiverId() const { return m_receiverId; }

 private:
  CEGUI::Window* child(const char* suffix) const;
  void tip(const char* edit, const char* text);
  void send();
  bool evFriendClick(const CEGUI::EventArgs& args);
  bool evFriendDeactivated(const CEGUI::EventArgs& args);

  IGuiMgr* m_mgr = nullptr;
  IGuiGiveItem::IListener* m_listener = nullptr;
  int m_itemId = 0;
  int m_receiverId = 0;
  int m_count = 0;
  int m_days = 0;
  int m_gold = 0;
  int m_silver = 0;
  std::string m_lastCount = "1";
  std::string m_lastReceiver;
  std::string m_lastMessage;
};
