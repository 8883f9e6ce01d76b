/*
 * Builds the world in which the stage and host microphone machines are tested: rights and avatar
 * files in a temporary folder, one song, one stage, the own player and a room. A test calls
 * startStage, which leaves a microphone-state question in flight, and then answers it; the
 * transaction raises a game event, and the connected port records it and hands the turn to a
 * machine. The ids have to agree across the pieces: a turn names kSong and kStage, which the
 * constructor registers, and wears parts that the constructor writes into yadang's file.
 */
#include "StageFixture.h"

#include "lumora/transactions/TransactionKit.h"
#include "vela_world/ResLoader.h"

namespace stagetest {

const char* const kSongName = "月亮代表我的心";
const char* const kStageName = "stage_garden";

namespace {

// Option 5 (the host microphone) for the room owner (position 1) and the host (4);
// option 13 (stopping a singer) for the host over an ordinary user (0).
const char* const kRights =
    "<rights><rightdetail type=\"1\" optionid=\"5\">"
    "<USER userid=\"1\" property=\"1\"/><USER userid=\"4\" property=\"1\"/>"
    "</rightdetail><rightdetail type=\"2\" optionid=\"13\">"
    "<USER userid=\"4\" property=\"1\"><USER userid=\"0\" property=\"1\"/></USER>"
    "</rightdetail></rights>";

// The slot is the id modulo 6, so six consecutive ids fill slots 0 to 5 once: partsXml(1001, 6)
// gives slots 5, 0, 1, 2, 3, 4.
std::string partsXml(int first, int count) {
  std::string xml;
  for (int id = first; id < first + count; ++id)
    xml += "<Part ID='" + std::to_string(id) + "' File='p" + std::to_string(id) + ".mesh' Part='slot" +
           std::to_string(id % 6) + "'/>";
  return xml;
}

std::string decorationXml(int id) {
  return "<Decoration ID='" + std::to_string(id) +
         "' Link='head' FileType='hat' File='d.mesh'><Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/>"
         "</Decoration>";
}

}  // namespace

Net::_tNetAvatarPart part(int kind, int itemId) {
  Net::_tNetAvatarPart p;
  p.id = -1;
  p.kind = kind;
  p.itemId = itemId;
  return p;
}

Net::_tNetSingerMicInfo turn(unsigned state, int singer) {
  Net::_tNetSingerMicInfo mic;
  mic.state = state;
  mic.player.idx = singer;
  mic.player.nick = "Singer";
  mic.player.avatarModel = "yadang";
  mic.player.male = 1;
  // Item ids 1001 to 1006 match yadang's second run of parts, so the load keeps them. An id
  // missing from that file would make it fall back to the default outfit.
  for (int kind = 1; kind <= 6; ++kind) mic.player.avatarParts.push_back(part(kind, 1000 + kind));
  mic.order.idx = singer;
  mic.order.nick = "Singer";
  mic.order.songIdx = kSong;
  mic.order.songValue = kStage;
  return mic;
}

namespace {

// The first argument of the raised event of slot S.
template <int S>
const auto& first(void* args) {
  // The cast is unchecked: args must point to the argument tuple of exactly slot S, so a case must
  // pass its own slot number.
  return std::get<0>(*static_cast<GameEvents::Args<S>*>(args));
}

}  // namespace

void RoomPort::note(const char* event, std::vector<std::any> values) {
  m_log->calls.push_back(kit::Call{"room", "room", event, std::move(values)});
}

// An event is noted before it is forwarded, so its "room" line precedes the calls the machine
// makes in response. Slots without a case are dropped silently.
void RoomPort::raise(int slot, void* args) {
  switch (slot) {
    case GameEvents::eventTransSingerMicStateOnStart: {
      const Net::_tNetSingerMicInfo& mic = first<GameEvents::eventTransSingerMicStateOnStart>(args);
      note("micStateOnStart", {int(mic.state)});
      (*m_stage)->eventSingerMicStateOnStart(mic);
      break;
    }
    case GameEvents::eventTransSingerMicStateOnPrepareGetMic: {
      const Net::_tNetSingerMicInfo& mic = first<GameEvents::eventTransSingerMicStateOnPrepareGetMic>(args);
      note("micStateOnPrepareGetMic", {int(mic.state)});
      (*m_stage)->eventSingerMicStateOnPrepareGetMic(mic);
      break;
    }
    case GameEvents::eventTransSingerMicStateOnGetMic: {
      const Net::_tNetSingerMicInfo& mic = first<GameEvents::eventTransSingerMicStateOnGetMic>(args);
      note("micStateOnGetMic", {int(mic.state)});
      (*m_stage)->eventSingerMicStateOnGetMic(mic);
      break;
    }
    case GameEvents::eventTransSingerMicStateOnScore:
      note("micStateOnScore", {int(first<GameEvents::eventTransSingerMicStateOnScore>(args).state)});
      break;
    case GameEvents::eventTransSingerMicStateOnGiveupMic: {
      auto& a = *static_cast<GameEvents::Args<GameEvents::eventTransSingerMicStateOnGiveupMic>*>(args);
      // Values 0 and 6 are the two ends of the seven numbers the tests fill in, enough to tell one
      // score record from another.
      const Net::_tNetSingScore& score = std::get<3>(a);
      note("micStateOnGiveupMic",
           {int(std::get<0>(a).state), std::get<1>(a), std::get<2>(a), score.values[0], score.values[6]});
      (*m_stage)->eventSingerMicStateOnGiveupMic(std::get<0>(a), std::get<1>(a), std::get<2>(a), score);
      break;
    }
    case GameEvents::eventGuiStageOnClickBtnGetMic: note("guiStageOnClickBtnGetMic", {}); break;
    case GameEvents::eventTransUpdateVjWndBtnState: {
      const Net::_tNetPlayerInfo& host = first<GameEvents::eventTransUpdateVjWndBtnState>(args);
      note("updateVjWndBtnState", {int(host.idx)});
      (*m_vj)->eventUpdateVjWndBtnState(host);
      break;
    }
    default: break;
  }
}

MachineTest::MachineTest() {
  GameEvents::connect(&port);
  // The timer is static and outlives a test, so without this reset time left from an earlier
  // test's result would shorten the next one.
  CStateStageIdle::resultTimer = 0.0f;

  dir.write("rightEx.xml", kRights);
  EXPECT_TRUE(permission.load(dir.path()));

  dir.write("scene/avatarconfig.xml",
            "<AvatarConfig><AvatarList><Avatar FileName='yadang.xml'/><Avatar FileName='xiawa.xml'/>"
            "</AvatarList></AvatarConfig>");
  dir.write("scene/yadang.xml", "<Avatar Name='yadang' Sex='1'><PartList>" + partsXml(1, 6) + partsXml(1001, 6) +
                                    "</PartList><DecorationList>" + decorationXml(201) + decorationXml(3001) +
                                    decorationXml(3002) + "</DecorationList></Avatar>");
  dir.write("scene/xiawa.xml", "<Avatar Name='xiawa' Sex='0'><PartList>" + partsXml(7, 6) + partsXml(2001, 6) +
                                   "</PartList><DecorationList>" + decorationXml(100) + decorationXml(4001) +
                                   "</DecorationList></Avatar>");
  resources.reset(new CResMgr(nullptr));
  // The folder must be set, and the files above written, before load() reads the configuration.
  resources->getResLoader()->setConfigFolder(dir.file("scene"));
  resources->load();
  scene.answer("getResMgr", resources.get());
  _tSceneStageInfo stageInfo;
  stageInfo.id = kStage;
  stageInfo.name = kStageName;
  scene.stages.push_back(stageInfo);

  Gui::_tUISongInfo song;
  song.id = kSong;
  song.name = L"月亮代表我的心";
  songs.songs[kSong] = song;

  Net::_tNetPlayerInfo self;
  self.idx = kSelf;
  self.nick = "Me";
  self.memberRoomId = kRoom;
  self.roleCode = 1004;
  info.setSelfInfo(self);
  players.setSelfInfo(self);
  Net::_tNetRoomInfo room;
  room.roomId = kRoom;
  info.setRoomInfo(room);
}

// The destructor body runs before the members are destroyed, so the port is unhooked while it and
// the machines still exist.
MachineTest::~MachineTest() { GameEvents::disconnect(&port); }

void MachineTest::startStage() {
  stage->eventStart(&net, &gui, &scene, &info, &players, &songs, &av, &chat, &gifts, &permission);
}

void MachineTest::answerPlayer(const Net::_tNetPlayerInfo& player) {
  CTransactionEvent event(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(event, &player, 0, player.idx);
  transactions.onEvent(event);
}

Lines MachineTest::logged(int kind) {
  Lines texts;
  for (const testlog::Line& line : log.lines()) {
    if (line.kind != kind) continue;
    std::string text = line.text;
    // Without a '>' find returns npos, npos + 1 wraps to 0 and the text stays whole.
    if (text.size() > 3 && text[0] == '<') text = text.substr(text.find('>') + 1);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

}  // namespace stagetest
