// 2000 rooms through the room list window's addRoom (each row placed by its room id and
// the page label kept) beside the same rows appended to a bare list control on the same
// list window, refreshed once. The ratio between the two is what counts.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "MedianRatio.h"
#include "StagedGui.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/core/Root.h"

namespace {

const std::string kGui = VELA_BENCH_ENGINE_GUI;
const int kRooms = 2000;

struct Scene {
  Scene() : staged(kGui, "vela_forms_room_list_bench", true) {}
  benchgui::StagedGui staged;
};

std::vector<Gui::_tGuiRoomInfo> rooms() {
  std::vector<Gui::_tGuiRoomInfo> all(kRooms);
  for (int i = 0; i < kRooms; ++i) {
    all[i].roomId = 1000 + i;
    all[i].roomName = "room " + std::to_string(i);
    all[i].playerCount = i % 100;
    all[i].capacity = 100;
    all[i].hasPassword = i % 3 == 0;
  }
  return all;
}

// The row the window builds for a room with the gender columns off.
Gui::Core::ListCtrl::Item rowOf(const Gui::_tGuiRoomInfo& room) {
  Gui::Core::ListCtrl::Item row;
  row.texts = {Ci::CUtility::mbc2CeguiString(room.roomName), Ci::CUtility::fmtAsCeguiString("ID:%d", room.roomId),
               Ci::CUtility::fmtAsCeguiString("%d/%d", room.playerCount, room.capacity), CEGUI::String(),
               CEGUI::String()};
  row.images = {
      CEGUI::String(), room.hasPassword ? CEGUI::String("set:Skin2 image:ImageRoomStatePassword") : CEGUI::String(),
      CEGUI::String(), CEGUI::String(),
      CEGUI::String(), CEGUI::String()};
  row.buttonsDisabled = {false};
  row.numbers = {room.roomId};
  return row;
}

void BM_RoomListAddRoom(benchmark::State& state) {
  Scene scene;
  gTickElapsed = 0;
  IGuiMgr* mgr = createGui(nullptr);
  mgr->switchFrame("FrameLobby");
  IGuiRoomList* list = mgr->getRoomList();
  const std::vector<Gui::_tGuiRoomInfo> all = rooms();
  for (auto _ : state) {
    list->clearRooms();
    for (const Gui::_tGuiRoomInfo& room : all) list->addRoom(room);
  }
  state.SetItemsProcessed(state.iterations() * kRooms);
  benchgui::destroyManager(mgr);
}
BENCHMARK(BM_RoomListAddRoom)->Unit(benchmark::kMillisecond);

void BM_BareListCtrl(benchmark::State& state) {
  Scene scene;
  CEGUI::Window* panel = Ci::CeguiCompat::loadWindowLayout("FormRoomlistPanel.layout", "", "");
  Gui::Core::ListCtrl list;
  list.attachByName("HundredRoomlistCtrl");
  const std::vector<Gui::_tGuiRoomInfo> all = rooms();
  for (auto _ : state) {
    list.clear();
    for (const Gui::_tGuiRoomInfo& room : all) list.addItem(rowOf(room), false);
    list.refresh();
  }
  state.SetItemsProcessed(state.iterations() * kRooms);
  list.detach();
  if (panel) CEGUI::WindowManager::getSingleton().destroyWindow(panel);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
}
BENCHMARK(BM_BareListCtrl)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_RoomListAddRoom", "BM_BareListCtrl", 3.0}});
}
