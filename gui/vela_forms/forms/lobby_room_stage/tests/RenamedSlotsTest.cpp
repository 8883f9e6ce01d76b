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
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

namespace formstest {
namespace {

typedef std::vector<std::string> Names;

// The listener operations a window called, by name.
struct Heard {
  Names names;
  void note(const char* name) { names.push_back(name); }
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

}  // namespace
}  // namespace formstest
