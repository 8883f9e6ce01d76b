#pragma once
// The stage and host microphone machines on the kit's recording windows, scene, facade,
// network plug-in and song library, with the real game information, players, chat,
// permissions, avatar resources and transactions. A stand-in for the room forwards the
// transactions' results to the machines as the room states do.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/states/stage/CStateVj.h"
#include "scene/SceneResource.h"
#include "scene/SceneTypes.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace stagetest {

typedef std::vector<std::string> Lines;

// System prompts land in the call log as "CChat.showSystemPrompt(channel, text)".
class Chat : public CChat {
 public:
  explicit Chat(kit::CallLog* log) : m_log(log) {}

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override {
    m_log->calls.push_back(kit::Call{"CChat", "CChat", "showSystemPrompt", {channel, text}});
  }

 private:
  kit::CallLog* m_log;
};

// The sound object keeps the bytes of every block of user data it is given.
class Sound : public kit::RecIAvSound {
 public:
  using kit::RecIAvSound::RecIAvSound;
  int setUserData(int reserved, const void* data, int length) override {
    kit::RecIAvSound::setUserData(reserved, data, length);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    blocks.emplace_back(bytes, bytes + length);
    return 0;
  }
  std::vector<std::vector<unsigned char>> blocks;
};

// The facade keeps the bytes of every user-data block, hands out its sound object and
// gives `userDataValue` as the value of the room's user data.
class Facade : public kit::RecIAv {
 public:
  explicit Facade(kit::CallLog* log) : kit::RecIAv(log), sound(log, "SoundObject") {}
  void sendUserData(const void* data, int length) override {
    kit::RecIAv::sendUserData(data, length);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    blocks.emplace_back(bytes, bytes + length);
  }
  IAvSound* getSoundObject() override {
    kit::RecIAv::getSoundObject();
    return &sound;
  }
  void getUserDataValue(int* out) override {
    kit::RecIAv::getUserDataValue(out);
    if (out) *out = userDataValue;
  }
  std::vector<std::vector<unsigned char>> blocks;
  Sound sound;
  int userDataValue = 0;
};

// The network plug-in keeps a copy of every score sent.
class Network : public kit::RecINet {
 public:
  using kit::RecINet::RecINet;
  void roomScore(const Net::_tNetSingScore* score) override {
    kit::RecINet::roomScore(score);
    scores.push_back(score ? *score : Net::_tNetSingScore());
  }
  std::vector<Net::_tNetSingScore> scores;
};

// The song library answers the song records the test puts in and records the downloads
// of song data asked for.
class Songs : public kit::RecCSongStorage {
 public:
  using kit::RecCSongStorage::RecCSongStorage;
  tSongInfo getSongRecord(int song) override {
    rec<void>("getSongRecord", song);
    auto found = records.find(song);
    return found == records.end() ? tSongInfo() : found->second;
  }
  int fetchLyric(int song) override { return rec<int>("fetchLyric", song); }
  std::map<int, tSongInfo> records;
};

// The gift statistics hand out and empty the lines the test puts in.
class GiftStat : public kit::RecIGuiGiftStat {
 public:
  using kit::RecIGuiGiftStat::RecIGuiGiftStat;
  void getStatItems(std::vector<Gui::_GiftStatItemInfo>& items) override {
    kit::RecIGuiGiftStat::getStatItems(items);
    items.insert(items.end(), lines.begin(), lines.end());
  }
  void clearStatItems() override {
    kit::RecIGuiGiftStat::clearStatItems();
    lines.clear();
  }
  std::vector<Gui::_GiftStatItemInfo> lines;
};

// The stage lays a lyric line out with 10 pixels a character: each word's width is
// written back, the line's width returned.
class StageWindow : public kit::RecIGuiStage {
 public:
  using kit::RecIGuiStage::RecIGuiStage;
  float setFirstLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) override {
    kit::RecIGuiStage::setFirstLyricLine(words, redraw);
    return layOut(words);
  }
  float setSecondLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) override {
    kit::RecIGuiStage::setSecondLyricLine(words, redraw);
    return layOut(words);
  }
  static float layOut(std::vector<Gui::_tGuiLyricInfo>& words) {
    float width = 0;
    for (Gui::_tGuiLyricInfo& word : words) width += word.width = 10.0f * float(word.text.length());
    return width;
  }
};

class Windows : public kit::RecIGuiMgr {
 public:
  explicit Windows(kit::CallLog* log) : kit::RecIGuiMgr(log), giftStat(log, "GiftStat"), stage(log, "Stage") {}
  IGuiGiftStat* getGiftStat() override {
    kit::RecIGuiMgr::getGiftStat();
    return &giftStat;
  }
  IGuiStage* getStage() override {
    kit::RecIGuiMgr::getStage();
    return &stage;
  }
  GiftStat giftStat;
  StageWindow stage;
};

// The scene describes the stages the test gives it.
class Scene : public kit::RecISceneBase {
 public:
  using kit::RecISceneBase::RecISceneBase;
  const _tSceneStageInfo* getStageInfo(int id) override {
    kit::RecISceneBase::getStageInfo(id);
    for (const _tSceneStageInfo& stage : stages)
      if (stage.id == id) return &stage;
    return nullptr;
  }
  std::vector<_tSceneStageInfo> stages;
};

typedef StateMachine::Machine<CStateStage> StageMachine;
typedef StateMachine::Machine<CStateVj> VjMachine;

// What a room does with the transactions' results: records each in the call log
// ("room.<event>") and forwards it to the machine (the score is not forwarded).
class RoomPort : public GameEvents::IEventPort {
 public:
  RoomPort(kit::CallLog* log, StageMachine* stage, VjMachine* vj) : m_log(log), m_stage(stage), m_vj(vj) {}
  void raise(int slot, void* args) override;

 private:
  void note(const char* event, std::vector<std::any> values);

  kit::CallLog* m_log;
  StageMachine* m_stage;
  VjMachine* m_vj;
};

// Player ids and texts of the fixture.
const int kSelf = 10;
const int kOther = 20;
const int kRoom = 300;
const int kSong = 55;
const int kStage = 4;
extern const char* const kSongName;
extern const char* const kStageName;

// A turn: state, the singer with avatar "yadang" and six known parts, the order with the
// song and the stage.
Net::_tNetSingerMicInfo turn(unsigned state, int singer);
Net::_tNetAvatarPart part(int kind, int itemId);

class MachineTest : public ::testing::Test {
 protected:
  MachineTest();
  ~MachineTest() override;

  // eventStart of the stage machine with the fixture's services.
  void startStage();
  // The plug-in's answer to the microphone-state question in flight.
  void answerMic(const Net::_tNetSingerMicInfo& mic) { stage->eventNetOnGetSingerMicState(mic); }
  // The plug-in's answer to a player-record question.
  void answerPlayer(const Net::_tNetPlayerInfo& player);

  // "Iface.op(args)" of the interfaces named, in call order.
  Lines lines(const std::vector<std::string>& ifaces) const { return calls.lines(ifaces); }
  // The texts of the log lines of a kind (0 information, 1 error), without colour.
  Lines logged(int kind);
  bool loggedHas(int kind, const std::string& fragment) { return log.contains(kind, fragment); }

  kit::CallLog calls;
  // Before the log: the library's worker has come and gone before the log exists.
  Songs songs{&calls};
  testlog::Scope log;
  testsupport::TempDir dir{"stage"};
  Network net{&calls};
  Windows gui{&calls};
  Scene scene{&calls};
  Facade av{&calls};
  CGameInfo info;
  CPlayerMgr players;
  Chat chat{&calls};
  CGiftEffect gifts;
  CPermissionManagerEx permission;
  std::unique_ptr<CResMgr> resources;
  CTransactionMgr transactions;
  StageMachine stage;
  VjMachine vj;
  RoomPort port{&calls, &stage, &vj};
};

}  // namespace stagetest
