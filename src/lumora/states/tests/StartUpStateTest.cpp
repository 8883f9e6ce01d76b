// The start-up state on the program's frame: it makes the shop with its catalogues from
// the frame's folders, and the top state hands the shop's results over each frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gui/GuiRecords.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/tests/StoreFixture.h"
#include "support/TempDir.h"

// A state after the start-up that leaves the frame update to the top state and records the
// gift list it is given.
struct ShopFrameProbe : StateMachine::Link<ShopFrameProbe, CStateGameNew> {
  static size_t gifts;
  void eventAppStart() override {}
  void eventShopOnNotify10(const std::vector<Gui::_tGuiRoomGift>& list) override { gifts = list.size(); }
};
size_t ShopFrameProbe::gifts = 0;

namespace {

class StartFrame : public CFrameApp {
 public:
  // The client's state machine without an engine or a window.
  void start() { _startMachine(StateMachine::makeAlias<CStateGameNew>()); }
};

TEST(StartUpStateTest, TheStartUpStateMakesTheShopWithItsCataloguesTheTopStateUpdatesIt) {
  testsupport::TempDir dir{"startup"};
  ASSERT_TRUE(dir.ok());
  storetest::writeClientTree(dir);
  dir.write("media/Sonara/config/shop_gift.xml",
            "<shopgift><item><index>100001</index><type>1</type></item>"
            "<item><index>100002</index><type>2</type></item></shopgift>");
  Frame::setProgramFolderOverride(dir.file("bin/release") + "/");
  ShopFrameProbe::gifts = 0;
  {
    StartFrame frame;
    frame.start();
    ClientMachine::Machine* machine = frame.machine();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->isCurrent<CStateInit>());
    for (int i = 0; i < CStateInit::kReadyFrame; ++i) ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.016f);
    CShop* made = machine->box()->mShop;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->findGift(100002), nullptr);
    // Later states leave the frame update to the top state, which hands the results over.
    machine->start(StateMachine::makeAlias<ShopFrameProbe>());
    made->postOpenGifts();
    for (int i = 0; i < 4000 && ShopFrameProbe::gifts == 0; ++i) {
      ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ShopFrameProbe::gifts, 2u);
    EXPECT_EQ(machine->box()->mShop, made);
  }
  Frame::setProgramFolderOverride("");
  // The release state deleted it: AddressSanitizer reports a leak otherwise.
}

}  // namespace
