#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "EngineRig.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/GameTime.h"
#include "support/TempDir.h"

using ac::CMngStr;

namespace {

// A client folder holding an "err_msg.ini" of GBK bytes (the literals are GBK).
class TextFolder {
 public:
  explicit TextFolder(const std::string& ini) { m_dir.write("err_msg.ini", ini); }
  const std::string& path() const { return m_dir.path(); }

 private:
  testsupport::TempDir m_dir{"roomlink_texts"};
};

const char* const kIni =
    "[MSG]\r\n"
    "ROOM_LOGIN_EPWD=密码错误\r\n"
    "OPTION_TIMEOUT=@code word\r\n"
    "AUTH_AUTHING=@onamexyz\r\n"
    "AUTH_INIT_GAME_ING=/@oname\r\n"
    "AUTH_CONNECT_ERROR=@power\r\n"
    "ROOM_LOGIN_NONE=x@codey\r\n"
    "AUTH_SEND_ERROR=@club@oidx@bogus\r\n";

// Times out a thing parked on `waitId`, so the engine records that id.
void timeOutOn(int32_t waitId) {
  rig::TestList list;
  ac::CGameTime clock;
  ac::CLinkState::instance().authLinkUp = true;
  ac::CThingsAdd* thing = ac::CThingsAdd::create();
  thing->pushWaitStep(nullptr, false, nullptr, waitId);
  thing->setTimeout(1, true, "get token");
  ac::CThingsAdd::submit(thing);
  clock.onTick();
  rig::pump(list);
  ac::CThingQueue::instance().clearAll();
  ac::CLinkState::instance().reset();
}

}  // namespace

TEST(MngStrTest, ReplyTexts) {
  TextFolder folder(kIni);
  CMngStr& texts = CMngStr::instance();
  ASSERT_TRUE(texts.loadTexts(folder.path().c_str()));
  timeOutOn(7);
  struct Case {
    const char* name;
    const char* thing;
    int32_t code;
    int32_t power;
    const char* text;
  };
  const Case cases[] = {
      {"code without a name", nullptr, 2007, 0, "您的网络异常，请稍候重试。(code:2007)"},
      {"key missing", nullptr, 4, 0, "AUTH_CONNECT_TIMEOUT"},
      {"key set", nullptr, 3007, 0, "密码错误"},
      {"time-out of a named thing", "get token", 9999, 0, "get token(code:7) word"},
      {"time-out without a name", nullptr, 9999, 0, " word"},
      {"oname without a player", nullptr, 1, 0, "未指定的玩家xyz"},
      {"escaped placeholder", nullptr, 2, 0, "/@oname"},
      {"power", nullptr, 3, 4, "主持人"},
      {"power consumed", nullptr, 3, 0, "普通用户"},
      {"code of another code", nullptr, 3001, 0, "xy"},
      {"club, oidx and a plain @", nullptr, 5, 0, "未指定的房间名0@bogus"},
      {"a _MAX code", nullptr, 3050, 0, "您的网络异常，请稍候重试。(code:3050)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.power) texts.power = c.power;
    EXPECT_EQ(texts.getText(c.thing, c.code), c.text);
  }
}

TEST(MngStrTest, MissingKeyGivesTheName) {
  TextFolder folder("[MSG]\r\nAUTH_OK=ok\r\n");
  CMngStr& texts = CMngStr::instance();
  ASSERT_TRUE(texts.loadTexts(folder.path().c_str()));
  EXPECT_EQ(texts.getText(nullptr, 3007), "ROOM_LOGIN_EPWD");
  EXPECT_EQ(texts.getText(nullptr, 13), "ok");
  EXPECT_FALSE(texts.hasText(1005));
}

TEST(MngStrTest, CodeNames) {
  const std::pair<int32_t, const char*> cases[] = {
      {163, "LOGOUT_LOBBY_CONNERR"},
      {174, "CREATEROOM_ERROR"},
      {2046, "LOBBY_MAX"},
      {3050, "ROOM_MAX"},
      {10002, "OPTION_MAX"},
      {1, "AUTH_AUTHING"},
      {159, "LOGOUT_LOBBY_SELF"},
      {3002, "ROOM_LOGIN_SUCCESS"},
      {2008, "LOBBY_ADDFRIEND_INPROCESS"},
      {3034, "ROOM_ERROR_BLACKFULL"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(ac::resultCodeName(c.first), nullptr) << c.first;
    EXPECT_STREQ(ac::resultCodeName(c.first), c.second) << c.first;
  }
  for (int32_t none : {0, 175, 2007, 3033, 9998, 10003, 1006}) EXPECT_EQ(ac::resultCodeName(none), nullptr) << none;
  EXPECT_STREQ(ac::roleName(8), "副室主");
  EXPECT_STREQ(ac::roleName(9), "未指定的权限");
}

// The shipped "err_msg.ini": every named code of the ranges read has a text of its own,
// and every "@" in it starts a placeholder the plug-in fills.
TEST(MngStrTest, ShippedTextsNameEveryCode) {
  CMngStr& texts = CMngStr::instance();
  ASSERT_TRUE(texts.loadTexts(SHIPPED_CONFIG_DIR));
  const std::pair<int32_t, int32_t> ranges[] = {{1, 174}, {1000, 1004}, {2000, 2045}, {3000, 3049}, {9999, 10001}};
  const char* const words[] = {"oname", "bname", "oidx", "bidx", "myclub", "club", "power", "code"};
  int named = 0;
  for (const auto& range : ranges) {
    for (int32_t code = range.first; code <= range.second; ++code) {
      const char* name = ac::resultCodeName(code);
      if (!name) continue;
      ++named;
      SCOPED_TRACE(name);
      ASSERT_TRUE(texts.hasText(code));
      const std::string text = texts.getText(nullptr, code);
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text, name);
      EXPECT_EQ(text.find("(code:"), std::string::npos);
      // Texts are GBK: no byte of a two-byte character is below 0x40, so "@" is always
      // the sign itself; after filling no placeholder word may be left behind.
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        for (const char* word : words) EXPECT_NE(text.compare(at + 1, std::strlen(word), word), 0) << text;
      }
    }
  }
  EXPECT_EQ(named, 276);
  // A time-out and a lost link name the wait they happened on.
  timeOutOn(7);
  EXPECT_NE(texts.getText("get token", 9999).find("(code:7)"), std::string::npos);
  // The _MAX codes and the unnamed ones keep the default.
  for (int32_t code : {1005, 2007, 2046, 3033, 3050, 10002}) EXPECT_FALSE(texts.hasText(code)) << code;
}
