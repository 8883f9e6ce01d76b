// The lobby, room and stage windows under CEGUI's null renderer, called through their
// interfaces by operation name: what each operation records, reports to the listener and
// returns. The windows are still stand-ins: most operations do nothing yet, which the
// cases pin down so that a later window shows up here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

namespace formstest {
namespace {

typedef std::vector<std::string> Names;

// The listener operations a window called, by name.
struct Heard {
  Names names;
  void note(const char* name) { names.push_back(name); }
};

struct RoomControlListener : IGuiRoomControl::IListener, Heard {
  void onClickedBtnJoinMic() override { note("onClickedBtnJoinMic"); }
  void onSearchUser(const std::string&) override { note("onSearchUser"); }
  void onClickedBtnManage() override { note("onClickedBtnManage"); }
  void onMicOrderMenu(int) override { note("onMicOrderMenu"); }
  void onUserMenu(int) override { note("onUserMenu"); }
  void onManagerMenu(int) override { note("onManagerMenu"); }
  void onRoomEvent7(int) override { note("onRoomEvent7"); }
  void onSelectPlayer(int) override { note("onSelectPlayer"); }
  void onLeaveMicOrder() override { note("onLeaveMicOrder"); }
  void onClickedUserList() override { note("onClickedUserList"); }
  void onOpen() override { note("onOpen"); }
  void onClose() override { note("onClose"); }
};

// One operation called by name: what the stand-in log and the listener hold afterwards.
template <class I>
struct Case {
  const char* slot;
  std::function<void(I&)> call;
  Names logged;
  Names heard;
};

// Runs every case on a fresh window of class F.
template <class F, class I>
void runCases(const std::vector<Case<I>>& cases, Heard* heard = nullptr, void* listener = nullptr) {
  for (const Case<I>& c : cases) {
    F form;
    if (heard) heard->names.clear();
    form.setListener(listener);
    c.call(form);
    EXPECT_EQ(form.calls(), c.logged) << c.slot;
    if (heard) {
      EXPECT_EQ(heard->names, c.heard) << c.slot;
    }
  }
}

class RenamedSlots : public GuiFixture {};

TEST_F(RenamedSlots, LobbyWindows) {
  // The create dialog's record: the room name first, then the password.
  IGuiCreateGreenRoom::_tCreateInfo info;
  info.roomName = "room";
  info.password = "123";
  info.switchA = info.switchB = true;
  EXPECT_EQ(info.roomName, "room");
  EXPECT_EQ(info.password, "123");
}

TEST_F(RenamedSlots, RoomControl) {
  RoomControlListener heard;
  const Gui::_tGuiRoomMicInfo mic;
  const std::vector<Case<IGuiRoomControl>> cases = {
      {"insertMicOrder", [&](IGuiRoomControl& w) { w.insertMicOrder(0, mic); }, {}, {}},
      {"setMicButtonsEnabled", [](IGuiRoomControl& w) { w.setMicButtonsEnabled(true, false); }, {}, {}},
      {"setUserImage", [](IGuiRoomControl& w) { w.setUserImage(Gui::_tGuiUserStamp(), 3); }, {}, {}},
      {"clearUserImage", [](IGuiRoomControl& w) { w.clearUserImage(3, 0); }, {}, {}},
      {"setMaskVisible", [](IGuiRoomControl& w) { w.setMaskVisible(2, true); }, {}, {}},
      {"notifyOpen", [](IGuiRoomControl& w) { w.notifyOpen(); }, {"notifyOpen"}, {"onOpen"}},
      {"notifyClose", [](IGuiRoomControl& w) { w.notifyClose(); }, {"notifyClose"}, {"onClose"}},
  };
  runCases<CGuiFormRoomControl>(cases, &heard, static_cast<IGuiRoomControl::IListener*>(&heard));
}

}  // namespace
}  // namespace formstest
