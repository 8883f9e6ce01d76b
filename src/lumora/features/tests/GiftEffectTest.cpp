// Gift effects on the recording windows and scene: catalogues loaded into a real shop from
// files the test writes, pictures made by the test under CEGUI's null renderer, frame
// times given to update, and the announcements through the real transaction manager.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/stores/CShop.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/TransactionKit.h"
#include "oskit/Text.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// The bytes include zeros, so the picture's length must be taken as sizeof(kPng) - 1, which drops
// just the literal's closing zero. Building a std::string from the bare pointer would stop at the
// first zero and write a cut-off picture.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00"
    "\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00"
    "\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// kAmy sends and kBob receives in most gifts here, and both are room players from SetUp on. kRoom
// is passed in the receiver's place when a gift goes to a room; no room player has that id.
const int kAmy = 7;
const int kBob = 9;
const int kRoom = 40;

// One catalogue item: the element names and texts (GBK here, UTF-8 in the file).
std::string item(const std::vector<std::pair<std::string, std::string>>& fields) {
  // The texts go in without XML escaping, so a field must hold no markup characters. The elements
  // keep the order of the list, and addLevels relies on the index element being written exactly in
  // this form.
  std::string out = "<item>";
  for (const auto& f : fields) out += "<" + f.first + ">" + Os::gbkToUtf8(f.second) + "</" + f.first + ">";
  return out + "</item>";
}

// The effect ids run on from first while the thresholds stay the same: levels(11) pairs id 11 with
// threshold 1, 12 with 10, 13 with 99, 14 with 520 and 15 with 999. A test can therefore tell both
// the item and the level from the effect id alone.
std::string levels(int first) {
  std::string out;
  const int ends[5] = {1, 10, 99, 520, 999};
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    out += "<id3DLv" + n + ">" + std::to_string(first + i) + "</id3DLv" + n + "><endpoint" + n + ">" +
           std::to_string(ends[i]) + "</endpoint" + n + ">";
  }
  return out;
}

// leftCount equals count, which stands for a gift of which nothing has been shown yet; a test of a
// partly shown gift lowers leftCount afterwards. A receiver other than kBob, kRoom included, gets
// the nick "Cid", so a line that wrongly names the receiver of a room gift would show it.
Net::_tNetGiftInfo gift(uint32_t goods, uint32_t count, uint32_t time = 30, uint32_t receiver = kBob) {
  Net::_tNetGiftInfo g;
  g.giftIdx = goods;
  g.count = count;
  g.leftCount = count;
  g.senderIdx = kAmy;
  g.senderNick = "Amy";
  g.receiverIdx = receiver;
  g.receiverNick = receiver == kBob ? "Bob" : "Cid";
  g.showTime = time;
  return g;
}

Net::_tNetPlayerInfo player(int id, const std::string& nick, uint32_t vip = 0, int beauty = 0) {
  Net::_tNetPlayerInfo p;
  p.idx = id;
  p.nick = nick;
  p.vipLevel = vip;
  p.beautyFlag = beauty;
  return p;
}

// A markup's parts as the chat shows them: runs "text@colour" and images "[set/image]".
std::vector<std::string> parts(const std::string& markup) {
  std::vector<std::string> out;
  TiXmlDocument doc;
  doc.Parse(markup.c_str());
  const TiXmlElement* root = doc.FirstChildElement("msg");
  // Markup that does not parse to a msg root gives one marker entry instead of an empty list, so
  // it cannot pass for a message without parts.
  if (!root) return {"<no markup>"};
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string type = e->Attribute("type") ? e->Attribute("type") : "";
    if (type == "txt") {
      EXPECT_STREQ(e->Attribute("fontid"), "1");
      // A run of white space alone reads as no text, which the chat shows as one space.
      out.push_back(std::string(e->GetText() ? e->GetText() : " ") + "@" + e->Attribute("colour"));
    } else if (type == "img") {
      out.push_back(std::string("[") + e->Attribute("set") + "/" + e->Attribute("image") + "]");
    } else {
      // An element of an unexpected type is kept as an entry of its own, so it breaks the
      // comparison rather than vanishing from it.
      out.push_back("<" + type + ">");
    }
  }
  return out;
}

// Joins a real CGiftEffect, chat, shop and settings to recording doubles that all write into one
// call log. A test queues gifts, drives time with update or playOut, and reads the outcome back
// from the log through rows, marquee and effects. The helpers read the whole log, so a test clears
// it to look at one step alone.
class GiftTest : public ::testing::Test {
 protected:
  // The order matters: the pictures and catalogue files are written first, addLevels then edits
  // the files on disk, and the shop loads them last. Levels added after the load would not be in
  // the catalogue the shop has read.
  void SetUp() override {
    const std::string folder = dir.path() + "/";
    testsupport::NullGui::resources().setResourceGroupDirectory("gifts", folder);
    testsupport::NullGui::resources().setDefaultResourceGroup("gifts");
    for (const char* picture : {"rose.png", "ring.png", "fire.png", "perfume.png", "like.png"})
      dir.write(picture, std::string(kPng, sizeof(kPng) - 1));
    // Two ways for a picture to fail are set up: this file exists but holds no picture, while
    // absent.png, named by item 100004, is never written.
    dir.write("broken.png", "not a picture");
    // The values 4999 and 5000 lie on either side of the price at which the count-up changes from
    // steps of ten to steps of one. Items 100003 and 100004 are there for their unusable pictures.
    const std::string flowers = dir.write("shop_gift.xml", "<shopgift>" +
                                                               item({{"index", "100001"},
                                                                     {"itemname", "玫瑰"},
                                                                     {"picname", "rose.png"},
                                                                     {"unitname", "朵"},
                                                                     {"itemvalue", "4999"},
                                                                     {"type", "1"}}) +
                                                               item({{"index", "100002"},
                                                                     {"itemname", "钻戒"},
                                                                     {"picname", "ring.png"},
                                                                     {"unitname", "枚"},
                                                                     {"itemvalue", "5000"},
                                                                     {"flag", "0"},
                                                                     {"type", "2"}}) +
                                                               item({{"index", "100003"},
                                                                     {"itemname", "枯花"},
                                                                     {"picname", "broken.png"},
                                                                     {"unitname", "朵"},
                                                                     {"itemvalue", "5000"},
                                                                     {"flag", "1"},
                                                                     {"type", "1"}}) +
                                                               item({{"index", "100004"},
                                                                     {"itemname", "无图"},
                                                                     {"picname", "absent.png"},
                                                                     {"unitname", "朵"},
                                                                     {"type", "1"}}) +
                                                               "</shopgift>");
    // 200001 and 200002 are the props that may go to a whole room, and they share one picture;
    // 200005 is an ordinary prop that stands for the contrast in the room tests.
    const std::string props = dir.write("shop_gift_prop.xml", "<shopgiftprop>" +
                                                                  item({{"index", "200001"},
                                                                        {"title", "烟花"},
                                                                        {"picname", "fire.png"},
                                                                        {"unitname", "个"},
                                                                        {"cash", "100"}}) +
                                                                  item({{"index", "200002"},
                                                                        {"title", "礼炮"},
                                                                        {"picname", "fire.png"},
                                                                        {"unitname", "响"},
                                                                        {"cash", "100"}}) +
                                                                  item({{"index", "200005"},
                                                                        {"title", "香水"},
                                                                        {"picname", "perfume.png"},
                                                                        {"unitname", "瓶"},
                                                                        {"cash", "10"}}) +
                                                                  "</shopgiftprop>");
    const std::string stamps =
        dir.write("stamp_items.xml",
                  "<stamps><praise>" + item({{"index", "300001"}, {"name", "赞"}, {"pic", "like.png"}, {"gold", "1"}}) +
                      "</praise></stamps>");
    // Each item gets its own range of effect ids: 11 to 15, 21 to 25, 41 to 45 and 31 to 35. Item
    // 100002 and the stamp get no levels at all.
    addLevels(flowers, "100001", 11);
    addLevels(props, "200001", 21);
    addLevels(props, "200002", 41);
    addLevels(props, "200005", 31);
    shop.loadGifts(flowers);
    shop.loadGiftProps(props);
    shop.loadStampItems(stamps);
    // One item of each catalogue is looked up before the test runs. A fatal failure in SetUp keeps
    // the test body from running, so a catalogue that did not load is reported here and not as a
    // puzzling absence of lines later.
    ASSERT_NE(shop.findGift(100001), nullptr);
    ASSERT_NE(shop.findGiftProp(200005), nullptr);
    ASSERT_NE(shop.findItem(300001), nullptr);
    gameInfo.setRoomPlayer(player(kAmy, "Amy"));
    gameInfo.setRoomPlayer(player(kBob, "Bob"));
  }

  // Puts the five effect ids from `first` and the thresholds 1, 10, 99, 520, 999 into
  // the item of the index.
  void addLevels(const std::string& path, const std::string& index, int first) {
    // The file is read afresh on each call, so several calls for one path add up. The index must
    // already be in the file, since the insert position is computed from the result of find
    // without a check.
    std::string text = testsupport::readFile(path);
    const std::string key = "<index>" + index + "</index>";
    text.insert(text.find(key) + key.size(), levels(first));
    // dir.write takes a name relative to the folder, so the folder and the slash after it are cut
    // off the full path; the file is overwritten under its old name.
    dir.write(path.substr(dir.path().size() + 1), text);
  }

  // The room chat's rows: texts as they stand, links as their visible texts, images as
  // "[set/image]".
  std::vector<std::string> rows(const std::string& view = "IGuiChat") const {
    std::vector<std::string> out;
    // The views differ in their arguments: calls on IGuiChat carry a number in front, so text,
    // link and image arguments start at index 1 there and at 0 on the other views.
    const bool chat = view == "IGuiChat";
    for (const kit::Call& call : log.calls) {
      if (call.iface != view) continue;
      // Only calls whose leading number is 2 count as room chat. The type is compared before
      // arg<int> reads the value, so a call with another kind of first argument is passed over.
      if (chat && (call.args.empty() || call.args[0].type() != typeid(int) || call.arg<int>(0) != 2)) continue;
      const size_t first = chat ? 1 : 0;
      if (call.op == "insertBeginRow") out.emplace_back();
      // Anything inserted before the first row was begun has no row to go to and is dropped;
      // without this, out.back() would be called on an empty vector.
      if (out.empty()) continue;
      if (call.op == "insertText") out.back() += call.arg<std::string>(first);
      if (call.op == "insertLink") out.back() += call.arg<std::string>(first + 4);
      if (call.op == "insertImage")
        out.back() += "[" + call.arg<std::string>(first) + "/" + call.arg<std::string>(first + 1) + "]";
    }
    return out;
  }
  // The marquee lines.
  std::vector<std::string> marquee() const {
    std::vector<std::string> out;
    for (const kit::Call& call : log.of("IGuiSystemMenu", "setMarkupLine")) out.push_back(call.arg<std::string>(0));
    return out;
  }
  // Each call is returned in its text form, such as "showGiftEffect(14, 7)", so a test compares
  // the effect id and the sender's id in one string.
  std::vector<std::string> effects() const {
    std::vector<std::string> out;
    for (const kit::Call& call : log.of("ISceneBase", "showGiftEffect")) out.push_back(call.text());
    return out;
  }

  // Frames of `ms` milliseconds until the queue is empty (at most `limit`); the frame
  // number at which each room-chat row appeared.
  std::vector<int> playOut(int ms = 1, int limit = 5000) {
    std::vector<int> at;
    // Rows already in the log are counted first, so only rows that appear during this run are
    // reported. The log must not be cleared while the loop runs, or seen would be too high.
    size_t seen = rows().size();
    // With frames of 1 ms the frame number is also the time in milliseconds since the start. The
    // limit ends the loop if an entry never leaves the queue, and the test then fails on its
    // checks instead of hanging.
    for (int frame = 1; frame <= limit && fx.queuedCount() > 0; ++frame) {
      fx.update(float(ms) / 1000.0f);
      // A frame that adds several rows puts its number into the result once for each of them, so
      // the result always has as many entries as there are new rows.
      for (size_t n = rows().size(); seen < n; ++seen) at.push_back(frame);
    }
    return at;
  }

  // Members are built in this order and destroyed in reverse. The log comes before the doubles
  // that write to it, and fx comes last because it is given pointers to nearly all the others.
  testsupport::TempDir dir{"lumora_gift"};
  testsupport::NullGui cegui{"lumora_gift_tests_cegui.log"};
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecINet net{&log};
  kit::RecISceneBase scene{&log};
  CGameInfo gameInfo;
  CChat chat{&gui, &net, &gameInfo};
  CChatSet settings;
  CShop shop;
  CGiftEffect fx{&net, &gui, &scene, &gameInfo, &chat, &shop, &settings};
};

// ---------------------------------------------------------------- count-up

// A batch is due as soon as the truncated target drops: with a gift time of 30 ms the
// n-th batch of ten comes after 30n - 3 ms, a batch of one after 30(n - 1) ms.
TEST_F(GiftTest, NinetyNineFlowersCountUpByTensAboutOneBatchPerGiftTime) {
  fx.queueGiftsKind1({gift(100001, 99)}, true);
  const std::vector<int> at = playOut();
  std::vector<std::string> expected;
  // Nine batches of ten bring the total to 90, and the 9 flowers that are left make a batch of
  // their own with the smaller number in its line.
  for (int total = 10; total <= 90; total += 10)
    expected.push_back("Amy(7)赠送给Bob(9)10朵玫瑰[rose.png/full_image],共" + std::to_string(total) + "朵");
  expected.push_back("Amy(7)赠送给Bob(9)9朵玫瑰[rose.png/full_image],共99朵");
  EXPECT_EQ(rows(), expected);
  ASSERT_EQ(at.size(), 10u);
  // The target falls by one flower every 3 ms. Just after 27 ms it is slightly below 90 and
  // truncates to 89, which makes 10 due, so the first row belongs to frame 28 and the others
  // follow 30 ms apart. The tolerance of 1 absorbs float rounding in the summed frame times.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(at[i], 30 * (i + 1) - 2, 1) << i;
  // The last 9 flowers are due when the target drops below 1 and truncates to 0. That is after 98
  // flowers' time, 98 times 3 or 294 ms, so the row comes in frame 295 and not at the full 297 ms.
  EXPECT_NEAR(at[9], 295, 1);  // 99 at 10 per 30 ms
  EXPECT_EQ(fx.queuedCount(), 0u);
  // No singer was set in this test, so the stage stays quiet.
  EXPECT_TRUE(effects().empty());
}

// A long frame plays whole batches of the step; what is due beyond them waits.
TEST_F(GiftTest, LongFramesPlayWholeBatches) {
  fx.queueGiftsKind1({gift(100001, 99)}, true);
  const std::string rose = "Amy(7)赠送给Bob(9)10朵玫瑰[rose.png/full_image],共";
  fx.update(0.045f);  // 15 due
  EXPECT_EQ(rows(), std::vector<std::string>{rose + "10朵"});
  // Clearing here lets rows() show the next frame alone, while the gift's own progress lives on in
  // fx.
  log.clear();
  fx.update(0.045f);  // 30 due in all
  EXPECT_EQ(rows(), (std::vector<std::string>{rose + "20朵", rose + "30朵"}));
  log.clear();
  fx.update(1.0f);  // all due: whole batches first, the last partial one in a frame of its own
  std::vector<std::string> rest;
  // 30 of the 99 flowers have been shown, so 69 are left: six tens run from 40 to 90, and 9 remain
  // for the next update.
  for (int total = 40; total <= 90; total += 10) rest.push_back(rose + std::to_string(total) + "朵");
  EXPECT_EQ(rows(), rest);
  log.clear();
  fx.update(0.001f);
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)9朵玫瑰[rose.png/full_image],共99朵"});
  EXPECT_EQ(fx.queuedCount(), 0u);
}

// The step depends on the item's price, one from 5000 up and ten at 4999, and the gift time is the
// time one step takes. A gift time of 10 or less is replaced by 30.
TEST_F(GiftTest, StepAndGiftTime) {
  const std::string ring = "Amy(7)赠送给Bob(9)1枚钻戒[ring.png/full_image],共";
  const std::string rose = "Amy(7)赠送给Bob(9)10朵玫瑰[rose.png/full_image],共";
  const struct {
    const char* what;
    uint32_t goods;
    uint32_t count;
    uint32_t time;
    std::vector<std::string> rows;
    // The times follow from the truncated target. A ring is due at once, so three of them at 30 ms
    // come in frames 1, 31 and 61. For 20 roses at 11 ms per ten, the first ten are due after nine
    // flowers' time, 9.9 ms, and the rest after nineteen, 20.9 ms, which gives frames 10 and 21.
    std::vector<int> at;  // ms
  } cases[] = {
      {"price 5000 counts one by one", 100002, 3, 30, {ring + "1枚", ring + "2枚", ring + "3枚"}, {1, 31, 61}},
      {"gift time 10 plays as 30", 100002, 2, 10, {ring + "1枚", ring + "2枚"}, {1, 31}},
      {"gift time 0 plays as 30", 100002, 2, 0, {ring + "1枚", ring + "2枚"}, {1, 31}},
      {"gift time 11 stays", 100002, 2, 11, {ring + "1枚", ring + "2枚"}, {1, 12}},
      {"price below 5000 with gift time 11", 100001, 20, 11, {rose + "10朵", rose + "20朵"}, {10, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    fx.queueGiftsKind1({gift(c.goods, c.count, c.time)}, true);
    const std::vector<int> at = playOut();
    EXPECT_EQ(rows(), c.rows);
    // The sizes must agree before the loop below indexes both lists side by side.
    ASSERT_EQ(at.size(), c.at.size());
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.at[i], 1) << i;
  }
}

// ---------------------------------------------------------------- display switches

TEST_F(GiftTest, WithTheGiftDisplayOffAGiftGivesOneSummaryLineAndLeaves) {
  // fx was given a pointer to these settings when it was built, so loading them now reaches it
  // without a new object.
  settings.load(dir.write("user_partial.xml", "<partial><chat><ShowGift value=\"0\"/></chat></partial>"));
  ASSERT_EQ(settings.isShowGift(), 0);
  fx.queueGiftsKind1({gift(100001, 99)}, true);  // the chat settings win for flowers
  const std::vector<int> at = playOut();
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)玫瑰[rose.png/full_image],共99朵"});
  ASSERT_EQ(at.size(), 1u);
  // The summary line does not come at once but when the first batch of ten would have been due,
  // after 27 ms; the whole gift then leaves the queue with it.
  EXPECT_NEAR(at[0], 28, 1);
  EXPECT_EQ(fx.queuedCount(), 0u);

  // A gift prop queued with its switch off.
  log.clear();
  fx.queueGiftsKind2({gift(200005, 20)}, false);
  playOut();
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)香水[perfume.png/full_image],共20瓶"});
  EXPECT_EQ(fx.queuedCount(), 0u);
}

// Stamp items carry no unit name in the catalogue, yet the lines count in 枚. With the display on,
// the line also has 一枚 in front of the stamp's name; with it off, only the total is given.
TEST_F(GiftTest, StampsCountInPieces) {
  fx.queueGiftsKind3({gift(300001, 1)}, true);
  playOut();
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)一枚赞[like.png/full_image],共1枚"});
  log.clear();
  fx.queueGiftsKind3({gift(300001, 1)}, false);
  playOut();
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)赞[like.png/full_image],共1枚"});
}

// Both gifts name the room as receiver, and their lines say neither a receiver's name nor an id,
// unlike the lines of gifts to a player.
TEST_F(GiftTest, TheRoomPropsGoToTheWholeRoom) {
  fx.queueGiftsKind2({gift(200001, 1, 30, kRoom), gift(200002, 1, 30, kRoom)}, true);
  playOut();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Amy(7)赠送出1个烟花[fire.png/full_image],共1个",
                                              "Amy(7)赠送出1响礼炮[fire.png/full_image],共1响"}));
}

// ---------------------------------------------------------------- the queue

TEST_F(GiftTest, QueuedGiftsTakeTurnsOnlyWhenFramesPlayThem) {
  // Each queue function takes only goods of its own kind: the prop 200001 and the id 999 are
  // refused here, and the flower 100001 is refused by the next call. That leaves one entry from
  // each call.
  fx.queueGiftsKind1({gift(100001, 30), gift(200001, 5), gift(999, 5)}, true);  // other kinds are left out
  fx.queueGiftsKind2({gift(200005, 20), gift(100001, 5)}, true);
  EXPECT_EQ(fx.queuedCount(), 2u);
  EXPECT_TRUE(log.calls.empty());  // nothing plays without frames

  std::vector<std::string> played;
  // Each frame's 30 ms goes to a single entry and is worth one batch of ten, after which the turn
  // passes on. 30 roses need three turns and 20 perfumes two, so five frames empty the queue; the
  // bound of 10 only stops a queue that does not drain.
  for (int frame = 0; frame < 10 && fx.queuedCount() > 0; ++frame) {
    log.clear();
    fx.update(0.030f);
    const std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 1u) << frame;
    // The cut is counted in UTF-8 bytes of the same prefix text, so it falls between characters.
    // The assertion above ensures that shown[0] exists.
    played.push_back(shown[0].substr(std::string("Amy(7)赠送给Bob(9)").size()));
  }
  EXPECT_EQ(played,
            (std::vector<std::string>{"10朵玫瑰[rose.png/full_image],共10朵", "10瓶香水[perfume.png/full_image],共10瓶",
                                      "10朵玫瑰[rose.png/full_image],共20朵", "10瓶香水[perfume.png/full_image],共20瓶",
                                      "10朵玫瑰[rose.png/full_image],共30朵"}));
  EXPECT_EQ(fx.queuedCount(), 0u);
}

TEST_F(GiftTest, NewGiftsPlayFromTheFirstEntryAgain) {
  fx.queueGiftsKind1({gift(100001, 30), gift(100002, 5)}, true);
  fx.update(0.030f);  // the roses; the ring is next
  log.clear();
  // Queueing sets the turn back to the first entry. If the turn were kept, the next frame would
  // play the ring and not the second batch of roses.
  fx.queueGiftsKind3({gift(300001, 1)}, true);
  fx.update(0.030f);
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)10朵玫瑰[rose.png/full_image],共20朵"});
}

TEST_F(GiftTest, ClearQueueDropsTheQueueAndTheRoomChatFlag) {
  fx.queueGiftsKind1({gift(100001, 99)}, true);
  fx.setRoomChat(true);
  fx.update(0.030f);
  EXPECT_EQ(rows().size(), 1u);
  fx.clearQueue();
  EXPECT_EQ(fx.queuedCount(), 0u);
  EXPECT_FALSE(fx.roomChat());
  log.clear();
  // Twenty frames of 30 ms make 600 ms, about twice the 297 ms that all 99 flowers would take, so
  // an entry that survived the clearing would have shown itself.
  for (int frame = 0; frame < 20; ++frame) fx.update(0.030f);
  EXPECT_TRUE(log.calls.empty());
}

// ---------------------------------------------------------------- stage effect

TEST_F(GiftTest, EffectLevelsByThresholds) {
  const int ends[5] = {1, 10, 99, 520, 999};
  const std::vector<std::pair<int, int>> cases = {{0, 0},   {1, 1},   {9, 1},   {10, 2},  {98, 2},     {99, 3},
                                                  {519, 3}, {520, 4}, {998, 4}, {999, 5}, {1000000, 5}};
  for (const auto& c : cases) EXPECT_EQ(CGiftEffect::effectLevel(c.first, ends), c.second) << c.first;
  // With unsorted thresholds the order of the search becomes visible: it finds the first threshold
  // reached, then moves on while the next one is reached too. For 7 it passes over 50, stops at 5
  // and never looks past 500, though 10 and 1 follow.
  const int unsorted[5] = {50, 5, 500, 10, 1};
  EXPECT_EQ(CGiftEffect::effectLevel(7, unsorted), 2);    // first reached: 5; next 500 not reached
  EXPECT_EQ(CGiftEffect::effectLevel(600, unsorted), 5);  // from level 1 every next one reached
  EXPECT_EQ(CGiftEffect::effectLevel(3, unsorted), 5);    // only the last threshold reached
}

TEST_F(GiftTest, TheStageEffectPlaysInTheFirstFrameWhileTheReceiverSings) {
  // An effect needs a singer, and the receiver must be that singer unless the goods are one of the
  // two room props. The id is the item's first id plus the level less one: 520 roses reach level 4
  // and give 14, and 99 of prop 200002 reach level 3 and give 43. The second number is the sender,
  // kAmy.
  const struct {
    const char* what;
    int singer;  // 0: nobody sings
    Net::_tNetGiftInfo gift;
    std::vector<std::string> effects;
  } cases[] = {
      {"to the singer, 520 flowers: level 4", kBob, gift(100001, 520), {"showGiftEffect(14, 7)"}},
      {"to the singer, 1 flower: level 1", kBob, gift(100001, 1), {"showGiftEffect(11, 7)"}},
      {"to another player", kAmy, gift(100001, 520), {}},
      {"nobody sings", 0, gift(100001, 520), {}},
      {"a room prop for another receiver", kAmy, gift(200001, 10, 30, kRoom), {"showGiftEffect(22, 7)"}},
      {"the other room prop for another receiver", kAmy, gift(200002, 99, 30, kRoom), {"showGiftEffect(43, 7)"}},
      {"a room prop while nobody sings", 0, gift(200001, 10, 30, kRoom), {}},
      {"another prop for another receiver", kAmy, gift(200005, 10), {}},
      {"another prop for the singer", kBob, gift(200005, 99), {"showGiftEffect(33, 7)"}},
      {"a stamp for the singer", kBob, gift(300001, 1), {}},
      {"a count of 0", kBob, gift(100001, 0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    if (c.singer)
      fx.setSinger(c.singer);
    else
      fx.clearSinger();
    // The goods id picks the queue function, because a gift handed to the wrong one would be left
    // out and the case would pass or fail for the wrong reason.
    const uint32_t goods = c.gift.giftIdx;
    if (goods < 200001)
      fx.queueGiftsKind1({c.gift}, true);
    else if (goods < 300001)
      fx.queueGiftsKind2({c.gift}, true);
    else
      fx.queueGiftsKind3({c.gift}, true);
    fx.update(0.030f);
    EXPECT_EQ(effects(), c.effects);
    // Later frames of the gift start no effect.
    log.clear();
    // Playing the rest to the end also empties the queue, so the next case starts with its own
    // gift in front. The 520 flowers take about 52 frames of 30 ms.
    playOut(30);
    EXPECT_TRUE(effects().empty());
  }
  fx.setSinger(kBob);
  EXPECT_TRUE(fx.isSinging());
  fx.clearSinger();
  EXPECT_FALSE(fx.isSinging());
  // Having no singer is reported as -1, while the table above uses 0 just as its own sign for
  // calling clearSinger.
  EXPECT_EQ(fx.singerId(), -1);
}

TEST_F(GiftTest, APartlyShownGiftStartsNoEffect) {
  fx.setSinger(kBob);
  Net::_tNetGiftInfo partly = gift(100001, 520);
  // 300 left of 520 means that 220 have already been shown, so the next batch of ten brings the
  // total to 230. The level for 520 would give an effect if the gift were new.
  partly.leftCount = 300;
  fx.queueGiftsKind1({partly}, true);
  fx.update(0.030f);
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(rows(), std::vector<std::string>{"Amy(7)赠送给Bob(9)10朵玫瑰[rose.png/full_image],共230朵"});
}

// ---------------------------------------------------------------- missing parts

TEST_F(GiftTest, APictureThatCannotBeLoadedIsLeftOut) {
  fx.queueGiftsKind1({gift(100003, 1), gift(100004, 1)}, true);
  playOut();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Amy(7)赠送给Bob(9)1朵枯花,共1朵", "Amy(7)赠送给Bob(9)1朵无图,共1朵"}));
  // The failed load must leave no imageset behind under the picture's name, or a later lookup
  // would take the picture for a usable one.
  EXPECT_FALSE(Ci::CeguiCompat::isImagesetDefined("broken.png"));
  // The good picture is made once.
  fx.queueGiftsKind1({gift(100001, 10)}, true);
  playOut();
  // The count is taken after the first play has made the rose image, so the second play must find
  // it again rather than make another.
  const size_t images = CEGUI::ImageManager::getSingleton().getImageCount();
  fx.queueGiftsKind1({gift(100001, 10)}, true);
  playOut();
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().getImageCount(), images);
}

TEST_F(GiftTest, AGoodsIdMissingFromTheCatalogueDrainsWithoutEffectOrLine) {
  // With the receiver singing, the missing effect is due to the unknown goods and not to an empty
  // stage.
  fx.setSinger(kBob);
  // An id without a catalogue entry is still queued if it belongs to the kind, and it uses up its
  // turns at ten per gift time before leaving.
  fx.queueGiftsKind1({gift(100009, 30)}, true);
  fx.update(0.030f);
  fx.update(0.030f);
  EXPECT_EQ(fx.queuedCount(), 1u);
  fx.update(0.030f);  // 30 at 10 a gift time
  EXPECT_EQ(fx.queuedCount(), 0u);
  EXPECT_TRUE(log.calls.empty());
}

// ---------------------------------------------------------------- announcements

class GiftAnnounceTest : public GiftTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first, because the announcements need the loaded shop and the room
    // players it provides.
    GiftTest::SetUp();
    CGiftEffect::TransMakers makers;
    makers.showFacebook = [](Net::INet* n, CGiftEffect* effects, const Net::_tNetGiftInfo& g, const std::string& name,
                             const std::string& unit, const std::string& picture,
                             int type) { return new CTransShowFacebook(n, effects, g, name, unit, picture, type); };
    fx.setTransMakers(makers);
  }
  // Stands in for the server's reply by handing the event straight to the manager, so its results
  // can be checked on the next line. The record's nick, such as "n7", differs on purpose-visible
  // grounds from the room player's "Amy": the lines show the latter, so names come from the room
  // players and not from this answer.
  void answerPlayer(int id) {
    Net::_tNetPlayerInfo record = player(id, "n" + std::to_string(id));
    CTransactionEvent event(Tx::kPlayerInfo);
    Tx::writePlayerAnswer(event, &record, 0, id);
    mgr->onEvent(event);
  }
  // Unlike a player's nick, the room name given in this answer is the one that appears in the
  // announcement.
  void answerRoom(int id, const std::string& name) {
    Net::_tNetRoomInfo room;
    room.roomId = id;
    room.name = name;
    CTransactionEvent event(Tx::kRoomInfo);
    Tx::writeRoomAnswer(event, &room, 0, id);
    mgr->onEvent(event);
  }
  // As a member of the derived fixture the manager is destroyed before fx and net, to which the
  // transactions are given pointers.
  std::unique_ptr<CTransactionMgr> mgr = std::make_unique<CTransactionMgr>();
};

TEST_F(GiftAnnounceTest, AGiftToAPlayerInAllThreePlacesAndOnceInTheRoomChat) {
  fx.setRoomChat(true);
  fx.announceGiftKind1(0, kAmy, kBob, 100001, 3);
  // Both players are asked for at once, before either answer has arrived.
  EXPECT_EQ(log.lines({"INet"}), (std::vector<std::string>{"INet.queryPlayerInfo(7)", "INet.queryPlayerInfo(9)"}));
  answerPlayer(kAmy);
  // One answer is not enough: the announcement waits until both the sender and the receiver are
  // known.
  EXPECT_TRUE(marquee().empty());
  answerPlayer(kBob);
  ASSERT_EQ(marquee().size(), 1u);
  EXPECT_EQ(parts(marquee()[0]),
            (std::vector<std::string>{"Amy@ffffffff", " 赠送给 @ffffffff", "Bob@ffffffff", " @ffffffff", "3@ffffffff",
                                      "朵@ffffffff", "玫瑰@ffffffff", "[rose.png/full_image]"}));
  const std::string line = "[系统提示] Amy 赠送给 Bob 3朵玫瑰[rose.png/full_image]";
  EXPECT_EQ(rows("IGuiLobbyChat"), std::vector<std::string>{line});
  EXPECT_EQ(rows(), std::vector<std::string>{line});
  EXPECT_FALSE(fx.roomChat());

  log.clear();
  // The flag was used up by the first announcement, so this one reaches the marquee and the lobby
  // chat but not the room chat.
  fx.announceGiftKind3(0, kAmy, kBob, 300001, 1);
  answerPlayer(kAmy);
  answerPlayer(kBob);
  EXPECT_EQ(rows("IGuiLobbyChat"), std::vector<std::string>{"[系统提示] Amy 赠送给 Bob 1枚赞[like.png/full_image]"});
  EXPECT_EQ(marquee().size(), 1u);
  EXPECT_TRUE(rows().empty());  // only the first announcement after entering a room
}

TEST_F(GiftAnnounceTest, AGiftToARoomShowsOnlyForTheRoomProps) {
  // The leading argument is 0 in the calls for a player and 1 or 2 in these calls for a room; the
  // receiver argument then holds the room id.
  fx.setRoomChat(true);
  fx.announceGiftKind2(1, kAmy, kRoom, 200005, 2);
  answerPlayer(kAmy);
  answerRoom(kRoom, "Hall");
  EXPECT_TRUE(marquee().empty());
  EXPECT_TRUE(rows("IGuiLobbyChat").empty());
  EXPECT_TRUE(rows().empty());
  // An announcement that shows nothing does not use up the flag, so the next one that does show
  // still gets its line in the room chat.
  EXPECT_TRUE(fx.roomChat());

  fx.announceGiftKind2(2, kAmy, kRoom, 200001, 2);
  answerPlayer(kAmy);
  answerRoom(kRoom, "Hall");
  ASSERT_EQ(marquee().size(), 1u);
  EXPECT_EQ(parts(marquee()[0]),
            (std::vector<std::string>{"Amy@ffffffff", " 在 @ffffffff", "Hall@ffffffff", " 房间赠送出 @ffffffff",
                                      "2@ffffffff", "个@ffffffff", "烟花@ffffffff", "[fire.png/full_image]"}));
  const std::string line = "[系统提示] Amy 在 Hall 房间赠送出 2个烟花[fire.png/full_image]";
  EXPECT_EQ(rows("IGuiLobbyChat"), std::vector<std::string>{line});
  EXPECT_EQ(rows(), std::vector<std::string>{line});
  EXPECT_FALSE(fx.roomChat());
}

TEST_F(GiftAnnounceTest, APlayerMissingFromTheRoomPlayersIsLeftOut) {
  gameInfo.removeRoomPlayer(kAmy);
  fx.announceGiftKind1(0, kAmy, kBob, 100001, 3);
  // The answer still arrives and carries a nick, but with Amy gone from the room players her name
  // is left out and the rest of the sentence stays.
  answerPlayer(kAmy);
  answerPlayer(kBob);
  ASSERT_EQ(marquee().size(), 1u);
  EXPECT_EQ(parts(marquee()[0]),
            (std::vector<std::string>{" 赠送给 @ffffffff", "Bob@ffffffff", " @ffffffff", "3@ffffffff", "朵@ffffffff",
                                      "玫瑰@ffffffff", "[rose.png/full_image]"}));
}

TEST_F(GiftAnnounceTest, GoodsMissingFromTheKindsCatalogueAreNotAnnounced) {
  fx.announceGiftKind1(0, kAmy, kBob, 100009, 3);
  fx.announceGiftKind1(0, kAmy, kBob, 200001, 3);  // in another catalogue
  fx.announceGiftKind3(0, kAmy, kBob, 300002, 3);
  // The goods are checked against the catalogue of the called kind before anything is sent, so not
  // even a player query is recorded.
  EXPECT_TRUE(log.calls.empty());
  answerPlayer(kAmy);
  // No transaction was left waiting, so the answer finds nobody to handle it.
  EXPECT_EQ(mgr->handleCount(), 0u);
}

TEST_F(GiftAnnounceTest, APictureThatCannotBeLoadedLeavesTheLine) {
  fx.announceGiftKind1(0, kAmy, kBob, 100003, 1);
  answerPlayer(kAmy);
  answerPlayer(kBob);
  EXPECT_EQ(rows("IGuiLobbyChat"), std::vector<std::string>{"[系统提示] Amy 赠送给 Bob 1朵枯花"});
}

// A shop whose worker has ended: nothing logs from another thread into the recording log.
class QuietShop : public CShop {
 public:
  QuietShop() { stopWorker(); }
};

TEST(GiftAnnounce, WithoutAMakerAnAnnouncementLogsAnError) {
  // The shop is built before the log scope, so its worker has ended before the recording starts,
  // and it outlives fx, which points to it.
  QuietShop shop;
  testlog::Scope logs;
  testsupport::TempDir dir{"lumora_gift_maker"};
  shop.loadGifts(dir.write("g.xml", "<shopgift>" + item({{"index", "100001"}, {"type", "1"}}) + "</shopgift>"));
  kit::CallLog log;
  kit::RecINet net{&log};
  // The windows, scene, game info and chat are null here, which works because the announcement
  // ends at the missing maker. The goods must be in the shop, or the call would end earlier
  // without the error.
  CGiftEffect fx{&net, nullptr, nullptr, nullptr, nullptr, &shop};
  auto mgr = std::make_unique<CTransactionMgr>();
  fx.announceGiftKind1(0, kAmy, kBob, 100001, 1);
  EXPECT_TRUE(logs.contains(1, "CGiftEffect : no transaction to announce gift 100001"));
  EXPECT_TRUE(log.calls.empty());
}

// ---------------------------------------------------------------- badges

TEST_F(GiftTest, PlayerBadgesColoursAndLevelDigits) {
  CEGUI::Texture& texture = cegui.renderer().createTexture("GiftSkin", CEGUI::Sizef(64, 64));
  for (const char* image : {"ImageBeauty", "ImageImperial", "ImageSuper", "ImagePurple", "ImageVIP"})
    testsupport::addImage(std::string("Skin2/") + image, texture, 0, 0, 8, 8);
  for (int digit = 0; digit <= 9; ++digit)
    testsupport::addImage("Skin2/L" + std::to_string(digit), texture, 0, 0, 8, 8);
  // The digits count from 1 within a band: 450 less 400 plus 1 is 51, shown as L5 and L1, and 309
  // less 300 plus 1 is 10. A beauty flag replaces the band's badge and colour but keeps the
  // digits. A level of 5 gives a badge without digits, and 0 gives a bare white name.
  const struct {
    uint32_t vip;
    int beauty;
    std::vector<std::string> parts;
  } cases[] = {
      {0, 1, {"[Skin2/ImageBeauty]", "Tom@ffff6ec7"}},
      {450, 1, {"[Skin2/ImageBeauty]", "[Skin2/L5]", "[Skin2/L1]", "Tom@ffff6ec7"}},
      {450, 0, {"[Skin2/ImageImperial]", "[Skin2/L5]", "[Skin2/L1]", "Tom@ffff00ff"}},
      {400, 0, {"[Skin2/ImageImperial]", "[Skin2/L1]", "Tom@ffff00ff"}},
      {300, 0, {"[Skin2/ImageSuper]", "[Skin2/L1]", "Tom@ffcd7f32"}},
      {308, 0, {"[Skin2/ImageSuper]", "[Skin2/L9]", "Tom@ffcd7f32"}},
      {309, 0, {"[Skin2/ImageSuper]", "[Skin2/L1]", "[Skin2/L0]", "Tom@ffcd7f32"}},
      {200, 0, {"[Skin2/ImagePurple]", "[Skin2/L1]", "Tom@ff800080"}},
      {199, 0, {"[Skin2/ImageVIP]", "[Skin2/L9]", "[Skin2/L9]", "Tom@ffff0000"}},
      {5, 0, {"[Skin2/ImageVIP]", "Tom@ffff0000"}},
      {0, 0, {"Tom@ffffffff"}},
  };
  for (const auto& c : cases) {
    gameInfo.setRoomPlayer(player(12, "Tom", c.vip, c.beauty));
    std::string markup;
    // parts() needs the msg root, so the name must be appended between beginChatMsg and
    // endChatMsg.
    beginChatMsg(markup, 0);
    fx.appendPlayerName(markup, 12);
    endChatMsg(markup);
    EXPECT_EQ(parts(markup), c.parts) << c.vip << " " << c.beauty;
  }
  // A badge image that the skin lacks is left out; without the skin only the name.
  CEGUI::ImageManager::getSingleton().destroy("Skin2/ImageSuper");
  // All three names go into one markup so that the parts show them in order. The first relies on
  // the table's last case having left player 12 without a level, so a new last case would change
  // what is expected.
  std::string markup;
  beginChatMsg(markup, 0);
  fx.appendPlayerName(markup, 12);  // the last case: no badge
  gameInfo.setRoomPlayer(player(12, "Tom", 300));
  fx.appendPlayerName(markup, 12);
  // The images are removed step by step: without the Super badge the digit still shows, and
  // without the whole set only the name is left, still in the colour of its band.
  Ci::CeguiCompat::destroyImageset("Skin2");
  fx.appendPlayerName(markup, 12);
  endChatMsg(markup);
  EXPECT_EQ(parts(markup), (std::vector<std::string>{"Tom@ffffffff", "[Skin2/L1]", "Tom@ffcd7f32", "Tom@ffcd7f32"}));
}

TEST_F(GiftTest, NamesAndTextsAreEscapedInTheMarkup) {
  // The name holds all five characters that XML reserves. Unescaped, it would break the markup or
  // add elements; escaped, the parser gives back the same name as one run of text.
  gameInfo.setRoomPlayer(player(12, "<b>\"T&m'"));
  std::string markup;
  beginChatMsg(markup, 0);
  fx.appendPlayerName(markup, 12);
  endChatMsg(markup);
  EXPECT_EQ(parts(markup), std::vector<std::string>{"<b>\"T&m'@ffffffff"});
}

}  // namespace
