// The lobby login hands the engine application's interface manager to the mail window,
// which builds its writing editor on it; on a real engine under X.
#include <fstream>
#include <memory>
#include <string>

#include "SocialFixture.h"
#include "stagecore/CoreApp.h"
#include "support/Display.h"
#include "support/TempDir.h"

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The engine on a host window, with OGRE's GL render system and CEGUI on top.
class Engine {
 public:
  Engine() {
    if (!testsupport::useTestDisplay()) return;
    lock = std::make_unique<testsupport::DisplayLock>();
    window = std::make_unique<testsupport::HostWindow>(0, 0, 640, 480);
    if (!window->ok()) return;
    const std::string dir = folder.path() + "/";
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\nPlugin=RenderSystem_GL\n";
    std::ifstream config(VELA_OGRE_CONFIG);
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    std::ofstream(dir + "resources.cfg") << "[General]\n";
    app = std::make_unique<Ci::CCoreApp>();
    uintptr_t host = window->id();
    app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, 640, 480, false, false);
  }
  ~Engine() {
    if (app) app->destroy();
  }

  testsupport::TempDir folder{"lumora_mail_editor_gl"};
  std::unique_ptr<testsupport::DisplayLock> lock;
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
};

class LobbyMailEditorGlTest : public socialtest::SocialStateTest {};

TEST_F(LobbyMailEditorGlTest, TheLobbyLoginGivesTheMailWindowTheEnginesInterfaceManager) {
  Engine engine;
  if (!engine.app) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  ASSERT_NE(engine.app->getUiMgr(), nullptr);
  host.core = engine.app.get();
  Net::_tNetLobbyInfo lobby;
  Net::_tNetPlayerInfo me = self;
  me.avatarModel = "yadang";
  me.avatarParts.resize(1);
  machine->start(StateMachine::makeAlias<kit::TopLevelState>());
  kit::TopLevelState::action = [&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(lobby, me, 0); };
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
  kit::TopLevelState::action = nullptr;
  ASSERT_TRUE(machine->isCurrent<CStateLobbyNew>());
  const std::vector<kit::Call> editors = log.of("IGuiEmail", "createEditor");
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0].arg<Ci::CUiMgr*>(0), engine.app->getUiMgr());
  host.core = nullptr;
}

}  // namespace
