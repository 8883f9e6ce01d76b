// The item list the runnable tree ships, read with the updater's own reader, and the
// updater over it against a local world started in this process: each of the five items
// is asked for at the world's web port and none has anything to fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "clientkit/Doubles.h"
#include "common/GenericHTTPClient.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/CWebApiClient.h"
#include "lumora/stores/UpdateItemList.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "velaworld/world/World.h"

namespace fs = std::filesystem;

namespace {

const std::string kStagedConfig = std::string(LUMORA_STAGE) + "/media/Sonara/config";

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The web port the shipped network configuration names for the world's services.
std::string shippedWebPort() {
  std::smatch m;
  const std::string net = readText(kStagedConfig + "/netconfig.xml");
  if (!std::regex_search(net, m, std::regex("<GetUserInfo Addr=\"http://127\\.0\\.0\\.1:([0-9]+)/"))) return "";
  return m[1];
}

struct Read {
  std::vector<tUpdateItem> items;
  std::vector<std::string> errors;
};

Read readList(const std::string& configFolder) {
  Read r;
  UpdateItemList::readItemList(
      configFolder + "/update.xml", configFolder, [&](const tUpdateItem& item) { r.items.push_back(item); },
      [&](const std::string& line) { r.errors.push_back(line); });
  return r;
}

TEST(ShippedUpdateListTest, NamesTheFiveItemsAtTheWorldsVersionAddress) {
  const std::string port = shippedWebPort();
  ASSERT_FALSE(port.empty());
  const Read r = readList(kStagedConfig);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_EQ(r.items.size(), 5u);
  for (size_t i = 0; i < r.items.size(); ++i) {
    const tUpdateItem& item = r.items[i];
    SCOPED_TRACE(item.type);
    EXPECT_EQ(item.type, static_cast<int>(i) + 1);
    EXPECT_EQ(item.url,
              "http://127.0.0.1:" + port + "/res/UpdateInfo.aspx?type=" + std::to_string(i + 1) + "&version=%d");
    // Each has a version file of its own, shipped.
    EXPECT_EQ(item.localVersion, 1);
    EXPECT_TRUE(fs::is_regular_file(UpdateItemList::versionPath(kStagedConfig, item)));
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(UpdateItemList::versionPath(kStagedConfig, item),
                UpdateItemList::versionPath(kStagedConfig, r.items[j]));
    }
  }
  // The gift and shop catalogues are read from the configuration folder itself.
  EXPECT_EQ(r.items[4].unzippath, "");
}

// The shipped list in a client tree of its own, its addresses at the port of a world
// started here.
class ShippedUpdateRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    velaworld::WorldConfig config;
    config.dataFolder = m_dir.file("world");
    fs::create_directories(config.dataFolder);
    config.authPort = 0;
    config.channelPort = 0;
    config.webPort = 0;
    config.quiet = true;
    config.lightHashes = true;
    config.seedAccounts = {{"singer1", "pw-one"}, {"singer2", "pw-two"}, {"singer3", "pw-three"}};
    m_world.reset(new velaworld::World(config));
    ASSERT_TRUE(m_world->start());

    m_dir.write("bin/release/.keep", "");
    fs::create_directories(m_dir.file("media/Sonara/config"));
    fs::copy_file(std::string(LUMORA_STAGE) + "/media/Sonara/Media.dog", m_dir.file("media/Sonara/Media.dog"));
    // The version files, where the list names them.
    for (const tUpdateItem& item : readList(kStagedConfig).items) {
      const fs::path from = UpdateItemList::versionPath(kStagedConfig, item);
      const fs::path to = m_dir.file("media/Sonara/config/" + from.lexically_relative(kStagedConfig).string());
      fs::create_directories(to.parent_path());
      fs::copy_file(from, to);
    }
    const std::string list = readText(kStagedConfig + "/update.xml");
    m_dir.write("media/Sonara/config/update.xml",
                std::regex_replace(list, std::regex("127\\.0\\.0\\.1:" + shippedWebPort() + "/"),
                                   "127.0.0.1:" + std::to_string(m_world->webPort()) + "/"));
    m_media.reset(new CFrameMedia(m_dir.file("bin/release")));
    ASSERT_TRUE(m_media->loaded());
  }
  void TearDown() override {
    m_update.reset();
    m_world.reset();
  }
  std::string config(const std::string& rel) const { return m_media->path(CFrameMedia::DirConfig) + "/" + rel; }

  testlog::Scope m_log;
  testsupport::TempDir m_dir{"shipped-update"};
  std::unique_ptr<velaworld::World> m_world;
  std::unique_ptr<CFrameMedia> m_media;
  kit::CallLog m_calls;
  kit::RecIGuiMgr m_gui{&m_calls};
  CPermissionManagerEx m_permissions;
  std::unique_ptr<CUpdate> m_update;
};

TEST_F(ShippedUpdateRunTest, EveryItemIsAskedForAndNoneHasAnythingToFetch) {
  const Read r = readList(m_media->path(CFrameMedia::DirConfig));
  ASSERT_EQ(r.items.size(), 5u);
  // The world answers each item's check with the version asked and no archive.
  for (const tUpdateItem& item : r.items) {
    SCOPED_TRACE(item.type);
    std::string url = item.url;
    url.replace(url.find("%d"), 2, std::to_string(item.localVersion));
    GenericHTTPClient http;
    ASSERT_TRUE(http.request(url, GenericHTTPClient::kMethodPost, CWebApiClient::kAgent));
    int version = -1;
    std::string archive = "?", digest = "?";
    ASSERT_TRUE(CWebApiClient::parseVersion(std::string(http.getResponseBody(), http.getResponseLength()), version,
                                            archive, digest));
    EXPECT_EQ(version, item.localVersion);
    EXPECT_EQ(archive, "");
  }
  // The updater over the list: no error line, every item back to idle without a download;
  // the song lists reload once after the start, as they always do.
  CUpdate::Options o;
  o.startThread = false;
  m_update.reset(new CUpdate(&m_gui, &m_permissions, nullptr, nullptr, nullptr, m_media.get(), o));
  ASSERT_TRUE(m_update->createDownloadMgr());
  for (int id = 1; id <= 5; ++id) {
    EXPECT_EQ(m_update->item(id).type, id);
    EXPECT_EQ(m_update->item(id).state, tUpdateItem::kCheck);
  }
  bool idle = false;
  for (int pass = 0; pass < 200 && !idle; ++pass) {
    m_update->runPass();
    idle = true;
    for (int id = 1; id <= 5; ++id) idle = idle && m_update->item(id).state == tUpdateItem::kIdle;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(idle);
  EXPECT_EQ(m_update->finishedCount(), 2u);
  for (int id = 1; id <= 5; ++id) {
    EXPECT_EQ(m_update->item(id).localVersion, 1) << id;
  }
  // Nothing was downloaded: the download folder holds the unpack folders only.
  std::vector<std::string> inUpdate;
  for (const auto& e : fs::directory_iterator(config("update"))) inUpdate.push_back(e.path().filename().string());
  std::sort(inUpdate.begin(), inUpdate.end());
  EXPECT_EQ(inUpdate, (std::vector<std::string>{"goods", "permission", "songlist", "songlistex"}));
  size_t errors = 0;
  for (const testlog::Line& l : m_log.lines()) errors += l.kind == 1;
  EXPECT_EQ(errors, 0u);
}

}  // namespace
