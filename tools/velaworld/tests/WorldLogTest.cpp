// The world's log server over TCP: an archive announced, sent in chunks and finished is
// kept whole, each packet answered with its state; a chunk out of order, an archive over
// the limit or a name that leaves the folder closes the link and keeps nothing. An account
// the world is told to ask for its log hears the log server's address at its lobby login.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldLogTest : public WorldFixture {
 protected:
  void SetUp() override {
    config.maxLogArchive = 3000;
    startWorld();
  }
  static Bytes packet(uint16_t state, const std::string& name, uint32_t offset = 0, const std::string& chunk = "") {
    Bytes fields;
    PutU16(fields, state);
    PutU32(fields, 0);
    PutText(fields, name);
    if (state == 1) {
      PutU32(fields, offset);
      PutText(fields, chunk);
    }
    Bytes out;
    PutU16(out, uint16_t(fields.size() + 2));
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
  }
  // The 6-byte answer's state; -1 when none comes.
  static int answer(WireClient& link) {
    Bytes frame;
    if (!link.receiveFrame(frame, 3000) || frame.size() != 6) return -1;
    return (frame[2] << 8) | frame[3];
  }
};

TEST_F(WorldLogTest, AnArchiveSentInChunksIsKeptWhole) {
  const std::string name = "lm_reportpost_from_1001_20261217_010203.zip";
  const std::string archive = std::string(1024, 'a') + std::string(500, 'b');
  WireClient link;
  ASSERT_TRUE(link.connect(world->logPort()));
  ASSERT_TRUE(link.sendRaw(packet(0, name)));
  EXPECT_EQ(answer(link), 0);
  ASSERT_TRUE(link.sendRaw(packet(1, name, 0, archive.substr(0, 1024))));
  EXPECT_EQ(answer(link), 1);
  ASSERT_TRUE(link.sendRaw(packet(1, name, 1024, archive.substr(1024))));
  EXPECT_EQ(answer(link), 1);
  ASSERT_TRUE(link.sendRaw(packet(2, name)));
  EXPECT_EQ(answer(link), 2);
  EXPECT_EQ(testsupport::readFile(dir.path() + "/logs/" + name), archive);
}

TEST_F(WorldLogTest, EachBadUploadClosesItsLinkAndKeepsNothing) {
  const std::string name = "lm_reportpost_from_1001_20261217_010203.zip";
  const struct {
    const char* case_;
    std::vector<Bytes> packets;
    const char* log;
  } cases[] = {
      {"a chunk out of order", {packet(0, name), packet(1, name, 10, "x")}, "out of order"},
      {"past the limit",
       {packet(0, name), packet(1, name, 0, std::string(1024, 'x')), packet(1, name, 1024, std::string(1024, 'x')),
        packet(1, name, 2048, std::string(1024, 'x'))},
       "past the archive's limit"},
      {"a name that leaves the folder", {packet(0, "../../evil.zip")}, "name of another form"},
      {"not announced", {packet(1, name, 0, "x")}, "not announced"},
      {"an unknown state", {packet(7, name)}, "an unknown state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_);
    WireClient link;
    ASSERT_TRUE(link.connect(world->logPort()));
    for (const Bytes& p : c.packets) ASSERT_TRUE(link.sendRaw(p));
    EXPECT_TRUE(link.closedByPeer());
    EXPECT_TRUE(logHas(c.log));
  }
  EXPECT_TRUE(testsupport::readFile(dir.path() + "/logs/" + name).empty());
}

TEST_F(WorldLogTest, AnAccountNamedIsAskedForItsLogAtEachLobbyLogin) {
  world.reset();
  config.askLogAccounts = {"singer2"};
  startWorld();
  const struct {
    const char* account;
    const char* password;
    bool asked;
  } logins[] = {{"singer1", "pw-one", false}, {"singer2", "pw-two", true}, {"singer2", "pw-two", true}};
  for (const auto& login : logins) {
    SCOPED_TRACE(login.account);
    LobbySession s;
    lobbyLogin(s, login.account, login.password);
    // The mission request's answer comes after anything the login sent.
    ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 78, nextSequence(), {}, s.key));
    Request frame;
    ASSERT_TRUE(s.link.receive(ac::FrameSource::kLobby, &s.key, frame));
    if (!login.asked) {
      EXPECT_EQ(frame.command, 78);
      continue;
    }
    ASSERT_EQ(frame.command, 1011);
    EXPECT_EQ(frame.sequence, 0u);
    Bytes expected;
    PutText(expected, "127.0.0.1");
    PutU16(expected, world->logPort());
    EXPECT_EQ(frame.fields, expected);
  }
  EXPECT_EQ(logCount("asked for its client's log"), 2);
}

}  // namespace
}  // namespace worldtest
