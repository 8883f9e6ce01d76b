/*
 * Declares the window as a thin front over seven page controls that it creates and owns. Most
 * client calls are handed to one page, while the form itself keeps which page is on view, which
 * pages want a data request and which have already made one. The pages get the form as their owner
 * in the constructor and can reach it through that interface. Pages are bound to CEGUI windows
 * only in onAttached, so the form can exist, and receive calls, before any window does.
 */
#pragma once
// The room manager window (window 22, "FormRoomManagerPanel"): seven pages chosen by
// "Radio1".."Radio7" (settings, members, applications, notices, black list, icon, income
// share), each bound to its window of the same full name; "Button1" saves the page on
// view and closes, "Button2" closes.
#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlBlackManagelist.h"
#include "vela_forms/forms/lobby_room_stage/CtrlMemberChecklist.h"
#include "vela_forms/forms/lobby_room_stage/CtrlMemberManagelist.h"
#include "vela_forms/forms/lobby_room_stage/CtrlRoomIconSet.h"
#include "vela_forms/forms/lobby_room_stage/CtrlRoomSet.h"
#include "vela_forms/forms/lobby_room_stage/CtrlRoomShare.h"
#include "vela_forms/forms/lobby_room_stage/CtrlSetPub.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

// The page owner base is what the constructor passes to each page control, so the form has to
// outlive its pages, which it ensures by deleting them itself.
class VELA_FORMS_API CGuiFormRoomManager : public Gui::Core::Form,
                                           public IGuiRoomManager,
                                           public IGuiBase,
                                           public IRoomManagerPageOwner {
 public:
  // Sizes the window name table, m_pages and all flag arrays. After raising it, extend the name
  // table and the constructor's list too: missing entries would be null, and the loops use them
  // unchecked.
  static const int PageCount = 7;

  CGuiFormRoomManager();
  ~CGuiFormRoomManager() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  // Takes an untyped pointer that is cast without a check, so it must come from an
  // IGuiRoomManager::IListener pointer. Null is accepted, as every report tests for it.
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiRoomManager::IListener* listener() const override { return m_listener; }
  void update(float elapsed) override;
  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

  void show() override;
  void hide() override;
  bool isVisible() override;
  void clear() override;
  void setRoomSet(const Gui::_tGuiRoomSet& settings) override;
  void addMember(const Gui::_tGuiRoomMemberMgr& member) override;
  void removeMember(int playerId) override;
  void setMemberRole(int playerId, int role) override;
  void addApply(const Gui::_tGuiRoomMemberApply& apply) override;
  void removeApply(int playerId) override;
  void addBlack(const Gui::_tGuiRoomBlack& black) override;
  void removeBlack(int playerId) override;
  void refreshBlacks() override;
  void setRoomTexts(const std::string& notice, const std::string& welcome) override;
  void setRoomNotice(const std::string& text) override;
  void setMemberButtonsEnabled(bool button2, bool button3, bool button4) override;
  void setApplyButtonsEnabled(bool button3, bool button4) override;
  void setNoticeButtonEnabled(bool enabled) override;
  void setBlackButtonsEnabled(bool button2, bool button3) override;
  void setIconButtonEnabled(bool enabled) override;
  void setRoomSetItemLocked(int control, bool locked) override;
  void setMemberButtonsLocked(bool member, bool assistant, bool host, bool deputy, bool removal) override;
  void setMemberReady(bool ready) override;
  void setApplyLocked(bool locked) override;
  void setRoomTextItemLocked(int control, bool locked) override;
  void setBlackLocked(bool locked) override;
  void showSharePage(bool shown) override;
  void addShareLog(const Gui::_tGuiRoomShareLog& log) override;
  void clearShareLogs() override;
  void setShareIncome(int income) override;
  void setShareButtonEnabled(bool enabled) override;
  void setRoomPassword(const std::string& name) override;
  void setRoomIcon(const std::string& icon) override;
  // Off for every page at first, so without this call no page reports its opening.
  void setPageRequest(int page, bool enabled) override;
  void notifyShown() override;
  void notifyHidden() override;

  void onAttached() override;
  void onDetached() override;
  void onButton(int index) override;
  void onRadio(int index) override;

  // Shows the page 0..6, asking the listener for its data the first time since a clear
  // when the client asked for that.
  void showPage(int page);
  // Leaves the form itself, m_opened and the radio buttons unchanged, so the caller has to put a
  // page on view afterwards.
  void hideAllPages();
  void setSaveEnabled(bool enabled) override;
  // The accessors lend out pages the form still owns; the pointers become invalid when the form is
  // destroyed.
  CGuiCtrlRoomSet* roomSet() const { return m_roomSet; }
  CGuiCtrlMemberManagelist* members() const { return m_members; }
  CGuiCtrlMemberChecklist* applies() const { return m_applies; }
  CGuiCtrlBlackManagelist* blacks() const { return m_blacks; }
  CGuiCtrlRoomIconSet* iconSet() const { return m_iconSet; }
  CGuiCtrlRoomShare* share() const { return m_share; }
  // The range test runs before the array is read, so any number may be passed: -1 and 7 simply
  // give false.
  bool onView(int page) const { return page >= 0 && page < PageCount && m_onView[page]; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomManager::IListener* m_listener = nullptr;
  // Typed views of the objects in m_pages, for calls the common base lacks. Keep them declared
  // before m_pages, which is initialised from them.
  CGuiCtrlRoomSet* m_roomSet;
  CGuiCtrlMemberManagelist* m_members;
  CGuiCtrlMemberChecklist* m_applies;
  CGuiCtrlSetPub* m_setPub;
  CGuiCtrlBlackManagelist* m_blacks;
  CGuiCtrlRoomIconSet* m_iconSet;
  CGuiCtrlRoomShare* m_share;
  // The owning array, indexed by page number; the destructor frees the pages through it.
  Gui::Core::Window* m_pages[PageCount];
  // True from the first show() until clear(); hiding the window does not reset it, which is how
  // the last page is remembered.
  bool m_opened = false;
  // The pages treated as being on view, read when the first button decides what to save.
  bool m_onView[PageCount] = {};
  // The client's wish per page; clear() does not touch it.
  bool m_requestOnShow[PageCount] = {};
  // Whether the page's request has gone out since the last clear(), so that reopening a page does
  // not repeat it.
  bool m_requested[PageCount] = {};
};
