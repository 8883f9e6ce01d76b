// The machine description after a lobby login, the network report, the network
// quality and the audio/video address of the running plug-in, against the loopback
// lobby, room and HTTP peers. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "MachineTree.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "basekit/CBase64.h"
#include "http/HttpPeer.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

constexpr uint16_t kSystemInfo = 89;
constexpr uint16_t kPcDataRequest = 1118;
constexpr uint16_t kPcData = 1119;
constexpr uint16_t kAvIpPort = 1115;
constexpr int32_t kOwn = 900;

// Reads a counted text: two bytes of length, high byte first, then the text. Fields 00 03 'a' 'b'
// 'c' give "abc". A block shorter than its own count gives an empty text, so a cut request fails
// the comparison instead of being read past its end.
std::string wireText(const LobbyRequest& request) {
  if (request.fields.size() < 2) return std::string();
  const size_t n = (size_t(request.fields[0]) << 8) | request.fields[1];
  if (request.fields.size() < 2 + n) return std::string();
  return std::string(request.fields.begin() + 2, request.fields.begin() + long(2 + n));
}

class NetReportFlowTest : public RoomSessionTest<rlkit::RecordingListener> {
 protected:
  // The report address names the HTTP peer and the machine is a fixture before the
  // plug-in starts.
  void SetUp() override {
    folder.writeSettings("[HTTP]\r\nREPORT=http://127.0.0.1:" + std::to_string(web.port()) + "/GetMaiMData.aspx\r\n");
    machine.typicalMachine();
    ac::getMachineInfo().setProbe(&machine);
    RoomSessionTest<rlkit::RecordingListener>::SetUp();
  }
  void TearDown() override {
    // The base tear-down goes first, while the probe still points at live data. The probe is then
    // detached because `machine` dies with the fixture, and a pointer left in the shared machine
    // info would dangle.
    RoomSessionTest<rlkit::RecordingListener>::TearDown();
    ac::getMachineInfo().setProbe(nullptr);
  }
  void inRoomAs(int32_t singer) {
    rlkit::RoomState state;
    state.users = {kOwn};
    // With singer 0 the state keeps its defaults and nobody sings; 900 makes the own player the
    // singer, and another idx makes it a listener.
    if (singer != 0) {
      state.singer = {singer, 10, 0, 1};
      state.singerState = 3;
    }
    inRoom(state);
    answerUserInfos();
    // Forgets the calls made while entering, so the call numbers the cases wait for start at 1.
    listener.clear();
  }
  void noRoomRequest(int ms = 200) {
    LobbyRequest request;
    EXPECT_FALSE(roomPeer.next(request, ms)) << "room command " << request.command;
  }
  // The downloading quality text of these figures.
  static std::string downText(int down, int total, int delay) {
    // Takes the loads from the live machine info, so the expected text follows whatever was
    // sampled last. The int8_t casts narrow the loads to one signed byte; a memoryLoad of 0x119
    // would show as 25.
    const ac::CMachineInfo& m = ac::getMachineInfo();
    char text[1024];
    std::snprintf(text, sizeof text,
                  "下行丢包率:%d%% 总丢包率:%d%% 网络速度:%d毫秒数\r\nCPU使用量:%d%% CPU游戏占用量:%d%% "
                  "内存大小:%dMb 内存游戏使用:%d%%",
                  down, total, delay, int8_t(m.cpuLoad), int8_t(m.processLoad), int(m.totalMemory),
                  int8_t(m.memoryLoad & 0xff));
    return text;
  }

  // The body the report page got: the request's body, or its query when the client sent
  // the body as one (the peer reads a '+' of the query as a blank).
  static std::string reportOf(const peer::HttpHit& hit) {
    EXPECT_EQ(hit.path.rfind("/GetMaiMData.aspx", 0), 0u) << hit.path;
    if (!hit.body.empty()) return hit.body;
    const size_t query = hit.path.find('?');
    std::string out = query == std::string::npos ? std::string() : hit.path.substr(query + 1);
    // '+' belongs to the Base64 alphabet. A blank left in its place would spoil the decoding of
    // the report, so each one is turned back.
    for (char& c : out)
      if (c == ' ') c = '+';
    return out;
  }

  rlkit::MachineTree machine;
  peer::HttpPeer web{"ok", 16};
};

}  // namespace

TEST_F(NetReportFlowTest, TheListsAfterTheLobbyLoginSendTheMachineDescription) {
  inLobby();
  const ac::CMachineInfo& m = ac::getMachineInfo();
  ASSERT_NE(m.cpuSignature, 0u) << "collected at the start";
  auto sent = [&] {
    for (const LobbyRequest& r : lobbyPeer.skipped)
      if (r.command == kSystemInfo) return true;
    return false;
  };
  LobbyRequest request;
  // The description is looked for among the skipped requests, and next() is called to take in what
  // arrives. Ten calls of 300 ms limit the wait to about three seconds.
  for (int i = 0; i < 10 && !sent(); ++i) lobbyPeer.next(request, 300);
  ASSERT_TRUE(sent());
  for (const LobbyRequest& r : lobbyPeer.skipped) {
    if (r.command != kSystemInfo) continue;
    EXPECT_EQ(wireText(r),
              "900$ 000906EA$ Fixture Processor @ 3.00GHz$ 00-11-22-33-44-55 $ WD123$ 显卡1(A)显卡2(B)$ "
              "Media1(KX Audio)");
  }
}

TEST_F(NetReportFlowTest, WithoutAProcessorSignatureTheListsSendNoDescription) {
  machine.signature = 0;
  // Collects again because the start already took the fixture's signature. This has to happen
  // before the login, whose lists would otherwise send the description.
  ac::getMachineInfo().collect(false);
  ASSERT_EQ(ac::getMachineInfo().cpuSignature, 0u);
  inLobby();
  // The room information of the held room follows the description's place.
  auto seen = [&](uint16_t command) {
    for (const LobbyRequest& r : lobbyPeer.skipped)
      if (r.command == command) return true;
    return false;
  };
  LobbyRequest request;
  for (int i = 0; i < 10 && !seen(lobbycmd::kRoomInfo); ++i) lobbyPeer.next(request, 300);
  // The later request is the marker: once it has arrived, a missing description was really not
  // sent and is not just late.
  ASSERT_TRUE(seen(lobbycmd::kRoomInfo));
  EXPECT_FALSE(seen(kSystemInfo));
}

TEST_F(NetReportFlowTest, AListenerOnlyGetsTheFiguresAsTheirQuality) {
  inRoomAs(902);
  struct Case {
    int down;
    int level;
  };
  int n = 0;
  // Each level's bounds: 3 up to 10, 2 from 11 to 20, 1 from 21.
  for (const Case& c : {Case{-5, 3}, Case{0, 3}, Case{10, 3}, Case{11, 2}, Case{20, 2}, Case{21, 1}, Case{100, 1}}) {
    // The upload figure 5 shows up nowhere in the text. The second argument to the listener stays
    // 0 and the third carries the level; -5 gets level 3 and is printed unclamped.
    net->sendPcData(5, c.down, 7, 120);
    ASSERT_TRUE(listener.waitCall("onUpDataPcInfo", ++n));
    EXPECT_EQ(argsOf("onUpDataPcInfo", n), (Args{"900", "0", std::to_string(c.level), downText(c.down, 7, 120)}));
  }
  noRoomRequest();
  EXPECT_TRUE(web.hits().empty());
}

TEST_F(NetReportFlowTest, TheSingerReportsToTheWebAndTheRoom) {
  inRoomAs(kOwn);
  net->sendPcData(5, 10, 7, -120);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kPcDataRequest, request));
  // The four arguments become U, D, A and N in their order, with the negative delay kept. No load
  // has been sampled yet, hence the zeros beside the 8192 MB of memory.
  EXPECT_EQ(wireText(request), "U5 D10 A7 N-120 C0 c0 R8192 r0 ");
  ASSERT_TRUE(web.WaitHits(1));
  const std::string sent = reportOf(web.hits().front());
  ASSERT_EQ(sent.rfind("szData=", 0), 0u) << sent;
  const std::string xml = Co::CBase64::decode(sent.substr(7));
  // The first report after a hardware change carries this run's summary.
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><info><uidx>900</uidx><lossd>5</lossd>"
            "<nets>-120</nets><platid>20101228</platid><platname>Vivra</platname>"
            "<rip>127.0.0.1</rip><tip>10.0.0.1</tip><rid>501</rid>"
            "<hardw>cup:000906EA | mac:00-11-22-33-44-55 | hard:WD123 | mem:8192</hardw></info>");
  ASSERT_TRUE(listener.waitCall("onUpDataPcInfo"));

  // Timer 2 samples the load; later reports carry the load text.
  machine.write("proc/stat", "cpu  500 0 0 500 0 0 0 0 0 0\n");
  // With 500 busy and 500 idle ticks the machine is 50% loaded; the process's 250 ticks are 25% of
  // those 1000, and 2097152 kB is 2048 MB, 25% of 8192.
  machine.write("proc/self/stat", "77 (game) S 1 77 77 0 -1 0 0 0 0 0 250 0 0 0 20 0\n");
  machine.write("proc/self/status", "VmRSS:\t2097152 kB\n");
  tick(1);
  // The sample may finish after the tick returns, so the case waits for it; a report sent earlier
  // could still carry the zeros.
  ASSERT_TRUE(waitUntil([] { return ac::getMachineInfo().memoryLoad == 25; }));
  net->sendPcData(-3, 10, 7, 120);
  ASSERT_TRUE(roomPeer.expect(kPcDataRequest, request));
  EXPECT_EQ(wireText(request), "U-3 D10 A7 N120 C50 c25 R8192 r25 ");
  ASSERT_TRUE(web.WaitHits(2));
  const std::string second = Co::CBase64::decode(reportOf(web.hits()[1]).substr(7));
  EXPECT_NE(second.find("<lossd>-3</lossd><nets>120</nets>"), std::string::npos) << second;
  EXPECT_NE(second.find("<hardw>cpu使用:50% | 内存使用:25%</hardw>"), std::string::npos) << second;
}

TEST_F(NetReportFlowTest, WithoutAReportAddressOnlyTheRoomGetsTheFigures) {
  ac::CMngData::instance().setReportAddress("");
  inRoomAs(kOwn);
  net->sendPcData(5, 10, 7, 120);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kPcDataRequest, request));
  EXPECT_EQ(wireText(request), "U5 D10 A7 N120 C0 c0 R8192 r0 ");
  ASSERT_TRUE(listener.waitCall("onUpDataPcInfo"));
  EXPECT_FALSE(web.WaitHits(1, 500));
  EXPECT_TRUE(logContains("no network report address, the web report is skipped"));
}

TEST_F(NetReportFlowTest, TheVjHolderReportsToo) {
  rlkit::RoomState state;
  state.users = {kOwn, 902};
  // The own player holds the VJ place while 902 sings: either role is enough for the room and web
  // reports.
  state.vjIdx = kOwn;
  state.singer = {902, 10, 0, 1};
  state.singerState = 3;
  inRoom(state);
  answerUserInfos();
  listener.clear();
  net->sendPcData(1, 2, 3, 40);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kPcDataRequest, request));
  EXPECT_EQ(wireText(request), "U1 D2 A3 N40 C0 c0 R8192 r0 ");
  ASSERT_TRUE(web.WaitHits(1));
  ASSERT_TRUE(listener.waitCall("onUpDataPcInfo"));
}

TEST_F(NetReportFlowTest, TheRoomsFiguresAndAnEmptyReportAreShownAsUploadQuality) {
  inRoomAs(0);
  Bytes fields;
  peer::PutU32(fields, 77);
  // D and A are left out of the upload text. The loss of 21 gives level 1, here in the second
  // argument while the third is 0, the reverse of the own download quality.
  peer::PutText(fields, "U21 D0 A0 N300 C1 c2 R512 r3 ");
  ASSERT_TRUE(roomPeer.send(kPcData, 0, fields));
  ASSERT_TRUE(listener.waitCall("onUpDataPcInfo"));
  const std::string busy =
      "上行丢包率:21% 网络速度:300毫秒数\r\nCPU使用量:1% CPU游戏占用量:2% 内存大小:512Mb 内存游戏使用:3%";
  EXPECT_EQ(argsOf("onUpDataPcInfo"), (Args{"77", "1", "0", busy}));
  Bytes empty;
  peer::PutU32(empty, 78);
  // An empty text counts as all figures zero, which gives level 3; nothing of player 77's report
  // is left over.
  peer::PutText(empty, "");
  ASSERT_TRUE(roomPeer.send(kPcData, 0, empty));
  ASSERT_TRUE(listener.waitCall("onUpDataPcInfo", 2));
  const std::string zeros =
      "上行丢包率:0% 网络速度:0毫秒数\r\nCPU使用量:0% CPU游戏占用量:0% 内存大小:0Mb 内存游戏使用:0%";
  EXPECT_EQ(argsOf("onUpDataPcInfo", 2), (Args{"78", "3", "0", zeros}));
}

TEST_F(NetReportFlowTest, AnAvAddressNeedsBothPorts) {
  inRoomAs(0);
  // The incomplete address goes first, so the call for the complete one comes when both messages
  // have been handled.
  for (uint16_t second : {uint16_t(0), uint16_t(9002)}) {
    Bytes fields;
    peer::PutText(fields, "10.9.9.1");
    peer::PutU16(fields, 9001);
    peer::PutText(fields, "10.9.9.2");
    peer::PutU16(fields, second);
    ASSERT_TRUE(roomPeer.send(kAvIpPort, 0, fields));
  }
  ASSERT_TRUE(listener.waitCall("onUpdateAVIpAndPort"));
  settle(1);
  EXPECT_EQ(rowsOf({"onUpdateAVIpAndPort"}), (Rows{{"onUpdateAVIpAndPort", "10.9.9.1", "9001"}}));
}
