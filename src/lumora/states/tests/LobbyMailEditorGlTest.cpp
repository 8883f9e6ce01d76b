// The lobby login hands the engine application's interface manager to the mail window,
// which builds its writing editor on it; on a real engine under X.
#include <fstream>
#include <memory>
#include <string>

#include "SocialFixture.h"
#include "support/GlEngine.h"

namespace {

class LobbyMailEditorGlTest : public socialtest::SocialStateTest {};

TEST_F(LobbyMailEditorGlTest, TheLobbyLoginGivesTheMailWindowTheEnginesInterfaceManager) {
  gltest::GlEngine engine{"lumora_mail_editor_gl"};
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
