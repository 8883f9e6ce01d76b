// The host microphone machine driven through its guard: the start, the button refresh,
// taking and giving up the microphone with their checks, the stream buttons and the
// server's answers, with the real transactions and permission table.
#include <functional>

#include "StageFixture.h"

namespace stagetest {
namespace {

// Runs the host microphone machine by calling its events directly and compares the calls it makes
// with expected text lines. Each case sets the inputs the machine reads from the shared info
// (role, current host, queue flag, singer), fires an event, then filters the recorded calls by
// service. The filtered lines keep the order in which the calls were made, so the lists also pin
// the sequence across services. A host id of 0 means nobody is on the microphone, kSelf is the own
// player and kHost is someone else. Because calls pile up, a test has to clear them before a step
// it wants to check alone.
const int kHost = 30;

class VjTest : public MachineTest {
 protected:
  // The own player with a role in the room.
  void setRole(int role) { info.getSelfInfo()->roleCode = uint32_t(role); }
  // Fills the id and nick and leaves the other fields at their defaults. The machine decides by
  // id, so player(0, "H") still counts as nobody despite its nick.
  Net::_tNetPlayerInfo player(int id, const std::string& nick) {
    Net::_tNetPlayerInfo p;
    p.idx = id;
    p.nick = nick;
    return p;
  }
  void startVj(const Net::_tNetPlayerInfo& host) {
    vj->eventStart(host, &net, &gui, &scene, &info, &av, &chat, &permission);
  }
  // A host on the microphone without the start's calls.
  void hostOnMic(int id) {
    // An empty player keeps the start from opening the stream or querying the host. The host is
    // then written straight into the info, and clearing the calls leaves only what the test itself
    // triggers.
    startVj(Net::_tNetPlayerInfo());
    info.setVjInfo(player(id, "Host"));
    calls.clear();
  }
  Lines prompts() const { return lines({"CChat"}); }
  // Builds the full recorded text of a prompt, including its first argument 2. Since prompts()
  // returns the calls of CChat, comparing it with one such line also rules out a second message.
  static std::string prompt(const std::string& text) { return "CChat.showSystemPrompt(2, " + text + ")"; }
};

TEST_F(VjTest, EnteringARoomWithTheMicrophoneHeldBehavesAsATake) {
  // The role has to be in place before the start, because the button flags checked at the end
  // depend on it.
  setRole(1002);
  startVj(player(kHost, "Host"));
  const CStateVj::Box& box = *vj.box();
  EXPECT_EQ(box.mNet, &net);
  EXPECT_EQ(box.mGui, &gui);
  EXPECT_EQ(box.mScene, &scene);
  EXPECT_EQ(box.mGameInfo, &info);
  EXPECT_EQ(box.mAv, &av);
  EXPECT_EQ(box.mChat, &chat);
  EXPECT_EQ(box.mPermission, &permission);
  // The old image goes first, then the stream is opened and the host's record requested. There is
  // no button call yet: the refresh waits for that record.
  EXPECT_EQ(lines({"IGuiMasterVideo", "IAv", "INet", "room"}),
            (Lines{"IGuiMasterVideo.clearImage()", "IAv.openVj(30)", "INet.queryPlayerInfo(30)",
                   "IGuiMasterVideo.setSinger(Host, 30)"}));
  EXPECT_EQ(info.getVjInfo()->idx, kHost);
  EXPECT_EQ(info.getVjInfo()->nick, "Host");
  // The buttons follow once the host's record arrives.
  calls.clear();
  // Plays the server's answer to queryPlayerInfo(30). Role 1002 with another player as host turns
  // all six flags on.
  answerPlayer(player(kHost, "Host"));
  EXPECT_EQ(
      lines({"room", "IGuiMasterVideo"}),
      (Lines{"room.updateVjWndBtnState(30)", "IGuiMasterVideo.setButtonsEnabled(true, true, true, true, true, true)"}));
}

TEST_F(VjTest, EnteringARoomWithAFreeMicrophoneRefreshesAtOnce) {
  // With id 0 there is no record to wait for, so the start refreshes the buttons itself and
  // neither opens a stream nor sends a query.
  startVj(Net::_tNetPlayerInfo());
  EXPECT_EQ(lines({"IGuiMasterVideo", "IAv", "INet", "room"}),
            (Lines{"IGuiMasterVideo.clearImage()", "IGuiMasterVideo.setSinger(, 0)", "room.updateVjWndBtnState(0)",
                   "IGuiMasterVideo.setButtonsEnabled(false, false, false, false, false, false)"}));
  EXPECT_EQ(info.getVjInfo()->idx, 0);
}

TEST_F(VjTest, TheSixButtonFlagsFollowTheRefreshRule) {
  struct Case {
    int role;
    int hostId;
    const char* flags;
  };
  // The first flag needs the right and a host other than the own player. The other five are on as
  // soon as there is a host. So 1002 with kHost gives six trues, while 1002 with kSelf loses only
  // the first.
  const std::vector<Case> cases = {
      {1004, 0, "false, false, false, false, false, false"},  // no right, nobody
      {1004, kHost, "false, true, true, true, true, true"},   // no right, a host
      {1002, 0, "true, false, false, false, false, false"},   // the right, nobody
      {1002, kHost, "true, true, true, true, true, true"},    // the right, another host
      {1002, kSelf, "false, true, true, true, true, true"},   // the right, the own player is the host
      {1000, kSelf, "false, true, true, true, true, true"},  {1000, kHost, "true, true, true, true, true, true"},
  };
  startVj(Net::_tNetPlayerInfo());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.role) + " host " + std::to_string(c.hostId));
    setRole(c.role);
    calls.clear();
    // The host travels in the event. The start left the info without one, so the flags come from
    // this argument.
    vj->eventUpdateVjWndBtnState(player(c.hostId, "H"));
    EXPECT_EQ(lines({"IGuiMasterVideo"}), Lines{std::string("IGuiMasterVideo.setButtonsEnabled(") + c.flags + ")"});
  }
}

TEST_F(VjTest, TakingTheMicrophoneRunsTheChecksInOrder) {
  struct Case {
    const char* what;
    int role;
    int hostId;
    bool queued;
    int singer;
    int partner;
    const char* refusal;  // null: the server is asked
  };
  // Rows that break two rules pin the order: queued and singing without the right reports the
  // missing right, and queued and singing with the right reports the queue. Role 1000 may take
  // over from another host, where 1002 is refused.
  const std::vector<Case> cases = {
      {"the owner on the microphone", 1000, kSelf, false, 0, 0, "您已经在主持麦上，不需要再次上麦"},
      {"the owner takes it from another host", 1000, kHost, false, 0, 0, nullptr},
      {"the owner, microphone free", 1000, 0, false, 0, 0, nullptr},
      {"a host while another holds it", 1002, kHost, false, 0, 0, "主持人麦上已经有人，无法上麦"},
      {"a host on the microphone", 1002, kSelf, false, 0, 0, "主持人麦上已经有人，无法上麦"},
      {"a member without the right", 1004, 0, false, 0, 0, "权限不够，无法上主持人麦"},
      {"a member without the right, queued and singing", 1004, 0, true, kSelf, 0, "权限不够，无法上主持人麦"},
      {"queued", 1002, 0, true, 0, 0, "本人正在排表演麦，无法上主持人麦"},
      {"queued and singing", 1002, 0, true, kSelf, 0, "本人正在排表演麦，无法上主持人麦"},
      {"singing", 1002, 0, false, kSelf, 0, "本人正在表演麦上，无法上主持人麦"},
      {"singing as the partner", 1002, 0, false, kOther, kSelf, "本人正在表演麦上，无法上主持人麦"},
      {"another player sings", 1002, 0, false, kOther, kHost, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostOnMic(c.hostId);
    setRole(c.role);
    info.setSelfInMicQueue(c.queued);
    // Singer and partner both count as singing: kOther with kSelf as partner is refused, kOther
    // with kHost passes.
    Net::_tNetMicOrderItem turn;
    turn.idx = c.singer;
    turn.partnerIdx = c.partner;
    info.setSingerMicInfo(turn);
    vj->eventGuiOnClickBtnGetVjMic();
    if (c.refusal) {
      EXPECT_EQ(prompts(), Lines{prompt(c.refusal)});
      EXPECT_EQ(lines({"INet"}), Lines{});
    } else {
      EXPECT_EQ(prompts(), Lines{});
      // An accepted click only sends the request. The host changes when the server's answer
      // arrives.
      EXPECT_EQ(lines({"INet"}), Lines{"INet.onVjMic()"});
    }
  }
}

TEST_F(VjTest, GivingUpWithNobodyAsksNothing) {
  hostOnMic(0);
  // Counted before the click to show that the refusal leaves no new transaction waiting.
  const size_t waiting = transactions.handleCount();
  vj->eventGuiOnClickBtnGiveupVjMic();
  EXPECT_EQ(prompts(), Lines{prompt("主持人麦上无人，无需下麦")});
  EXPECT_EQ(lines({"INet"}), Lines{});
  EXPECT_EQ(transactions.handleCount(), waiting);
}

TEST_F(VjTest, GivingUpTheOwnMicrophoneGoesThroughTheTransaction) {
  hostOnMic(kSelf);
  vj->eventGuiOnClickBtnGiveupVjMic();
  // Giving up takes two steps. The click only asks for the own record, id 10, and offVjMic follows
  // once it is answered.
  EXPECT_EQ(lines({"INet"}), Lines{"INet.queryPlayerInfo(10)"});
  answerPlayer(player(kSelf, "Me"));
  EXPECT_EQ(lines({"INet"}), (Lines{"INet.queryPlayerInfo(10)", "INet.offVjMic()"}));
}

TEST_F(VjTest, TheStreamButtons) {
  hostOnMic(kHost);
  vj->eventGuiOnClickedBtn3();
  vj->eventGuiOnClickedBtn7();
  vj->eventGuiOnClickedBtnMute();
  // The expected calls follow the order of the clicks: Btn3 reaches the mute call, Btn7 the video
  // call and BtnMute the picture call.
  EXPECT_EQ(lines({"IAv"}), (Lines{"IAv.clickBtnVjMute()", "IAv.clickBtnVjVideo()", "IAv.clickBtnVjTakePic()"}));
}

TEST_F(VjTest, TheMicrophoneTaken) {
  hostOnMic(0);
  vj->eventNetOnGetVjMic(0, "", kHost, "Host");
  EXPECT_EQ(lines({"IAv", "INet", "IGuiMasterVideo", "CChat"}),
            (Lines{"IAv.openVj(30)", "INet.queryPlayerInfo(30)", "IGuiMasterVideo.setSinger(Host, 30)"}));
  EXPECT_EQ(info.getVjInfo()->idx, kHost);
  calls.clear();
  // A nonzero result shows the server's text and empties the displayed singer, but the host stored
  // by the first answer stays in the info.
  vj->eventNetOnGetVjMic(5, "麦被占用", kHost, "Host");
  EXPECT_EQ(lines({"IAv", "INet", "IGuiMasterVideo", "CChat"}),
            (Lines{"IGuiMasterVideo.setSinger(, 0)", prompt("麦被占用")}));
  EXPECT_EQ(info.getVjInfo()->idx, kHost);
}

// A kick behaves exactly as a give-up.
TEST_F(VjTest, GiveUpAndKickMessages) {
  // Wrapping both events in one signature lets the same expectations run over each of them.
  const std::vector<std::pair<const char*, std::function<void(VjMachine&, int, const std::string&)>>> events = {
      {"give up",
       [](VjMachine& m, int result, const std::string& text) { m->eventNetOnGiveupVjMic(result, text, kHost); }},
      {"kick", [](VjMachine& m, int result, const std::string& text) { m->eventNetOnKickVjMic(result, text, kHost); }},
  };
  for (const auto& event : events) {
    SCOPED_TRACE(event.first);
    hostOnMic(kHost);
    event.second(vj, 0, "");
    EXPECT_EQ(lines({"IAv", "room", "IGuiMasterVideo", "CChat"}),
              (Lines{"IAv.closeVj(30)", "room.updateVjWndBtnState(0)",
                     "IGuiMasterVideo.setButtonsEnabled(false, false, false, false, false, false)",
                     "IGuiMasterVideo.setSinger(, 0)"}));
    EXPECT_EQ(info.getVjInfo()->idx, 0);
    // The successful release set the host to 0, so he is put back before the failure, which must
    // leave him in place.
    hostOnMic(kHost);
    event.second(vj, 3, "失败");
    EXPECT_EQ(lines({"IAv", "room", "IGuiMasterVideo", "CChat"}), Lines{prompt("失败")});
    EXPECT_EQ(info.getVjInfo()->idx, kHost);
  }
}

TEST_F(VjTest, EntryExitAndInitOnlyLog) {
  // The body fires no event: these lines were logged while the fixture set the machine up.
  EXPECT_TRUE(loggedHas(0, "CStateVj - entry()"));
  EXPECT_TRUE(loggedHas(0, "CStateVj - init()"));
  EXPECT_STREQ(vj.currentName(), "CStateVj");
}

}  // namespace
}  // namespace stagetest
