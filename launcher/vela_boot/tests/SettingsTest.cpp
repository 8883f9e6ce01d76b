/*
 * Tests how CMainMgr loads launcher settings from XML and writes resolved server addresses back.
 * The tests build a manager on a temporary tree or on the staged data and read its getters. Those
 * that resolve call resolveServers() and then parse the saved file again through savedAttribute
 * and childNames, so they see what is on disk and not what the manager remembers. The names
 * localhost and no-such-host.invalid give one lookup that succeeds and one that fails, so the
 * results do not hang on an outside host.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <utime.h>

#include <string>

#include "BootTestSupport.h"
#include "basekit/testing/DeepXml.h"
#include "vela_boot/MainMgr.h"

namespace {

const char* kFull = R"(<?xml version="1.0" encoding="UTF-8"?>
<Config>
  <Launcher>
    <Check DNS="check.example" BackupDNS="backup.example" IP="10.0.0.1" URL="http://%s/v?id=%lld"/>
    <Update DNS="update.example" BackupDNS="update2.example" IP="10.0.0.2"/>
    <Register URL="http://reg.example/new"/>
    <NaviUrl URL="http://news.example/"/>
  </Launcher>
</Config>
)";

struct LoadCase {
  const char* what;
  const char* text;  // null: no file
  // An empty initialiser leaves every string blank, which is how a failed load shows: blank
  // settings, not an error.
  tLauncherSettings expected;
};

TEST(LauncherSettings, LoadTable) {
  // Kept in a named string because the table stores only its c_str() pointer, which must stay
  // valid through the loop.
  const std::string deep = "<Config><Launcher>" + testxml::deepXml();
  // The two misplaced rows pin the path to exactly Config/Launcher/<element>. In the last row
  // "url" is in lower case and naviUrl is expected blank, so attribute names are case-sensitive,
  // and one missing attribute does not spoil the others.
  const LoadCase cases[] = {
      {"no file", nullptr, {}},
      {"not XML", "<Config><Launcher>", {}},
      {"nested too deep", deep.c_str(), {}},
      {"no Launcher", "<Config><Check DNS=\"x\"/></Config>", {}},
      {"Launcher not under Config", "<Launcher><Check DNS=\"x\"/></Launcher>", {}},
      {"full",
       kFull,
       {"check.example", "backup.example", "10.0.0.1", "http://%s/v?id=%lld", "update.example", "update2.example",
        "10.0.0.2", "http://reg.example/new", "http://news.example/"}},
      {"some attributes",
       "<Config><Launcher><Check IP=\"1.2.3.4\"/><NaviUrl url=\"lower case\"/></Launcher></Config>",
       {"", "", "1.2.3.4", "", "", "", "", "", ""}},
  };
  for (const LoadCase& c : cases) {
    boottest::Tree tree;
    // With null text nothing is written, so the manager gets the path of a file that is not there.
    if (c.text) tree.writeConfig(c.text);
    CMainMgr mgr(tree.config, tree.program);
    const tLauncherSettings& s = mgr.settings();
    const tLauncherSettings& e = c.expected;
    EXPECT_EQ(s.checkDns, e.checkDns) << c.what;
    EXPECT_EQ(s.checkBackupDns, e.checkBackupDns) << c.what;
    EXPECT_EQ(s.checkIp, e.checkIp) << c.what;
    EXPECT_EQ(s.checkUrl, e.checkUrl) << c.what;
    EXPECT_EQ(s.updateDns, e.updateDns) << c.what;
    EXPECT_EQ(s.updateBackupDns, e.updateBackupDns) << c.what;
    EXPECT_EQ(s.updateIp, e.updateIp) << c.what;
    EXPECT_EQ(mgr.getRegisterUrl(), e.registerUrl) << c.what;
    EXPECT_EQ(mgr.getNaviUrl(), e.naviUrl) << c.what;
  }
}

TEST(LauncherSettings, ClientRootIsTwoFoldersAboveThePrograms) {
  boottest::Tree tree;
  CMainMgr mgr("", tree.program);
  EXPECT_EQ(mgr.clientRoot(), tree.root);
  EXPECT_EQ(mgr.versionFilePath(), tree.program + "version.dat");
  // The program folder may come without its closing slash: "/g/bin/release" still loses two
  // folders and gives "/g/".
  EXPECT_EQ(CMainMgr("", "/g/bin/release").clientRoot(), "/g/");
}

// Attributes of Config/Launcher/<element> in the saved file.
std::string savedAttribute(const std::string& path, const char* element, const char* attribute) {
  // Failures come back as marker texts, so a failed EXPECT_EQ shows which step was missing. A file
  // that parses must have a Config root, since that pointer is used unchecked.
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str())) return "<unreadable>";
  const TiXmlElement* launcher = doc.FirstChildElement("Config")->FirstChildElement("Launcher");
  const TiXmlElement* e = launcher ? launcher->FirstChildElement(element) : nullptr;
  if (!e) return "<no element>";
  const char* v = e->Attribute(attribute);
  return v ? v : "<no attribute>";
}

// Lists the children of Launcher in document order, comments marked with "#", so that one
// comparison covers order, lost nodes and added nodes. The file needs both Config and Launcher
// once it parses.
std::vector<std::string> childNames(const std::string& path) {
  TiXmlDocument doc;
  std::vector<std::string> out;
  if (!doc.LoadFile(path.c_str())) return out;
  for (const TiXmlNode* n = doc.FirstChildElement("Config")->FirstChildElement("Launcher")->FirstChild(); n;
       n = n->NextSibling())
    out.push_back(n->Type() == TiXmlNode::TINYXML_COMMENT ? std::string("#") + n->Value() : n->Value());
  return out;
}

TEST(LauncherSettings, ChangedAddressesAreWrittenBackInPlace) {
  boottest::Tree tree;
  // Update stands before Check, with a comment between them and an attribute the settings do not
  // have. A save that rebuilt the file from the loaded settings would lose these.
  tree.writeConfig(R"(<Config>
  <Launcher>
    <Update DNS="localhost" IP="10.9.9.9" Extra="kept"/>
    <!--note-->
    <Check DNS="localhost" IP="10.1.2.3" URL="http://%s/list?v=%lld"/>
    <Register URL="http://reg/"/>
  </Launcher>
</Config>)");
  CMainMgr mgr(tree.config, tree.program);
  ASSERT_TRUE(mgr.resolveServers());
  EXPECT_EQ(mgr.checkHost(), "localhost");
  EXPECT_EQ(mgr.checkAddress(), "127.0.0.1");
  EXPECT_EQ(mgr.updateAddress(), "127.0.0.1");
  EXPECT_EQ(mgr.versionUrlFormat(), "http://%s/list?v=%lld");
  EXPECT_EQ(savedAttribute(tree.config, "Check", "IP"), "127.0.0.1");
  EXPECT_EQ(savedAttribute(tree.config, "Update", "IP"), "127.0.0.1");
  EXPECT_EQ(savedAttribute(tree.config, "Update", "Extra"), "kept");
  EXPECT_EQ(savedAttribute(tree.config, "Check", "URL"), "http://%s/list?v=%lld");
  EXPECT_EQ(childNames(tree.config), (std::vector<std::string>{"Update", "#note", "Check", "Register"}));
}

TEST(LauncherSettings, AnUnchangedAddressStillSavesTheFile) {
  boottest::Tree tree;
  tree.writeConfig(
      "<Config><Launcher><Check DNS=\"localhost\" IP=\"127.0.0.1\"/>"
      "<Update IP=\"10.0.0.2\"/></Launcher></Config>");
  // The file time is set far in the past, so even a time stamp of whole seconds shows the save
  // without a sleep.
  const utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(::utime(tree.config.c_str(), &old), 0);
  CMainMgr mgr(tree.config, tree.program);
  ASSERT_TRUE(mgr.resolveServers());
  struct stat st {};
  ASSERT_EQ(::stat(tree.config.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, old.modtime);
  EXPECT_EQ(savedAttribute(tree.config, "Check", "IP"), "127.0.0.1");
  // Update has no name to look up, so its stored address is both kept and used.
  EXPECT_EQ(savedAttribute(tree.config, "Update", "IP"), "10.0.0.2");
  EXPECT_EQ(mgr.updateAddress(), "10.0.0.2");
}

TEST(LauncherSettings, AMissingCheckElementGetsNothing) {
  boottest::Tree tree;
  // Update has a backup name but no first name; the backup alone is enough to replace 10.0.0.2.
  tree.writeConfig("<Config><Launcher><Update IP=\"10.0.0.2\" BackupDNS=\"localhost\"/></Launcher></Config>");
  CMainMgr mgr(tree.config, tree.program);
  ASSERT_TRUE(mgr.resolveServers());
  EXPECT_EQ(savedAttribute(tree.config, "Check", "IP"), "<no element>");
  EXPECT_EQ(savedAttribute(tree.config, "Update", "IP"), "127.0.0.1");
  // Nothing in the file: the built-in host and address stand.
  EXPECT_EQ(mgr.checkHost(), VELA_BOOT_TEST_CHECK_HOST);
  EXPECT_EQ(mgr.checkAddress(), VELA_BOOT_TEST_CHECK_IP);
  // With no URL attribute the format falls back to the built-in one as well.
  EXPECT_EQ(mgr.versionUrlFormat(), CMainMgr::kVersionUrlFormat);
}

// The order is DNS, then BackupDNS, then the stored IP. Check succeeds at the second step and
// Update falls through to the third, yet resolveServers() still returns true.
TEST(LauncherSettings, BackupNameThenStoredAddress) {
  boottest::Tree tree;
  tree.writeConfig(
      "<Config><Launcher>"
      "<Check DNS=\"no-such-host.invalid\" BackupDNS=\"localhost\" IP=\"10.0.0.1\"/>"
      "<Update DNS=\"no-such-host.invalid\" BackupDNS=\"no-such-host.invalid\" IP=\"10.0.0.2\"/>"
      "</Launcher></Config>");
  CMainMgr mgr(tree.config, tree.program);
  ASSERT_TRUE(mgr.resolveServers());
  // The host stays the first name although the address came from the backup name.
  EXPECT_EQ(mgr.checkHost(), "no-such-host.invalid");
  EXPECT_EQ(mgr.checkAddress(), "127.0.0.1");
  EXPECT_EQ(mgr.updateAddress(), "10.0.0.2");
  EXPECT_EQ(savedAttribute(tree.config, "Check", "IP"), "127.0.0.1");
  EXPECT_EQ(savedAttribute(tree.config, "Update", "IP"), "10.0.0.2");
}

TEST(LauncherSettings, AFileThatIsNotXmlIsNotResolvedNorWritten) {
  boottest::Tree tree;
  const std::string broken = "<Config><Launcher><Check IP=\"1.2.3.4\">";
  tree.writeConfig(broken);
  CMainMgr mgr(tree.config, tree.program);
  EXPECT_FALSE(mgr.resolveServers());
  // The bytes must be equal, so a file that failed to parse is not replaced by an emptied or
  // repaired one.
  EXPECT_EQ(testsupport::readFile(tree.config), broken);
  CMainMgr none(tree.root + "missing.xml", tree.program);
  EXPECT_FALSE(none.resolveServers());
}

// The settings file of the staged tree, named by the main program's media table too.
TEST(LauncherSettings, TheStagedFileIsTheOneTheMediaTableNames) {
  const std::string media = std::string(VELA_BOOT_TEST_DATA_DIR) + "/media/Sonara/";
  // The program folder need not exist, because loading the settings uses only the first path.
  CMainMgr mgr(media + "config/launcher_config.xml", "/nowhere/bin/release/");
  EXPECT_EQ(mgr.settings().checkIp, "127.0.0.1");
  EXPECT_EQ(mgr.settings().updateIp, "127.0.0.1");
  EXPECT_FALSE(mgr.getRegisterUrl().empty());
  EXPECT_FALSE(mgr.getNaviUrl().empty());
  const std::string hex = testsupport::readFile(media + "Media.dog");
  std::string table;
  // The table is stored as hex text, two digits a byte, so "3C" becomes "<". The i + 1 bound drops
  // a single trailing character such as a newline.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) table += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  EXPECT_NE(table.find("<FileCfgLauncherConfig Name=\"launcher_config.xml\"/>"), std::string::npos);
}

}  // namespace
