// createGui and a round of frame switches (login, lobby, room, login) fetching each
// frame's windows, then everything freed, beside the same staged layouts loaded and
// destroyed in plain CEGUI. The ratio between the two is what counts.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "MedianRatio.h"
#include "StagedGui.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Root.h"

namespace {

const std::string kGui = VELA_BENCH_ENGINE_GUI;

// Every layout the round below loads, once each.
const char* const kLayouts[] = {"UIRoot",
                                "UIModalRoot",
                                "FormFPSPanel",
                                "TooltipPlayerinfoCard",
                                "TooltipItemsInfoCard",
                                "FrameLogin",
                                "FrameLobbySelect",
                                "FrameAvatar",
                                "AvatarRenderTarget",
                                "FrameLobby",
                                "FrameRoom",
                                "FormLoginPanel",
                                "FormSystemMenuPanel",
                                "FormMsgTipsPanel",
                                "FormLobbyAvatarPanel",
                                "FormLobbyControlPanel",
                                "FormLobbyMessagePanel",
                                "FormRoomlistPanel",
                                "FormStagePanel",
                                "FormRoomControlPanel",
                                "FormMessagePanel",
                                "FormGiftsPanel",
                                "FormPlayerVideoPanel",
                                "FormSpeakerPanel",
                                "FormFriendPanel",
                                "FormFriendMenuPanel",
                                "FormLoginPanel"};

struct Scene {
  Scene() : staged(kGui, "vela_forms_mgr_bench", false) {}
  benchgui::StagedGui staged;
};

// Frees what a round left: the root's windows and frames, then the window "Root".
void freeAll() {
  Gui::Core::Root* root = Gui::Core::Root::getSingleton();
  root->clear();
  root->detach();
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  if (CEGUI::Window* sheet = Ci::CeguiCompat::getWindow("Root")) wm.destroyWindow(sheet);
  wm.cleanDeadPool();
}

void BM_ManagerRound(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    gTickElapsed = 0;
    IGuiMgr* mgr = createGui(nullptr);
    mgr->switchFrame("FrameLogin");
    mgr->getLogin();
    mgr->getSystemMenu();
    mgr->getMsgBoxLogin();
    mgr->update(0.2f);
    mgr->switchFrame("FrameLobby");
    mgr->getMyInfo();
    mgr->getLobbyCtrl();
    mgr->getLobbyChat();
    mgr->getRoomList();
    mgr->update(0.2f);
    mgr->switchFrame("FrameRoom");
    mgr->getStage();
    mgr->getRoomControl();
    mgr->getChat();
    mgr->getGifts();
    mgr->getPlayerVideo();
    mgr->getSpeaker();
    mgr->getFriendList();
    mgr->update(0.2f);
    mgr->switchFrame("FrameLogin");
    destroyGui(mgr);
    freeAll();
  }
}
BENCHMARK(BM_ManagerRound)->Unit(benchmark::kMillisecond);

void BM_PlainCegui(benchmark::State& state) {
  Scene scene;
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  std::vector<CEGUI::Window*> loaded;
  for (auto _ : state) {
    loaded.clear();
    for (const char* name : kLayouts) {
      CEGUI::Window* window = Ci::CeguiCompat::loadWindowLayout(std::string(name) + ".layout", "", "");
      // The login panel is loaded twice in the round: a second copy under another name.
      if (!window) window = Ci::CeguiCompat::loadWindowLayout(std::string(name) + ".layout", "Again_", "");
      if (window) loaded.push_back(window);
    }
    for (CEGUI::Window* window : loaded)
      if (!window->getParent()) wm.destroyWindow(window);
    wm.cleanDeadPool();
  }
}
BENCHMARK(BM_PlainCegui)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_ManagerRound", "BM_PlainCegui", 3.0}});
}
