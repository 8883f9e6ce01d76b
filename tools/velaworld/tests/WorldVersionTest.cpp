// The version checks against the world: the launcher's version list asked at the address
// of the shipped launcher settings, and the client's check of an update item, each through
// the program's own HTTP client; an up-to-date client finds no update.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "lumora/stores/CWebApiClient.h"
#include "oskit/Internet.h"
#include "vela_boot/MainMgr.h"
#include "vela_boot/VersionQuery.h"

namespace worldtest {
namespace {

class WorldVersionTest : public WorldFixture {
 protected:
  // The default world is enough here, so the base SetUp starts it; the timeouts are set before a
  // test makes its first request.
  void SetUp() override {
    WorldFixture::SetUp();
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(world->webPort()); }
};

// Takes the address format from the shipped settings file, so a change to the path there is tested
// too; only the port is swapped for the running world's.
TEST_F(WorldVersionTest, TheLauncherFindsNoPackageAtTheShippedAddress) {
  CMainMgr shipped(std::string(VELAWORLD_DATA_DIR) + "/media/Sonara/config/launcher_config.xml", "/nowhere/");
  std::string format = shipped.settings().checkUrl;
  const std::string port = ":18080/";
  const size_t at = format.find(port);
  // Must stop the test here, since the replace below would throw on npos.
  ASSERT_NE(at, std::string::npos) << format;
  format.replace(at, port.size(), ":" + std::to_string(world->webPort()) + "/");
  // A client with version 0 and one with 41 must get the same answer.
  for (const int64_t installed : {int64_t(0), int64_t(41)}) {
    std::vector<tVersionInfo> list;
    EXPECT_EQ(CVersionQuery::instance().query(CMainMgr::fillUrlFormat(format, "localhost", installed), list),
              CVersionQuery::kNothingNewer)
        << installed;
    EXPECT_TRUE(list.empty());
  }
}

// Asks first through the client, then over a raw link, because the client's -1 alone does not show
// which version the world sent back.
TEST_F(WorldVersionTest, AnUpdateItemsCheckNamesTheVersionTheClientHas) {
  CWebApiClient client;
  const std::string format = base() + "/res/UpdateInfo.aspx?version=%d";
  for (const int local : {0, 1, 20261217}) {
    int remote = -1;
    std::string url = "?", digest = "?";
    EXPECT_EQ(client.checkVersion(format, local, remote, url, digest), -1) << "no update for version " << local;
  }
  // The answer itself: the version asked, no archive.
  WireClient link;
  ASSERT_TRUE(link.connect(world->webPort()));
  const std::string request = "POST /res/UpdateInfo.aspx?version=12 HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
  ASSERT_TRUE(link.sendRaw(Bytes(request.begin(), request.end())));
  const std::string answer = link.readAll();
  int version = 0;
  std::string url, digest;
  // The body begins after the blank line that ends the headers; the 4 skips the characters of that
  // separator.
  ASSERT_TRUE(CWebApiClient::parseVersion(answer.substr(answer.find("\r\n\r\n") + 4), version, url, digest));
  EXPECT_EQ(version, 12);
  EXPECT_TRUE(url.empty());
  const std::string bad = "POST /res/UpdateInfo.aspx?version=-3 HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
  WireClient again;
  ASSERT_TRUE(again.connect(world->webPort()));
  ASSERT_TRUE(again.sendRaw(Bytes(bad.begin(), bad.end())));
  const std::string zero = again.readAll();
  ASSERT_TRUE(CWebApiClient::parseVersion(zero.substr(zero.find("\r\n\r\n") + 4), version, url, digest));
  // The variable still held 12 from the first answer, so the 0 comes from parsing this one: -3 is
  // not echoed as 12 was.
  EXPECT_EQ(version, 0) << "a version that is no number";
}

}  // namespace
}  // namespace worldtest
