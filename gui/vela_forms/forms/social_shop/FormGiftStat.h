#pragma once
// The gift statistics (window 58, "FormGiftStatPanel"): the gifts the user received
// ("Radio1") or sent ("Radio2"), one row per gift and partner with the summed count, as
// the client answers each choice; and a list of statistics entries in falling amount
// that the client adds to, reads back and clears.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/core/SheetCtrl.h"

class CGuiFormGiftStat;

// The rows of "GiftStatCtrl": a click only selects.
class VELA_FORMS_API CGuiCtrlGiftStat : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  explicit CGuiCtrlGiftStat(CGuiFormGiftStat* owner);
  ~CGuiCtrlGiftStat() override;

  void onAttached() override;
  void onDetached() override;

 private:
  CGuiFormGiftStat* m_owner;
};

class VELA_FORMS_API CGuiFormGiftStat : public Gui::Core::Form, public IGuiBase, public IGuiGiftStat {
 public:
  CGuiFormGiftStat();
  ~CGuiFormGiftStat() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiftStat::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void setSentStat(const std::vector<Gui::_GiftStatInfo>& stats) override;
  void setReceivedStat(const std::vector<Gui::_GiftStatInfo>& stats) override;
  void addStatItem(const std::string& text1, int key, int amount, const std::string& text2, int value,
                   const std::string& text3) override;
  void getStatItems(std::vector<Gui::_GiftStatItemInfo>& items) override;
  void clear() override;
  void clearStatItems() override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onRadio(int index) override;

  CGuiCtrlGiftStat* list() const { return m_list; }
  Gui::Core::SheetCtrl* sheets() const { return m_sheets; }
  int currentSheet() const { return m_currentSheet; }
  const std::vector<Gui::_GiftStatInfo>& sentStat() const { return m_sent; }
  const std::vector<Gui::_GiftStatInfo>& receivedStat() const { return m_received; }

 private:
  // Titles the user column and asks the client for the list: 0 received, else sent.
  void choose(int sheet);
  void rebuild(const std::vector<Gui::_GiftStatInfo>& stats);

  IGuiMgr* m_mgr = nullptr;
  IGuiGiftStat::IListener* m_listener = nullptr;
  Gui::Core::SheetCtrl* m_sheets;
  CGuiCtrlGiftStat* m_list;
  std::vector<Gui::_GiftStatInfo> m_sent;
  std::vector<Gui::_GiftStatInfo> m_received;
  int m_currentSheet = 0;
  std::vector<Gui::_GiftStatItemInfo> m_items;
};
