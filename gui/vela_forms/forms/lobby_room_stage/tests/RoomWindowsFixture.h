#pragma once
// The lobby's room windows made by the window manager over the staged layouts and the
// staged "Skin2" imageset: recording listeners, room records and the rows as shown.
#include <string>
#include <vector>

#include "ShellMgrFixture.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/shell/FormMsgTips.h"

namespace formstest {

// {"a","b"}
inline std::string quoted(const std::vector<std::string>& keys) {
  std::string out = "{";
  for (size_t i = 0; i < keys.size(); ++i) out += (i ? ",\"" : "\"") + keys[i] + "\"";
  return out + "}";
}

struct RoomListHeard : IGuiRoomList::IListener, CallLog {
  void onEnterRoom(int roomId) override { add("enter " + std::to_string(roomId)); }
  void onSearch(const int& kind, const std::vector<std::string>& keys, const IGuiRoomList::GroupMap& groups) override {
    add("search " + std::to_string(kind) + " " + quoted(keys) + " " + std::to_string(groups.size()));
  }
  void onRefresh() override { add("refresh"); }
  void onClose() override { add("close"); }
};

struct GreenRoomListHeard : IGuiGreenRoomList::IListener, CallLog {
  void onEnterRoom(int roomId) override { add("enter " + std::to_string(roomId)); }
  void onSearch(const int& kind, const std::vector<std::string>& keys) override {
    add("search " + std::to_string(kind) + " " + quoted(keys));
  }
  void onClickedBtnCreateRoom() override { add("create"); }
  void onRefresh() override { add("refresh"); }
  void onClose() override { add("close"); }
};

inline Gui::_tGuiRoomInfo room(int id, const std::string& name = "room") {
  Gui::_tGuiRoomInfo info;
  info.roomId = id;
  info.roomName = name;
  info.playerCount = 3;
  info.capacity = 100;
  info.maleCount = 2;
  info.femaleCount = 1;
  return info;
}

class RoomWindows : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    create();
    m_mgr->switchFrame("FrameLobby");
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
  }

  // The lists stand over the lobby's avatar picture, which takes the mouse.
  static void inFront(const std::string& name) {
    if (CEGUI::Window* window = cegui(name)) window->moveToFront();
  }
  // A row child's "Image" property: "Skin2/ImageRoomStateClose" or empty.
  static std::string image(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window ? Ci::CUtility::CeguiString2mbc(window->getProperty("Image")) : "<none>";
  }
  static bool enabled(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window && !window->isEffectiveDisabled();
  }
  static bool selected(const std::string& radio) {
    auto* button = dynamic_cast<CEGUI::RadioButton*>(cegui(radio));
    return button && button->isSelected();
  }
  // Text put into a box at once, as a paste or the IME does.
  static void type(const std::string& edit, const std::string& gbk) {
    if (CEGUI::Window* window = cegui(edit)) window->setText(Ci::CUtility::mbc2CeguiString(gbk));
  }
  // A double click on a window under the mouse.
  void doubleClick(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    context().injectMouseButtonDoubleClick(CEGUI::LeftButton);
  }
  // The same event on a window the mouse cannot reach (a hidden row).
  static void fireDoubleClick(const std::string& name) {
    CEGUI::MouseEventArgs args(cegui(name));
    args.button = CEGUI::LeftButton;
    cegui(name)->fireEvent(CEGUI::Window::EventMouseDoubleClick, args, CEGUI::Window::EventNamespace);
  }

  CGuiFormMsgTips* tips = nullptr;
};

}  // namespace formstest
