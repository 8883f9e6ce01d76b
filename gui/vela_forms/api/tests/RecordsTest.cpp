// Record defaults, layouts and member-wise copies as the main program sees them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "gui/IGuiLobbyWindows.h"
#include "gui/IGuiShellWindows.h"

namespace {

struct DefaultCase {
  // Used twice: as the failure message and, through caseName, as part of the test's name.
  const char* name;
  // A callable rather than a ready result, so the record is constructed while its test runs and
  // not when the table is initialised.
  std::function<bool()> holds;
};

class RecordDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(RecordDefaults, DefaultConstructorSetsTheContractValue) { EXPECT_TRUE(GetParam().holds()) << GetParam().name; }

// Builds the record over bytes that are not zero, so an unset field shows.
template <typename T, typename Check>
bool overDirtyBytes(Check check) {
  // A raw byte array has no alignment suited to T by itself; without alignas, constructing the
  // record in it would be undefined.
  alignas(T) unsigned char storage[sizeof(T)];
  // An int left unset by the constructor would read as 0xABABABAB and fail a comparison with 0,
  // where fresh stack memory might happen to be zero and hide it.
  std::memset(storage, 0xAB, sizeof storage);
  T* record = new (storage) T();
  const bool ok = check(*record);
  // The storage is a plain array, so nothing destroys the record automatically; without this call
  // its strings and vectors would leak. The check's result is saved first because the record is
  // gone afterwards.
  record->~T();
  return ok;
}

// The position in this table becomes the number in front of each test's name, so a new entry in
// the middle renames the tests after it.
const DefaultCase kDefaults[] = {
    {"song id -1", [] { return Gui::_tUISongInfo().id == -1; }},
    {"player role 1005, sex true",
     [] {
       return overDirtyBytes<Gui::_tGuiPlayerInfo>([](const Gui::_tGuiPlayerInfo& p) {
         return p.role == 1005 && p.sex && p.playerId == 0 && p.age == 0 && p.roomRole == 0 && p.avatar.model.empty() &&
                p.avatar.parts.empty();
       });
     }},
    {"own info all zero",
     [] {
       return overDirtyBytes<Gui::_tGuiMyInfo>(
           [](const Gui::_tGuiMyInfo& p) { return p.role == 0 && !p.sex && p.level == 0 && p.name.empty(); });
     }},
    {"init stage flag true",
     [] {
       return overDirtyBytes<Gui::_tGuiInitStage>([](const Gui::_tGuiInitStage& s) {
         return s.flag && s.progress == 0 && s.level == 0 && s.timeText.empty();
       });
     }},
    {"group expanded",
     [] {
       return overDirtyBytes<Gui::_tGuiGroupInfo>(
           [](const Gui::_tGuiGroupInfo& g) { return g.enabled && g.groupId == 0 && g.roomIds.empty(); });
     }},
    {"chat font 1, \"无\", simhei10, white",
     [] {
       // The four expected values are all non-zero or non-empty, so they cannot appear by chance
       // from cleared memory and an ordinary local is enough.
       Gui::_tChatFont f;
       return f.size == 1 && f.sizeName == "无" && f.font == "simhei10" && f.colour == "FFFFFFFF";
     }},
    {"chat info type 1",
     [] {
       return overDirtyBytes<Gui::_tGuiChatInfo>(
           [](const Gui::_tGuiChatInfo& c) { return c.type == 1 && c.targetId == 0 && c.channel == 0 && !c.flag; });
     }},
    {"message tip empty, 0 s, flags 256",
     [] {
       return overDirtyBytes<Gui::_tGuiMsgTipsStatus>([](const Gui::_tGuiMsgTipsStatus& t) {
         return t.anchor.empty() && t.text.empty() && t.caption.empty() && t.seconds == 0 && t.flags == 256;
       });
     }},
    {"friend values -1",
     [] {
       return overDirtyBytes<Gui::_tGuiFriendInfo>(
           [](const Gui::_tGuiFriendInfo& f) { return f.id == 0 && f.lobby == -1 && f.room == -1 && !f.flag; });
     }},
    {"shop item page 1, no price",
     [] {
       return overDirtyBytes<Gui::_tShopItem>(
           [](const Gui::_tShopItem& s) { return s.page == 1 && s.gold == 0 && s.silver == 0 && !s.flag2; });
     }},
    {"item card picture 2",
     [] {
       return overDirtyBytes<Gui::_tItemInfo>(
           [](const Gui::_tItemInfo& i) { return i.picture == 2 && i.days == 0 && i.gold == 0 && i.value == 0; });
     }},
    {"lyric cursor all 0",
     [] {
       return overDirtyBytes<Gui::_tGuiLyricCursorInfo>([](const Gui::_tGuiLyricCursorInfo& c) {
         return c.x == 0 && c.y == 0 && !c.flag && c.rank == Gui::_tGuiLyricCursorInfo::RANK_NONE;
       });
     }},
    {"create info two empty texts, false, false, 0",
     [] {
       return overDirtyBytes<IGuiCreateGreenRoom::_tCreateInfo>([](const IGuiCreateGreenRoom::_tCreateInfo& c) {
         return c.roomName.empty() && c.password.empty() && !c.switchA && !c.switchB && c.mode == 0;
       });
     }},
    {"menu entry id 0, enabled",
     [] {
       return overDirtyBytes<IGuiMenu::_tMenuInfo>(
           [](const IGuiMenu::_tMenuInfo& m) { return m.id == 0 && m.text.empty() && !m.disabled; });
     }},
    {"user stamp all 0",
     [] {
       return overDirtyBytes<Gui::_tGuiUserStamp>([](const Gui::_tGuiUserStamp& s) {
         return s.stampId == 0 && s.picturePath.empty() && s.value1 == 0 && s.value4 == 0;
       });
     }},
    {"room gift all 0",
     [] {
       return overDirtyBytes<Gui::_tGuiRoomGift>([](const Gui::_tGuiRoomGift& g) {
         // Walks the whole array whatever its length, so a constructor that clears only the first
         // elements still fails.
         for (int v : g.values)
           if (v != 0) return false;
         return g.id == 0;
       });
     }},
};

// A test name from the case's name: letters and digits, the rest as '_'.
std::string caseName(const char* text) {
  std::string name;
  // The cast matters for the UTF-8 bytes of the Chinese text: a negative char passed to isalnum is
  // undefined. In the C locale each such byte becomes '_', so that one character gives three.
  for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Gui, RecordDefaults, ::testing::ValuesIn(kDefaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) {
                           // GoogleTest needs unique names, and different texts can collapse to
                           // the same one once punctuation is replaced. The index prevents that:
                           // the first case becomes "0_song_id__1".
                           return std::to_string(info.index) + "_" + caseName(info.param.name);
                         });

TEST(RecordLayout, LyricCursorRanksAreZeroToThree) {
  using C = Gui::_tGuiLyricCursorInfo;
  // The order of this list is the expectation, since each rank is compared with its own index.
  const C::_eRank ranks[] = {C::RANK_NONE, C::RANK_RED, C::RANK_PRIMARY, C::RANK_GREEN};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int>(ranks[i]), i);
  // Distinct values, one of them negative, show an argument stored in the wrong field or a
  // coordinate that lost its sign.
  const C cursor(7, -3, true, C::RANK_PRIMARY);
  EXPECT_EQ(cursor.x, 7);
  EXPECT_EQ(cursor.y, -3);
  EXPECT_TRUE(cursor.flag);
  EXPECT_EQ(cursor.rank, C::RANK_PRIMARY);
}

TEST(RecordLayout, StageSetBytes) {
  Gui::_tGuiStageSet set;
  set.actor = true;
  set.preset = 3;
  unsigned char bytes[sizeof set];
  // Copying the bytes out is the way to inspect the layout without breaking aliasing rules; it
  // requires the record to stay trivially copyable, so no strings may be added to it.
  std::memcpy(bytes, &set, sizeof set);
  EXPECT_EQ(bytes[0], 0);
  // Only actor and preset were set, so byte 0 must still hold its default. Byte 2 is actor and
  // byte 4 is where preset starts; moving or resizing a field before them shifts these offsets.
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[4], 3);
  Gui::_tGuiStageSet copy;
  copy = set;
  EXPECT_TRUE(copy.actor);
  EXPECT_EQ(copy.preset, 3);
}

TEST(RecordCopies, OwnTheirData) {
  Gui::_tGuiPlayerInfo a;
  a.name = "歌手";
  a.avatar.model = "xiawa";
  // The second value is the itemId, read back as 1001 from the assigned copy below.
  a.avatar.parts.push_back({3, 1001, 0});
  Gui::_tGuiPlayerInfo b(a);
  Gui::_tGuiPlayerInfo c;
  c = a;
  // Changing the source after both copies exist is the actual test: shared storage would show the
  // 64 letters or the emptied list in b and c.
  a.name.assign(64, 'x');
  a.avatar.parts.clear();
  EXPECT_EQ(b.name, "歌手");
  EXPECT_EQ(c.name, "歌手");
  ASSERT_EQ(b.avatar.parts.size(), 1u);
  // Checked access throws if the assigned copy has no parts, instead of reading past the end.
  EXPECT_EQ(c.avatar.parts.at(0).itemId, 1001);

  Gui::_tGuiLyricInfo word;
  word.text = "la";
  word.width = 12.5f;
  Gui::_tGuiLyricInfo other;
  // Assigned over an existing record, then the source text changes to "lo"; the copy must keep
  // "la".
  other = word;
  word.text = "lo";
  EXPECT_EQ(other.text, CEGUI::String("la"));
  EXPECT_FLOAT_EQ(other.width, 12.5f);

  Gui::_tGuiAvatarPartInfo part("hair", 12);
  Gui::_tGuiAvatarPartInfo partCopy(part);
  EXPECT_EQ(partCopy.name, "hair");
  EXPECT_EQ(partCopy.id, 12);
}

}  // namespace
