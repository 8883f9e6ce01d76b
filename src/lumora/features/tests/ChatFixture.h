#pragma once
// The chat object's and the loudspeakers' tests: the recording windows with typed inputs,
// a recording network, an injected clock, a word list written by the test, and the rows
// the windows received, item by item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientkit/ChatWindows.h"
#include "gui/GuiRecords.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/frame/GameEventPort.h"
#include "oskit/Clock.h"
#include "support/TempDir.h"

namespace chattest {

inline uint32_t g_now = 0;
inline uint32_t now() { return g_now; }

// The sounds asked for.
class SoundPort : public GameEvents::IEventPort {
 public:
  SoundPort() { GameEvents::connect(this); }
  ~SoundPort() override { GameEvents::disconnect(this); }
  void raise(int slot, void* args) override {
    if (slot != GameEvents::eventPlaySound) return;
    auto& a = *static_cast<GameEvents::Args<GameEvents::eventPlaySound>*>(args);
    sounds.push_back(std::get<0>(a) + "|" + std::get<1>(a));
  }
  std::vector<std::string> sounds;
};

class ChatFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    Os::setTickSource(now);
    words = std::make_unique<CForbiddenWord>(dir.write("words.dat", Frame::toHexPairs("坏蛋\ncolour\nquot\n")),
                                             dir.write("words2.dat", ""));
    self.idx = 1;
    self.nick = "Me";
    players.setSelfInfo(self);
    CIMOperater::lastSystemSpeaker() = Gui::_tGuiChatInfo();
  }
  void TearDown() override { Os::setTickSource(nullptr); }

  // The rows of a view ("IGuiChat" with a channel, "IGuiSpeaker", "IGuiLobbyChat"): each
  // row its items, texts as they stand, links as their visible texts, images as "[image]".
  std::vector<std::string> rows(const std::string& view, int channel = -1) const {
    std::vector<std::string> out;
    const bool chat = view == "IGuiChat";
    for (const kit::Call& call : log.calls) {
      if (call.iface != view) continue;
      if (chat && (call.args.empty() || call.args[0].type() != typeid(int) || call.arg<int>(0) != channel)) continue;
      const size_t first = chat ? 1 : 0;
      if (call.op == "insertBeginRow") out.emplace_back();
      if (out.empty()) continue;
      if (call.op == "insertText") out.back() += call.arg<std::string>(first);
      if (call.op == "insertLink") out.back() += call.arg<std::string>(first + 4);
      if (call.op == "insertImage") out.back() += "[" + call.arg<std::string>(first + 1) + "]";
    }
    return out;
  }
  // The markups sent by one network operation, in order.
  std::vector<std::string> sent(const std::string& op) const {
    std::vector<std::string> out;
    for (const kit::Call& call : log.of("INet", op))
      out.push_back(call.args.back().type() == typeid(std::string) ? call.arg<std::string>(call.args.size() - 1)
                                                                   : std::string());
    return out;
  }
  // The position of the first call of the operation in the log; the log's size when none.
  size_t firstCall(const std::string& iface, const std::string& op) const {
    for (size_t i = 0; i < log.calls.size(); ++i)
      if (log.calls[i].iface == iface && log.calls[i].op == op) return i;
    return log.calls.size();
  }

  testsupport::TempDir dir{"lumora_chat_object"};
  kit::CallLog log;
  kit::ChatGui gui{&log};
  kit::RecINet net{&log};
  CGameInfo gameInfo;
  CPlayerMgr players;
  std::unique_ptr<CForbiddenWord> words;
  Net::_tNetPlayerInfo self;
};

}  // namespace chattest
