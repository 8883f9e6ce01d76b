/*
 * Tests the frame library's helpers, media table, configuration files and word filter against
 * small files written into temporary folders, and a few against the authored data tree. Most tests
 * walk a table of cases, with SCOPED_TRACE naming the case that failed. Media tables are built as
 * XML and stored as hex text, so each of those tests also passes through the hex reader. The
 * program folder override, the user data variable and the working folder belong to the whole
 * process, so the tests that change them put them back or clear them before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/FrameHelpers.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using testsupport::TempDir;

TEST(FrameHelpers, AddressesPathsAndNumbers) {
  // 2130706433 is 0x7F000001, whose bytes from the top are 127, 0, 0 and 1.
  EXPECT_EQ(Frame::ipToString(2130706433u), "127.0.0.1");
  EXPECT_EQ(Frame::ipToString(0xC0A80001u), "192.168.0.1");
  struct Join {
    const char* dir;
    const char* name;
    const char* expected;
  };
  // Exactly one separator ends up between the parts, whether both, one or neither brings it. An
  // empty directory adds none, so the name stays relative.
  const Join joins[] = {
      {"/a", "/b.txt", "/a/b.txt"}, {"", "b.txt", "b.txt"}, {"/a/", "b.txt", "/a/b.txt"}, {"/a", "b.txt", "/a/b.txt"}};
  for (const Join& j : joins) EXPECT_EQ(Frame::joinPath(j.dir, j.name), j.expected) << j.name;
  struct Number {
    const char* text;
    int value;
  };
  // "017" is octal, 1 * 8 + 7 = 15. In "-0x10" the sign comes off before the prefix is looked at,
  // giving -16.
  const Number numbers[] = {{"0x1F", 31},  {"-10", -10},   {"017", 15}, {"0", 0},
                            {"0Xff", 255}, {"-0x10", -16}, {"42", 42}};
  for (const Number& n : numbers) EXPECT_EQ(Frame::parseNumber(n.text), n.value) << n.text;
}

// The result is in host byte order, hence 0x7F000001 for localhost. The top-level name "invalid"
// is reserved and does not resolve, so a failed lookup shows as an empty list.
TEST(FrameHelpers, ResolveHostAddresses) {
  const std::vector<uint32_t> local = Frame::resolveHostAddresses("localhost");
  EXPECT_NE(std::find(local.begin(), local.end(), 0x7F000001u), local.end());
  EXPECT_TRUE(Frame::resolveHostAddresses("no-such-host.invalid").empty());
}

// The 45 behind the zero byte would be an "E"; it must not appear in the content.
TEST(FrameHelpers, HexFilesDecodeUpToTheFirstZeroByte) {
  TempDir dir;
  const std::string path = dir.write("a.dog",
                                     "4142"
                                     "6364"
                                     "00"
                                     "45");
  std::string content;
  ASSERT_TRUE(Frame::readHexFile(path, content));
  EXPECT_EQ(content, "ABcd");
  // Bytes above 0x7F have to be treated as unsigned, or the shift would produce a negative index
  // into the digits.
  EXPECT_EQ(Frame::toHexPairs("AB\xC4\xE3"), "4142C4E3");
  // The string still holds "ABcd" from the read before, so the next check shows that a failed read
  // empties it.
  EXPECT_FALSE(Frame::readHexFile(dir.file("missing.dog"), content));
  EXPECT_TRUE(content.empty());
}

// ---------------------------------------------------------------------------------------
std::string mediaXml() {
  // Builds a complete table by walking the entry numbers, which relies on the directory entries
  // and the file entries each forming one unbroken range.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media>\n<Dir>\n";
  for (int i = CFrameMedia::DirConfig; i <= CFrameMedia::DirRoomIcon; ++i) {
    const auto e = static_cast<CFrameMedia::Entry>(i);
    // Odd entries take a detour through "." and ".." to show normalisation.
    const std::string folder = std::string("d_") + CFrameMedia::elementName(e);
    // An odd entry such as d_X is written as "./x/../d_X/." and must come out as plain d_X.
    const std::string value = i % 2 ? "./x/../" + folder + "/." : folder;
    xml += std::string("<") + CFrameMedia::elementName(e) + " Path=\"" + value + "\"/>\n";
  }
  // This one element carries the release and the debug name as two attributes, so it is written by
  // hand and skipped in the loop below.
  xml += "</Dir>\n<File>\n<FileCfgOgrePlugin ReleaseName=\"plugins.cfg\" DebugName=\"plugins_d.cfg\"/>\n";
  for (int i = CFrameMedia::FileCfgOgre; i < CFrameMedia::EntryCount; ++i) {
    const auto e = static_cast<CFrameMedia::Entry>(i);
    if (std::string(CFrameMedia::elementName(e)) == "FileCfgOgrePlugin") continue;
    xml += std::string("<") + CFrameMedia::elementName(e) + " Name=\"f_" + CFrameMedia::elementName(e) + ".dat\"/>\n";
  }
  return xml + "</File>\n</Media>\n";
}

// Lower-case digits show that the reader accepts both cases, as toHexPairs itself writes upper
// case.
std::string lowerHex(const std::string& content) {
  std::string hex = Frame::toHexPairs(content);
  std::transform(hex.begin(), hex.end(), hex.begin(), ::tolower);
  return hex;
}

// The media root is found from the program folder: two levels up from bin/release, then down into
// media/Sonara.
TEST(CFrameMedia, EveryEntryResolvesAndNormalises) {
  TempDir root;
  root.write("media/Sonara/Media.dog", lowerHex(mediaXml()));
  const std::string program = root.file("bin/release");
  std::filesystem::create_directories(program);
  const CFrameMedia media(program);
  ASSERT_TRUE(media.loaded());
  EXPECT_EQ(media.path(CFrameMedia::DirProgram), program);
  EXPECT_EQ(media.path(CFrameMedia::DirMedia), root.file("media/Sonara"));
  for (int i = CFrameMedia::DirConfig; i <= CFrameMedia::DirRoomIcon; ++i) {
    const auto e = static_cast<CFrameMedia::Entry>(i);
    EXPECT_EQ(media.path(e), root.file("media/Sonara/d_") + CFrameMedia::elementName(e));
  }
  EXPECT_EQ(media.path(CFrameMedia::FileCfgOgrePluginRelease), "plugins.cfg");
  EXPECT_EQ(media.path(CFrameMedia::FileCfgOgrePluginDebug), "plugins_d.cfg");
  for (int i = CFrameMedia::FileCfgOgre; i < CFrameMedia::EntryCount; ++i) {
    const auto e = static_cast<CFrameMedia::Entry>(i);
    if (std::string(CFrameMedia::elementName(e)) == "FileCfgOgrePlugin") continue;
    EXPECT_EQ(media.path(e), std::string("f_") + CFrameMedia::elementName(e) + ".dat");
  }
  // File entries hold bare names; only file() puts a directory entry in front of them.
  EXPECT_EQ(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgConfig),
            root.file("media/Sonara/d_DirConfig/f_FileCfgConfig.dat"));
}

// The program and media folders are derived from the program path, not read from the table, so
// they are known even when the table cannot be loaded. Everything from DirConfig on stays empty.
TEST(CFrameMedia, MissingOrWrongFileKeepsOnlyTheFirstTwoEntries) {
  struct Case {
    const char* what;
    const char* hexContent;  // null: no file
  };
  const Case cases[] = {{"missing", nullptr},
                        {"other root", "3C4F746865722F3E"},  // <Other/>
                        {"not xml", "3C3C3C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    if (c.hexContent) root.write("media/Sonara/Media.dog", c.hexContent);
    const CFrameMedia media(root.file("bin/release"));
    EXPECT_FALSE(media.loaded());
    EXPECT_EQ(media.path(CFrameMedia::DirMedia), root.file("media/Sonara"));
    for (int i = CFrameMedia::DirConfig; i < CFrameMedia::EntryCount; ++i)
      EXPECT_TRUE(media.get(static_cast<CFrameMedia::Entry>(i)).empty());
  }
}

TEST(CFrameMedia, ProgramFolderOverride) {
  Frame::setProgramFolderOverride("/opt/vela/bin/release");
  EXPECT_EQ(Frame::getAppDirectory(), "/opt/vela/bin/release/");
  // Built without an argument, the table takes its program folder from the override. The folder
  // need not exist for the media path to be worked out.
  const CFrameMedia media;
  EXPECT_EQ(media.path(CFrameMedia::DirMedia), "/opt/vela/media/Sonara");
  // The override holds for the whole process and would reach the tests that follow.
  Frame::setProgramFolderOverride("");
}

// LUMORA_USER_DATA for the test's scope; unset again at the end.
class UserDataVariable {
 public:
  // A null value removes the variable, so one inherited from the environment cannot disturb the
  // cases that expect it unset.
  explicit UserDataVariable(const char* value) {
    if (value)
      setenv(CFrameMedia::kUserDataVariable, value, 1);
    else
      unsetenv(CFrameMedia::kUserDataVariable);
  }
  ~UserDataVariable() { unsetenv(CFrameMedia::kUserDataVariable); }
};

// The backslash in the photo path and the leading "./" in the room icon path are there to be
// normalised; the expected paths contain neither.
std::string userFoldersXml(const char* logPath) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media>\n<Dir>\n") +
         "<DirConfig Path=\"config\"/>\n<DirUserLog Path=\"" + logPath +
         "\"/>\n<DirUserConfig Path=\"userdata/config\"/>\n<DirUserPhoto Path=\"userdata\\photo\"/>\n"
         "<DirUserSong Path=\"userdata/song\"/>\n<DirGoodsImage Path=\"userdata/goods\"/>\n"
         "<DirRoomIcon Path=\"./userdata/roomicon\"/>\n</Dir>\n<File>\n<FileCfgConfig Name=\"config.xml\"/>\n"
         "</File>\n</Media>\n";
}

// A user folder below the table's "userdata" moves to the folder named by the variable, losing the
// "userdata" part: "userdata/log" becomes log below that folder.
TEST(CFrameMedia, UserDataVariableMovesOnlyTheUserFolders) {
  TempDir root;
  const std::string program = root.file("bin/release");
  std::filesystem::create_directories(program);
  // Both strings must outlive the cases, which keep only pointers to their characters.
  const std::string own = root.file("second"), ownSlash = own + "/";
  struct Case {
    const char* what;
    const char* variable;  // null: unset
    const char* logPath;
    std::string userData, log, config, photo, song, roomIcon;
  };
  const std::string media = root.file("media/Sonara");
  // An empty variable counts as unset. "userdata2/log" shows that the match is on a whole folder
  // name and not on leading characters.
  const Case cases[] = {
      {"unset: the media root's", nullptr, "userdata/log", media + "/userdata", media + "/userdata/log",
       media + "/userdata/config", media + "/userdata/photo", media + "/userdata/song", media + "/userdata/roomicon"},
      {"empty: the media root's", "", "userdata/log", media + "/userdata", media + "/userdata/log",
       media + "/userdata/config", media + "/userdata/photo", media + "/userdata/song", media + "/userdata/roomicon"},
      {"named", own.c_str(), "userdata/log", own, own + "/log", own + "/config", own + "/photo", own + "/song",
       own + "/roomicon"},
      {"named with a trailing separator", ownSlash.c_str(), "userdata/log", own, own + "/log", own + "/config",
       own + "/photo", own + "/song", own + "/roomicon"},
      {"a log folder outside stays", own.c_str(), "logs", own, media + "/logs", own + "/config", own + "/photo",
       own + "/song", own + "/roomicon"},
      {"a folder beside whose name begins alike stays", own.c_str(), "userdata2/log", own, media + "/userdata2/log",
       own + "/config", own + "/photo", own + "/song", own + "/roomicon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log path differs between cases, so the table file is written anew in each round. The
    // variable is set before the table is built, since the constructor works out the paths.
    root.write("media/Sonara/Media.dog", lowerHex(userFoldersXml(c.logPath)));
    const UserDataVariable variable(c.variable);
    const CFrameMedia table(program);
    ASSERT_TRUE(table.loaded());
    EXPECT_EQ(table.userData(), c.userData);
    EXPECT_EQ(table.path(CFrameMedia::DirUserLog), c.log);
    EXPECT_EQ(table.path(CFrameMedia::DirUserConfig), c.config);
    EXPECT_EQ(table.path(CFrameMedia::DirUserPhoto), c.photo);
    EXPECT_EQ(table.path(CFrameMedia::DirUserSong), c.song);
    EXPECT_EQ(table.path(CFrameMedia::DirRoomIcon), c.roomIcon);
    // Folders that are not the user's stay in the media root, even below "userdata".
    EXPECT_EQ(table.path(CFrameMedia::DirConfig), media + "/config");
    EXPECT_EQ(table.path(CFrameMedia::DirGoodsImage), media + "/userdata/goods");
    // file() has to follow the moved folder too, not only path().
    EXPECT_EQ(table.file(CFrameMedia::DirUserConfig, CFrameMedia::FileCfgConfig), c.config + "/config.xml");
  }
}

// The variable's relative value is resolved against the working folder, and its "two/.." part is
// removed.
TEST(CFrameMedia, UserDataVariableRelativeToTheWorkingFolder) {
  TempDir root;
  const std::string program = root.file("bin/release");
  std::filesystem::create_directories(program);
  root.write("media/Sonara/Media.dog", lowerHex(userFoldersXml("userdata/log")));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  const UserDataVariable variable("./two/../second");
  const CFrameMedia table(program);
  // Without a table the user data folder is still known.
  const CFrameMedia missing(root.file("nowhere/bin/release"));
  // The working folder changes back before the paths are asked for, so they must have been made
  // absolute when the tables were built.
  std::filesystem::current_path(before);
  EXPECT_EQ(table.userData(), root.file("second"));
  EXPECT_EQ(table.path(CFrameMedia::DirUserSong), root.file("second/song"));
  EXPECT_FALSE(missing.loaded());
  EXPECT_EQ(missing.userData(), root.file("second"));
}

// Runs against the data tree itself, so a folder, list or configuration file missing there fails
// here.
TEST(CFrameMedia, AuthoredTableResolvesInTheDataTree) {
  const std::string data = VELA_DATA_DIR;
  const CFrameMedia media(data + "/bin/release");
  ASSERT_TRUE(media.loaded());
  for (int i = CFrameMedia::DirConfig; i <= CFrameMedia::DirRoomIcon; ++i) {
    const auto e = static_cast<CFrameMedia::Entry>(i);
    EXPECT_TRUE(std::filesystem::is_directory(media.path(e))) << media.path(e);
  }
  // File entries need only a name at this point; the five listed below must also exist as files in
  // the configuration folder.
  for (int i = CFrameMedia::FileCfgOgre; i < CFrameMedia::EntryCount; ++i)
    EXPECT_FALSE(media.get(static_cast<CFrameMedia::Entry>(i)).empty()) << i;
  const CFrameMedia::Entry authored[] = {CFrameMedia::FileCfgConfig, CFrameMedia::FileCfgNetConfig,
                                         CFrameMedia::FileCfgLog, CFrameMedia::FileCfgForbiddenWord,
                                         CFrameMedia::FileCfgForbiddenWord2};
  for (CFrameMedia::Entry e : authored) {
    const std::string path = media.file(CFrameMedia::DirConfig, e);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  }
  _tFrameConfig config;
  EXPECT_TRUE(Frame::loadConfig(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgConfig), config));
  // The last argument switches off host name lookup, so the test does not depend on a network.
  EXPECT_TRUE(Frame::loadNetConfig(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgNetConfig), config, false));
  const CForbiddenWord words(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgForbiddenWord),
                             media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgForbiddenWord2));
  EXPECT_TRUE(words.loaded());
  EXPECT_FALSE(words.words().empty());
  EXPECT_FALSE(words.words2().empty());
}

// ---------------------------------------------------------------------------------------
std::string configXml(const std::string& app, const std::string& av, const std::string& scene) {
  // The scene is passed with its own element around it, so a case can leave the whole element out,
  // while App and Av are present in every file.
  return "<?xml version=\"1.0\" ?>\n<Config>\n<App>" + app + "</App>\n<Av>" + av + "</Av>\n" + scene + "</Config>\n";
}

// Each case loads a fresh configuration, so a value that its file does not set shows the default.
// The checks capture nothing and can therefore be plain function pointers.
TEST(FrameConfig, ReadTable) {
  struct Case {
    const char* what;
    std::string xml;
    void (*check)(const _tFrameConfig&);
  };
  const Case cases[] = {
      {"full screen 2 is false", configXml("<FullScreen Value=\"2\"/><AutoLobby Value=\"1\"/>", "", ""),
       [](const _tFrameConfig& c) {
         // Only the value 1 switches a flag on; other numbers are not taken as true.
         EXPECT_FALSE(c.bFullScreen);
         EXPECT_TRUE(c.bAutoLobby);
       }},
      {"full screen 1 is true", configXml("<FullScreen Value=\"1\"/>", "", ""),
       [](const _tFrameConfig& c) { EXPECT_TRUE(c.bFullScreen); }},
      {"the older password key", configXml("<OldPasswordKey Value=\"k3y\"/>", "", ""),
       [](const _tFrameConfig& c) { EXPECT_EQ(c.strOldPasswordKey, "k3y"); }},
      {"frame limit sets both", configXml("<FrameLimit Frame=\"0\"/>", "", ""),
       [](const _tFrameConfig& c) {
         // The limit in force and the configured one both come from this single attribute, and 0
         // is kept as a value.
         EXPECT_EQ(c.iFrameLimit, 0);
         EXPECT_EQ(c.iConfigFrameLimit, 0);
       }},
      {"scene values in 8 bits",
       configXml("", "",
                 "<Scene><IsShowActor Value=\"257\"/><IsShowGift Value=\"0\"/>"
                 "<ConfigurationChange Value=\"3\"/></Scene>"),
       [](const _tFrameConfig& c) {
         // 257 is 256 + 1, so one byte keeps 1.
         EXPECT_EQ(c.byShowActor, 1);
         EXPECT_EQ(c.byShowGift, 0);
         EXPECT_EQ(c.byConfigurationChange, 3);
         EXPECT_EQ(c.byShowStage, 1);  // missing: default
       }},
      {"av values",
       configXml("",
                 "<Driver Name=\"Alsa\"/><Debug OpenDebug=\"1\" DebugPath=\"dbg\"/>"
                 "<Interpolation Value=\"0\"/><KtvMode Value=\"0\"/>"
                 "<GradeInterval Value=\"abc\"/><OpenSoundEffect Value=\"1\"/>",
                 ""),
       [](const _tFrameConfig& c) {
         EXPECT_EQ(c.strAvDriver, "Alsa");
         EXPECT_TRUE(c.bOpenDebug);
         EXPECT_EQ(c.strDebugPath, "dbg");
         EXPECT_FALSE(c.bInterpolation);
         EXPECT_FALSE(c.bKtvMode);
         // An element that is present but unreadable gives 0, whereas a missing one keeps the
         // default of 1, as the next case shows.
         EXPECT_EQ(c.iGradeInterval, 0);  // not a number
         EXPECT_TRUE(c.bOpenSoundEffect);
       }},
      {"missing elements keep defaults", configXml("", "", ""),
       [](const _tFrameConfig& c) {
         EXPECT_EQ(c.iFrameLimit, 30);
         EXPECT_EQ(c.strAvDriver, "Ulvo");
         EXPECT_TRUE(c.bKtvMode);
         EXPECT_EQ(c.iGradeInterval, 1);
         EXPECT_EQ(c.strOldPasswordKey, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    _tFrameConfig config;
    testlog::Scope log;
    ASSERT_TRUE(Frame::loadConfig(dir.write("config.xml", c.xml), config));
    c.check(config);
    EXPECT_TRUE(log.contains(0, "av_driver = "));
  }
}

// 77 is not the default of 30, so finding it again proves that a failed load neither changes nor
// resets the configuration.
TEST(FrameConfig, MissingFilesKeepDefaultsAndLogAnError) {
  testlog::Scope log;
  _tFrameConfig config;
  config.iFrameLimit = 77;
  EXPECT_FALSE(Frame::loadConfig("/nonexistent/config.xml", config));
  EXPECT_FALSE(Frame::loadNetConfig("/nonexistent/netconfig.xml", config));
  EXPECT_EQ(config.iFrameLimit, 77);
  EXPECT_TRUE(log.contains(1, "CFrameApp::_loadConfig() failed"));
  EXPECT_TRUE(log.contains(1, "CFrameApp::_loadNetConfig() failed"));
  // Writing does not create a missing file; it reports failure.
  EXPECT_FALSE(Frame::writeConfig("/nonexistent/config.xml", config));
}

// Writing returns true only when the file was really saved. A value is written where its element
// already exists and differs, so the return is false both when nothing changed and when the
// changed values have no element.
TEST(FrameConfig, WriteBackOnlyWhatExistsAndChanged) {
  struct Case {
    const char* what;
    std::string xml;
    void (*change)(_tFrameConfig&);
    bool saved;
    const char* expectedText;  // in the file afterwards
    const char* absentText;
  };
  const Case cases[] = {
      {"no scene and nothing changed", configXml("<FrameLimit Frame=\"30\"/>", "<KtvMode Value=\"1\"/>", ""),
       [](_tFrameConfig&) {}, false, "Frame=\"30\"", "Scene"},
      {"no scene, frame limit changed", configXml("<FrameLimit Frame=\"30\"/>", "<KtvMode Value=\"1\"/>", ""),
       [](_tFrameConfig& c) { c.iFrameLimit = 60; }, true, "Frame=\"60\"", "Scene"},
      {"missing elements are not created", configXml("", "", ""),
       [](_tFrameConfig& c) {
         // Both values differ from their defaults, but the file has no element to hold them, so
         // nothing is saved.
         c.bKtvMode = false;
         c.byShowActor = 0;
       },
       false, "<Config>", "KtvMode"},
      {"scene and grade values",
       configXml("", "<GradeInterval Value=\"1\"/>",
                 "<Scene><IsShowStage Value=\"1\"/><ConfigurationChange Value=\"0\"/></Scene>"),
       [](_tFrameConfig& c) {
         c.byShowStage = 0;
         c.byConfigurationChange = 2;
         // The file has no IsShowActor element, and saving its neighbours must not add one.
         c.iGradeInterval = 5;
       },
       true, "<ConfigurationChange Value=\"2\"", "IsShowActor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.write("config.xml", c.xml);
    _tFrameConfig config;
    ASSERT_TRUE(Frame::loadConfig(path, config));
    c.change(config);
    EXPECT_EQ(Frame::writeConfig(path, config), c.saved);
    const std::string after = testsupport::readFile(path);
    // An unsaved file must keep its exact bytes; even a reprint with the same meaning would fail
    // here.
    if (!c.saved) {
      EXPECT_EQ(after, c.xml);
    }
    EXPECT_NE(after.find(c.expectedText), std::string::npos) << after;
    EXPECT_EQ(after.find(c.absentText), std::string::npos) << after;
    _tFrameConfig reread;
    ASSERT_TRUE(Frame::loadConfig(path, reread));
    // Without a FrameLimit element both sides hold the default, so this check works for every
    // case.
    EXPECT_EQ(reread.iFrameLimit, config.iFrameLimit);
  }
}

// One host name resolves and the other cannot, which covers both ways to an address. Two web
// addresses carry made-up keys in their query part for the log check, and port 40000 lies above
// the signed 16-bit range.
const char kNetXml[] =
    "<?xml version=\"1.0\" ?>\n<Config>\n<Net>\n"
    "<Auth hostname=\"localhost\" Ip=\"10.1.2.3\" Port=\"7000\"/>\n"
    "<Lobbylist hostname=\"no-such-host.invalid\" Ip=\"10.9.9.9\" Port=\"40000\"/>\n"
    "</Net>\n<Web>\n"
    "<LoginPay Addr=\"http://pay.example/pay?token=s3cr3t-token\"/>\n"
    "<ModifyPwd Addr=\"http://web.example/pwd?key=s3cr3t-key\"/>\n"
    "<GetUserInfo Addr=\"http://web.example/user\"/>\n"
    "<RoomLogoSave Server=\"http://upload.example\" ObjectName=\"logo\"/>\n"
    "<PreventIndulge Addr=\"http://web.example/pi\"/>\n"
    "</Web>\n</Config>\n";

TEST(FrameConfig, NetworkFileHostNameWinsAndIsWrittenBackAsIp) {
  TempDir dir;
  const std::string path = dir.write("netconfig.xml", kNetXml);
  testlog::Scope log;
  _tFrameConfig config;
  ASSERT_TRUE(Frame::loadNetConfig(path, config));
  EXPECT_EQ(config.strAuthIp, "127.0.0.1");
  EXPECT_EQ(config.usAuthPort, 7000);
  EXPECT_EQ(config.strLobbylistIp, "10.9.9.9");  // unresolvable: the Ip attribute
  EXPECT_EQ(config.usLobbylistPort, 40000);
  EXPECT_EQ(config.strLoginPay, "http://pay.example/pay?token=s3cr3t-token");
  EXPECT_EQ(config.strGetUserInfo, "http://web.example/user");
  EXPECT_EQ(config.strRoomLogoServer, "http://upload.example");
  EXPECT_EQ(config.strRoomLogoObjectName, "logo");
  EXPECT_EQ(config.strPreventIndulge, "http://web.example/pi");
  EXPECT_TRUE(config.strRegister.empty());
  EXPECT_TRUE(log.contains(0, "auth_ip = 127.0.0.1"));
  // 40000 - 65536 = -25536; the port itself is held unsigned and stays 40000.
  EXPECT_TRUE(log.contains(0, "lobbylist_port = -25536"));  // logged as signed 16 bits
  // Neither the query values nor the name "token" may reach the log, although the configuration
  // keeps the full addresses.
  for (const testlog::Line& line : log.lines()) {
    EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("token"), std::string::npos) << line.text;
  }

  EXPECT_TRUE(Frame::writeNetConfig(path, config));
  const std::string after = testsupport::readFile(path);
  EXPECT_NE(after.find("hostname=\"localhost\" Ip=\"127.0.0.1\""), std::string::npos) << after;
  EXPECT_NE(after.find("Ip=\"10.9.9.9\""), std::string::npos);
  // After the first save the file matches the configuration, so a second write has nothing to do
  // and returns false.
  EXPECT_FALSE(Frame::writeNetConfig(path, config));  // nothing differs any more
}

// With lookup switched off, even a host name that would resolve is passed over.
TEST(FrameConfig, WithoutNetworkTheIpAttributeIsUsed) {
  TempDir dir;
  _tFrameConfig config;
  ASSERT_TRUE(Frame::loadNetConfig(dir.write("netconfig.xml", kNetXml), config, false));
  EXPECT_EQ(config.strAuthIp, "10.1.2.3");
}

// ---------------------------------------------------------------------------------------
TEST(CForbiddenWord, FilterTable) {
  // The two lists play different parts: words of the first are reported and masked, words of the
  // second are only reported and stay in the text.
  TempDir dir;
  // CRLF lines, an empty line, a GBK word whose bytes also occur across two characters.
  const std::string first = dir.write("fw1.dat", Frame::toHexPairs("笨蛋\r\n\r\n傻瓜\nbadword\n\xA1\xB0\n\n**\n"));
  const std::string second = dir.write("fw2.dat", Frame::toHexPairs("管理员\nGM\n"));
  const CForbiddenWord words(first, second);
  ASSERT_TRUE(words.loaded());
  // Five words remain once the empty lines and the carriage returns are dropped. An empty word
  // left in the list would match any text.
  EXPECT_EQ(words.words().size(), 5u);

  struct Case {
    std::string text;
    bool has;
    bool has2;
    std::string filtered;
  };
  // The mask has one star per character, not per byte: a two-character word plus "badword" gives 2
  // + 7 = 9 stars, and the two bytes A1 B0 give one. The last case lists the mask itself as a
  // word, so filtering must come to an end although its output matches again.
  const Case cases[] = {
      {"", false, false, ""},
      {"hello", false, false, "hello"},  // the empty line is no word
      {"你是笨蛋", true, false, "你是**"},
      {"笨蛋笨蛋x", true, false, "****x"},
      {"傻瓜badword!", true, false, "*********!"},
      {"啊啊", false, false, "啊啊"},  // B0A1 B0A1: "A1 B0" spans two characters
      {"a\xA1\xB0", true, false, "a*"},
      {"我是管理员", false, true, "我是管理员"},
      {"GM小明", false, true, "GM小明"},
      {"**", true, false, "**"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(words.hasForbiddenWord(c.text), c.has);
    EXPECT_EQ(words.hasForbiddenWord2(c.text), c.has2);
    // The filter works in place, so it gets a copy and the case keeps its text.
    std::string text = c.text;
    words.filter(text);
    EXPECT_EQ(text, c.filtered);
  }
}

// loaded() depends on the first list. Without it nothing is masked or reported by the first check,
// yet the second list is still read and used.
TEST(CForbiddenWord, MissingFirstListFiltersNothing) {
  TempDir dir;
  const CForbiddenWord words(dir.file("missing.dat"), dir.write("fw2.dat", Frame::toHexPairs("GM\n")));
  EXPECT_FALSE(words.loaded());
  std::string text = "笨蛋";
  words.filter(text);
  EXPECT_EQ(text, "笨蛋");
  EXPECT_FALSE(words.hasForbiddenWord(text));
  EXPECT_TRUE(words.hasForbiddenWord2("GM"));
}

}  // namespace

namespace {

// The override is in place for the first call here and cleared right after it. The checks that
// follow show that the lists read then stay with the single instance.
TEST(CForbiddenWord, InstanceReadsTheConfigurationFolderLists) {
  Frame::setProgramFolderOverride(std::string(VELA_DATA_DIR) + "/bin/release");
  CForbiddenWord& words = CForbiddenWord::getInstance();
  Frame::setProgramFolderOverride("");
  EXPECT_EQ(&words, &CForbiddenWord::getInstance());
  ASSERT_TRUE(words.loaded());
  std::string text = "你这个笨蛋";
  words.filter(text);
  EXPECT_EQ(text, "你这个**");
  EXPECT_TRUE(words.hasForbiddenWord2("我是管理员"));
}

}  // namespace

// TinyXML steps over a whole UTF-8 sequence from a lead byte; once the control bytes
// behind one are written as entities the same step eats the closing quote.
TEST(FrameConfig, TextThatWouldNotReadAgainIsNotSaved) {
  TempDir dir;
  // F4 announces a four-byte sequence, so reading steps over F4 13 0B F4 as one and finds the
  // quote after ".1". Written back, 13 and 0B turn into entities, the second F4 leads a sequence
  // of its own, and its four bytes, F4, ".", "1" and the quote, swallow the end of the attribute.
  const std::string damaged =
      "<?xml version=\"1.0\" ?>\n<Config><Net><Auth Ip=\"1\" />"
      "<Lobbylist Ip=\"\xf4\x13\x0b\xf4.1\" /></Net></Config>";
  const std::string path = dir.write("netconfig.xml", damaged);
  testlog::Scope log;
  _tFrameConfig config;
  ASSERT_TRUE(Frame::loadNetConfig(path, config, false));
  // Another attribute changes, so that there is something to save and the damaged one has to be
  // printed again.
  config.strAuthIp = "10.0.0.1";
  // The save is refused and the file on disk stays byte for byte as it was, so it can still be
  // loaded below.
  EXPECT_FALSE(Frame::writeNetConfig(path, config));
  EXPECT_EQ(testsupport::readFile(path), damaged);
  EXPECT_TRUE(log.contains(1, "would not read again"));
  EXPECT_TRUE(Frame::loadNetConfig(path, config, false));
}
