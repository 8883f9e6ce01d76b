/*
 * The code records what the room manager window reports and gives the tests access to its pages.
 * RoomManager registers the recorder, has the window manager make the window, and then empties the
 * record, so that a test sees only the calls it causes. Pages are counted from 0, but their radios
 * from 1.
 */
#pragma once
// The room manager window made by the window manager over the staged
// "FormRoomManagerPanel", with a recording listener.
#include <map>
#include <string>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

namespace formstest {

const std::string kForm = "FormRoomManagerPanel";
// The position is the page number, so the order matters: page 3 is "SetPubCtrl" and its tab is
// radio(4). shownPages walks this table up to PageCount, which must not exceed its length.
const char* const kPages[] = {"RoomSetCtrl",   "MemberManagerCtrl", "MemberCheckCtrl", "SetPubCtrl",
                              "RoomBlackCtrl", "RoomIconCtrl",      "RoomShareCtrl"};

const std::string kSet = "RoomSetCtrl";

inline std::string radio(int n) { return kForm + "/Radio" + std::to_string(n); }

struct RoomManagerListener : IGuiRoomManager::IListener, CallLog {
  void onSaveRoomSet(const Gui::_tGuiRoomSet& s) override {
    // Six digits follow the password: passwordOn, then switch1 to switch5. With only switch2 and
    // switch5 set they read 001001.
    add("onSaveRoomSet " + s.name + " [" + s.password + "] " + std::to_string(s.passwordOn) +
        std::to_string(s.switch1) + std::to_string(s.switch2) + std::to_string(s.switch3) + std::to_string(s.switch4) +
        std::to_string(s.switch5));
  }
  void onSaveRoomTexts(const std::string& board, const std::string& welcome) override {
    add("onSaveRoomTexts [" + board + "] [" + welcome + "]");
  }
  void onSendRoomNotice(const std::string& text) override { add("onSendRoomNotice [" + text + "]"); }
  void onAddBlack(int id) override { add("onAddBlack " + std::to_string(id)); }
  void onRemoveBlack(int id) override { add("onRemoveBlack " + std::to_string(id)); }
  void onRemoveMembership(int id, const std::string& name) override { role("onRemoveMembership", id, name); }
  void onSetRoleMember(int id, const std::string& name) override { role("onSetRoleMember", id, name); }
  void onSetRoleAssistant(int id, const std::string& name) override { role("onSetRoleAssistant", id, name); }
  void onSetRoleHost(int id, const std::string& name) override { role("onSetRoleHost", id, name); }
  void onSetRoleDeputy(int id, const std::string& name) override { role("onSetRoleDeputy", id, name); }
  void onSelectMember(int id, int role) override {
    add("onSelectMember " + std::to_string(id) + " " + std::to_string(role));
  }
  void onAnswerApplies(const std::map<int, std::string>& applies, int decision) override {
    std::string call = "onAnswerApplies " + std::to_string(decision);
    // A map runs in ascending key order, so the text does not depend on the order of insertion:
    // decision 1 with 7:b and 3:a gives "onAnswerApplies 1 3:a 7:b".
    for (const auto& apply : applies) call += " " + std::to_string(apply.first) + ":" + apply.second;
    add(call);
  }
  void onChangeRoomIcon(const std::string& path) override { add("onChangeRoomIcon " + path); }
  void onSearchMember(const std::string& text) override { add("onSearchMember [" + text + "]"); }
  void onSearchApply(const std::string& text) override { add("onSearchApply [" + text + "]"); }
  void onCollectShare() override { add("onCollectShare"); }
  void onRequestShareLog() override { add("onRequestShareLog"); }
  void onRequestPassword() override { add("onRequestPassword"); }
  void onRefreshApplies() override { add("onRefreshApplies"); }
  void onSelectPage(int page) override { add("onSelectPage " + std::to_string(page)); }
  void onShown() override { add("onShown"); }
  void onHidden() override { add("onHidden"); }
  void role(const char* call, int id, const std::string& name) {
    add(std::string(call) + " " + std::to_string(id) + " " + name);
  }
};

class RoomManager : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    // Two quick clicks on one spot would otherwise be merged into a double click; with almost no
    // time allowed between them, each stays a plain click.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    m_mgr->registerListener(22, &heard);
    // The getter runs first, on the left of the comma, and its result is dropped; madeWindow then
    // hands out the window to be cast.
    form = (m_mgr->getRoomManager(), dynamic_cast<CGuiFormRoomManager*>(m_mgr->madeWindow(GuiWnd::RoomManager)));
    ASSERT_NE(form, nullptr);
    heard.calls.clear();
  }
  // The page windows shown, as their numbers from 0.
  static std::string shownPages() {
    // Page numbers are joined without a gap: "3" is one page, "03" would be two at once and ""
    // none, so one comparison also finds a page left open.
    std::string out;
    for (int page = 0; page < CGuiFormRoomManager::PageCount; ++page)
      if (visible(kPages[page])) out += std::to_string(page);
    return out;
  }

  RoomManagerListener heard;
  CGuiFormRoomManager* form = nullptr;
};

}  // namespace formstest
