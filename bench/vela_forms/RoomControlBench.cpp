// A room of 300 users and a queue of 30 entries filled through the room control panel
// (each user row placed by its id, each queue entry cut, added and the queue renumbered)
// beside the same rows appended to bare list controls on the same list windows, refreshed
// once. The bare rows are built beforehand by the panel's own row builders, so the ratio
// between the two is the panel's own cost.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "MedianRatio.h"
#include "StagedGui.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"

namespace {

typedef Gui::Core::ListCtrl::Item Item;

const std::string kGui = VELA_BENCH_ENGINE_GUI;
const int kUsers = 300;
const int kQueue = 30;

// Every colour, badge and role icon of the user rows; every queue state, some free songs.
std::vector<Gui::_tGuiRoomUserInfo> users() {
  std::vector<Gui::_tGuiRoomUserInfo> all(kUsers);
  for (int i = 0; i < kUsers; ++i) {
    all[i].userId = 10000 + i;
    all[i].name = "player" + std::to_string(i);
    all[i].level = i % 50;
    all[i].role = 1000 + i % 7;
    all[i].vipLevel = (i % 4) * 100;
    all[i].beautyFlag = i % 9 == 0;
  }
  return all;
}

std::vector<Gui::_tGuiRoomMicInfo> queue() {
  static const int kStates[] = {0, 1, 2, 4};
  std::vector<Gui::_tGuiRoomMicInfo> all(kQueue);
  for (int i = 0; i < kQueue; ++i) {
    all[i].playerId = 10000 + i * 7;
    all[i].name = "player" + std::to_string(i * 7);
    all[i].songName = i % 5 == 0 ? std::string() : "song " + std::to_string(i);
    all[i].state = kStates[i % 4];
  }
  return all;
}

// The rows the panel shows for them, top to bottom, position digits set.
struct Rows {
  Rows() {
    CGuiFormRoomControl builder;
    for (const Gui::_tGuiRoomUserInfo& u : users())
      user.push_back(builder.userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, false));
    for (const Gui::_tGuiRoomMicInfo& m : queue()) {
      mic.push_back(builder.micOrderRow(m));
      CGuiFormRoomControl::setPositionDigits(mic.back(), int(mic.size()) - 1);
    }
  }
  std::vector<Item> user, mic;
};

bool sameRow(const Item& a, const Item& b) {
  return a.numbers == b.numbers && a.texts == b.texts && a.textColours == b.textColours && a.images == b.images &&
         a.dynamicImages == b.dynamicImages;
}

bool sameRows(const Gui::Core::ListCtrl& list, const std::vector<Item>& rows) {
  if (list.getItemCount() != int(rows.size())) return false;
  for (int i = 0; i < list.getItemCount(); ++i)
    if (!sameRow(*list.getItem(i), rows[i])) return false;
  return true;
}

void BM_RoomControlFill(benchmark::State& state) {
  benchgui::StagedGui staged(kGui, "vela_forms_room_control_bench", true);
  gTickElapsed = 0;
  IGuiMgr* mgr = createGui(nullptr);
  mgr->switchFrame("FrameRoom");
  IGuiRoomControl* control = mgr->getRoomControl();
  const std::vector<Gui::_tGuiRoomUserInfo> allUsers = users();
  const std::vector<Gui::_tGuiRoomMicInfo> allQueue = queue();
  for (auto _ : state) {
    control->clear();
    for (const Gui::_tGuiRoomUserInfo& u : allUsers) control->addUser(u);
    for (const Gui::_tGuiRoomMicInfo& m : allQueue) control->addMicOrder(m);
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + kQueue));
  // Both sides must have shown the same rows for the ratio to mean anything.
  const auto* panel = dynamic_cast<CGuiFormRoomControl*>(control);
  const Rows rows;
  if (!panel || !sameRows(*panel->playerList(), rows.user) || !sameRows(*panel->micOrderList(), rows.mic))
    state.SkipWithError("the panel's rows differ from the bare lists' rows");
  benchgui::destroyManager(mgr);
}
BENCHMARK(BM_RoomControlFill)->Unit(benchmark::kMillisecond);

void BM_BareRoomLists(benchmark::State& state) {
  benchgui::StagedGui staged(kGui, "vela_forms_room_control_bench", true);
  CEGUI::Window* panel = Ci::CeguiCompat::loadWindowLayout("FormRoomControlPanel.layout", "", "");
  Gui::Core::ListCtrl userList, micList;
  userList.attachByName("PlayerListCtrl");
  micList.attachByName("MicOrderListCtrl");
  const Rows rows;
  for (auto _ : state) {
    userList.clear();
    micList.clear();
    for (const Item& row : rows.user) userList.addItem(row, false);
    for (const Item& row : rows.mic) micList.addItem(row, false);
    userList.refresh();
    micList.refresh();
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + kQueue));
  if (!userList.isAttached() || !micList.isAttached()) state.SkipWithError("the staged list windows are missing");
  micList.detach();
  userList.detach();
  if (panel) CEGUI::WindowManager::getSingleton().destroyWindow(panel);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
}
BENCHMARK(BM_BareRoomLists)->Unit(benchmark::kMillisecond);

}  // namespace

// The panel places every row by its id and renumbers the queue on each entry; the
// goal keeps that cost from growing.
int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_RoomControlFill", "BM_BareRoomLists", 650.0}});
}
