// The remembered account of the login window, through the login state's two events: the
// file made on first start, the kinds written and read back, the sealed password, the
// older scrambled form and the files that do not read whole.
#include <tinyxml.h>

#include <cstdio>
#include <functional>

#include "LoginFixture.h"
#include "lumora/states/RememberedAccount.h"
#include "oskit/SecretStore.h"

namespace {

using logintest::LoginFixture;

struct Got {
  std::string account = "untouched";
  std::string password = "untouched";
  int kind = -1;
  int line = 9;
};

// What the window gets from a file that gives nothing: the line stays as it was.
void expectNothing(const Got& got, int line) {
  EXPECT_EQ(got.account, "");
  EXPECT_EQ(got.password, "");
  EXPECT_EQ(got.kind, 0);
  EXPECT_EQ(got.line, line);
}

class RememberedAccountTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    enter<CStateLoginNew>();
  }
  void save(const std::string& account, const std::string& password, int kind, int line) {
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnSaveAccount, account, password, kind, line);
  }
  Got get(int line = 9) {
    Got got;
    got.line = line;
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginGetAccount, got.account, got.password, got.kind, got.line);
    return got;
  }
  // An attribute of the file by element name, null when missing.
  std::string attribute(const char* element, const char* name) const {
    TiXmlDocument doc;
    if (!doc.LoadFile(accountFile().c_str(), TIXML_ENCODING_LEGACY)) return "<no file>";
    const TiXmlElement* user = doc.FirstChildElement("UserInfo");
    user = user ? user->FirstChildElement("User") : nullptr;
    const TiXmlElement* e = user ? user->FirstChildElement(element) : nullptr;
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "<none>";
  }
  void writeFile(const std::string& user) const {
    dir.write("media/Sonara/userdata/config/userconfig.xml",
              "<?xml version=\"1.0\" ?>\n<UserInfo>\n<User>" + user + "</User>\n</UserInfo>\n");
  }
};

TEST_F(RememberedAccountTest, AFirstStartMakesTheFileWithEmptyValues) {
  ASSERT_FALSE(std::filesystem::exists(accountFile()));
  const Got got = get(4);
  EXPECT_EQ(got.account, "");
  EXPECT_EQ(got.password, "");
  EXPECT_EQ(got.kind, 0);
  EXPECT_EQ(got.line, 0);
  EXPECT_EQ(attribute("UserName", "Usr"), "");
  EXPECT_EQ(attribute("PassWord", "Pwd"), "");
  EXPECT_EQ(attribute("Status", "Flag"), "0");
  EXPECT_EQ(attribute("NetSelect", "Net"), "0");
  // Version 1.0, no encoding, no standalone.
  EXPECT_EQ(testsupport::readFile(accountFile()).rfind("<?xml version=\"1.0\" ?>", 0), 0u);
}

TEST_F(RememberedAccountTest, EveryKindReadsBackAndOnlyKindsTwoAndThreeKeepThePasswordSealed) {
  // "琪" ends in bytes a UTF-8 reading would take for the start of a longer sequence.
  const std::string account = "用户琪";
  for (int kind = 0; kind <= 3; ++kind) {
    SCOPED_TRACE(kind);
    save(" " + account + "\t", "s3cret pw", kind, 3);
    const std::string file = testsupport::readFile(accountFile());
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_EQ(attribute("UserName", "Usr"), account);
    EXPECT_EQ(attribute("Status", "Flag"), std::to_string(kind));
    const bool remembered = kind >= 2;
    EXPECT_EQ(attribute("PassWord", "Pwd").empty(), !remembered);
    const Got got = get();
    EXPECT_EQ(got.account, account);
    EXPECT_EQ(got.password, remembered ? "s3cret pw" : "");
    EXPECT_EQ(got.kind, kind);
    EXPECT_EQ(got.line, 3);
  }
  // The key is the user's, beside nothing of the account file.
  EXPECT_TRUE(std::filesystem::exists(dir.file("xdg/lumora/secret.key")));
}

TEST_F(RememberedAccountTest, APasswordThatDoesNotOpenClearsTheAccountAndTheKind) {
  const std::string oddOlder = "a1b2c";
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"sealed under another key file",
       [&] {
         save("frank", "pw", 3, 5);
         configHome.set(dir.file("other-xdg").c_str());
       }},
      {"an older value of odd length",
       [&] {
         writeFile("<UserName Usr=\"gina\"/><PassWord Pwd=\"a1b2c\"/><Status Flag=\"3\"/><NetSelect Net=\"5\"/>");
       }},
      {"an older value without its key",
       [&] {
         writeFile("<UserName Usr=\"gina\"/><PassWord Pwd=\"4142\"/><Status Flag=\"3\"/><NetSelect Net=\"5\"/>");
       }},
      {"a sealed empty password",
       [&] {
         configHome.set(dir.file("xdg").c_str());
         save("hugo", "", 2, 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    expectNothing(get(9), 9);
  }
}

TEST_F(RememberedAccountTest, AFileThatDoesNotReadWholeGivesNothing) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no Status", "<UserName Usr=\"ivan\"/><PassWord Pwd=\"\"/><NetSelect Net=\"2\"/>"},
      {"no user elements", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    writeFile(c.second);
    expectNothing(get(9), 9);
  }
  dir.write("media/Sonara/userdata/config/userconfig.xml", "<UserInfo><User><UserName Usr=\"x\"");
  expectNothing(get(9), 9);
  // Elements are taken by their places, whatever their names.
  writeFile("<A Usr=\"jane\"/><B Pwd=\"\"/><C Flag=\"1\"/><D Net=\"6\"/>");
  const Got byPlace = get(9);
  EXPECT_EQ(byPlace.account, "jane");
  EXPECT_EQ(byPlace.password, "");
  EXPECT_EQ(byPlace.kind, 1);
  EXPECT_EQ(byPlace.line, 6);
}

TEST_F(RememberedAccountTest, AnOlderValueReadsWithTheKeyOfTheSetting) {
  const std::string key = "0123456789abcdefghijklmnopqrstuvwxyzA";  // 37 characters
  ASSERT_EQ(key.size(), 37u);
  frame->config().strOldPasswordKey = key;
  // "pw" XORed with "01": 'p'^'0' = 0x40, 'w'^'1' = 0x46.
  writeFile("<UserName Usr=\"kim\"/><PassWord Pwd=\"4046\"/><Status Flag=\"2\"/><NetSelect Net=\"1\"/>");
  const Got got = get();
  EXPECT_EQ(got.account, "kim");
  EXPECT_EQ(got.password, "pw");
  EXPECT_EQ(got.kind, 2);
  EXPECT_EQ(got.line, 1);
  // Saving again writes the sealed form, never the older one.
  save("kim", "pw", 2, 1);
  EXPECT_NE(attribute("PassWord", "Pwd"), "4046");
  std::string plain;
  EXPECT_TRUE(Os::openSecret(RememberedAccount::kKeyFolder, attribute("PassWord", "Pwd"), plain));
  EXPECT_EQ(plain, "pw");
}

TEST(RememberedAccountOlderForm, PairsAreCombinedAsTheOldReaderDid) {
  const std::string key = "0123456789abcdefghijklmnopqrstuvwxyzA";
  struct Case {
    std::string stored;
    std::string key;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"4046", key, "pw"},
      {"40464", key, ""},                                       // odd length
      {"", key, ""},                                            // empty
      {"4046", key.substr(1), ""},                              // a key that is not 37 characters
      {"4046", "", ""},                                         // no key
      {"41", std::string(37, '\x01'), "@"},                     // 0x41 ^ 0x01
      {"xA", std::string(37, '\x01'), std::string(1, '\xfb')},  // invalid high digit: 0xF0 | 0xA
      {"Ax", std::string(37, '\x01'), std::string(1, '\xfe')},  // invalid low digit: 0xFF
      {"414243", std::string(37, '\x01'), "@CB"},
      {"410142", std::string(37, '\x01'), "@"},  // ends at the first zero byte
  };
  for (const Case& c : cases) EXPECT_EQ(RememberedAccount::readOlderForm(c.stored, c.key), c.plain) << c.stored;
  // The 37th byte takes the key's first character again.
  std::string stored, expected;
  for (int i = 0; i < 40; ++i) {
    const char k = key[static_cast<size_t>(i) % 37];
    const char plainChar = static_cast<char>('a' + i % 26);
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(plainChar ^ k));
    stored += pair;
    expected += plainChar;
  }
  EXPECT_EQ(RememberedAccount::readOlderForm(stored, key), expected);
  // At most 255 characters are read: a longer value reads as empty.
  EXPECT_EQ(RememberedAccount::readOlderForm(std::string(256, '4'), key), "");
  EXPECT_EQ(RememberedAccount::readOlderForm(std::string(254, '0'), std::string(37, '\x01')), std::string(127, '\x01'));
}

TEST(RememberedAccountTrim, OnlyAsciiBlanksAreTrimmed) {
  EXPECT_EQ(RememberedAccount::trim(" \t\n\v\f\ra b\r\n"), "a b");
  EXPECT_EQ(RememberedAccount::trim("\xa0\xb0\xa0\x85"), "\xa0\xb0\xa0\x85");
  EXPECT_EQ(RememberedAccount::trim("   "), "");
  EXPECT_EQ(RememberedAccount::trim(""), "");
}

}  // namespace
