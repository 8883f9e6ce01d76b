#pragma once
// Plain records that the windows and the main program exchange. Narrow text is GBK,
// song texts are wide, lyric words are CEGUI strings. Field order and types are part
// of the contract; unstated defaults are 0, false or empty.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <CEGUI/String.h>

#include "gui/GuiContract.h"

namespace Gui {

// ---- Players, lobby, room and stage --------------------------------------------

// A worn part of an avatar, by part id.
struct _tGuiAvatarPart {
  int partId = 0;
  int itemId = 0;
  int value = 0;
};

// The player's 3D figure: base model ("yadang" or "xiawa") and worn parts.
struct _tGuiAvatar {
  std::string model;
  std::vector<_tGuiAvatarPart> parts;
};

struct VELA_FORMS_API _tGuiPlayerInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiPlayerInfo);
  ~_tGuiPlayerInfo();
  int playerId = 0;
  std::string name;
  std::string nickname;
  bool sex = true;
  int16_t age = 0;
  int level = 0;
  int experience = 0;
  std::string region1;
  std::string region2;
  int vipLevel = 0;
  int beautyFlag = 0;
  int vipActive = 0;
  std::string text3;
  _tGuiAvatar avatar;
  int clubId = 0;
  std::string clubName;
  int roomId = 0;
  std::string roomName;
  int role = 1005;
  int roomRole = 0;
};

struct VELA_FORMS_API _tGuiMyInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiMyInfo);
  ~_tGuiMyInfo();
  int playerId = 0;
  std::string name;
  std::string nickname;
  bool sex = false;
  int16_t age = 0;
  int level = 0;
  int experience = 0;
  std::string region1;
  std::string region2;
  int vipLevel = 0;
  int beautyFlag = 0;
  int vipActive = 0;
  std::string text3;
  int clubId = 0;
  std::string clubName;
  int roomId = 0;
  std::string roomName;
  int role = 0;
};

struct VELA_FORMS_API _tGuiLobbyInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiLobbyInfo);
  ~_tGuiLobbyInfo();
  int lobbyId = 0;
  std::string lobbyName;
  int lobbyLoad = 0;
};

struct VELA_FORMS_API _tGuiGroupInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiGroupInfo);
  ~_tGuiGroupInfo();
  int groupId = 0;
  std::string groupName;
  bool enabled = true;
  std::vector<int> roomIds;
};

struct VELA_FORMS_API _tGuiRoomInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomInfo);
  ~_tGuiRoomInfo();
  int roomId = 0;
  std::string roomName;
  std::string roomImage;
  int roomType = 0;
  int playerCount = 0;
  int maleCount = 0;
  int femaleCount = 0;
  int capacity = 0;
  bool entryBlockedA = false;
  bool entryBlockedB = false;
  bool hasPassword = false;
  bool membersOnly = false;
  bool closed = false;
};

struct VELA_FORMS_API _tGuiRoomMicInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomMicInfo);
  ~_tGuiRoomMicInfo();
  int playerId = 0;
  std::string name;
  std::string songName;
  int state = 0;
};

struct VELA_FORMS_API _tGuiRoomUserInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomUserInfo);
  ~_tGuiRoomUserInfo();
  int userId = 0;
  std::string name;
  bool flag = false;
  int level = 0;
  int role = 0;
  int vipLevel = 0;
  int beautyFlag = 0;
  int value = 0;
};

struct VELA_FORMS_API _tGuiRoomMemberMgr {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomMemberMgr);
  ~_tGuiRoomMemberMgr();
  int playerId = 0;
  std::string name;
  int role = 0;
  bool online = false;
  bool sex = false;
};

struct VELA_FORMS_API _tGuiRoomMemberApply {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomMemberApply);
  ~_tGuiRoomMemberApply();
  int playerId = 0;
  std::string name;
  int level = 0;
  bool sex = false;
  std::string applyText;
};

struct VELA_FORMS_API _tGuiRoomBlack {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomBlack);
  ~_tGuiRoomBlack();
  int playerId = 0;
  std::string name;
  int level = 0;
  bool sex = false;
};

struct VELA_FORMS_API _tGuiRoomShareLog {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomShareLog);
  ~_tGuiRoomShareLog();
  int index = 0;
  int value = 0;
  std::string text;
};

struct VELA_FORMS_API _tGuiRoomSet {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomSet);
  ~_tGuiRoomSet();
  std::string name;
  std::string password;
  bool passwordOn = false;
  bool switch1 = false;
  bool switch2 = false;
  bool switch3 = false;
  bool switch4 = false;
  bool switch5 = false;
  bool switch6 = false;
};

struct VELA_FORMS_API _tGuiInitStage {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiInitStage);
  ~_tGuiInitStage();
  std::string timeText;
  float value1 = 0;
  float progress = 0;
  int value2 = 0;
  int value3 = 0;
  std::string singer;
  bool flag = true;
  int level = 0;
  std::string song;
};

struct VELA_FORMS_API _tGuiUpdateStage {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiUpdateStage);
  ~_tGuiUpdateStage();
  std::string timeText;
  float value1 = 0;
  float progress = 0;
  int value2 = 0;
  int value3 = 0;
};

struct VELA_FORMS_API _tStageInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tStageInfo);
  ~_tStageInfo();
  int stageId = 0;
  std::string name;
  std::string image;
  std::string text3;
  std::string text4;
};

struct VELA_FORMS_API _tSingerScore {
  VELA_GUI_SPECIAL_MEMBERS(_tSingerScore);
  ~_tSingerScore();
  std::string text;
  std::string singer;
  int perfect = 0;
  int great = 0;
  int cool = 0;
  int poor = 0;
  int miss = 0;
  int score = 0;  // tenths
  int value1 = 0;
  int value2 = 0;
};

// One word of a lyric line.
struct VELA_FORMS_API _tGuiLyricInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiLyricInfo);
  ~_tGuiLyricInfo();
  CEGUI::String text;
  float width = 0;
  int x = 0;
};

// The singer's cursor of the pitch-wave window.
struct VELA_FORMS_API _tGuiLyricCursorInfo {
  // Picks the score-mode cursor image.
  enum _eRank : int { RANK_NONE = 0, RANK_RED = 1, RANK_PRIMARY = 2, RANK_GREEN = 3 };
  VELA_GUI_SPECIAL_MEMBERS(_tGuiLyricCursorInfo);
  _tGuiLyricCursorInfo(int x, int y, bool flag, _eRank rank);
  ~_tGuiLyricCursorInfo();
  int x = 0;
  int y = 0;
  bool flag = false;
  _eRank rank = RANK_NONE;
};

// One note bar of the pitch-wave window; only the assignment is exported.
struct _tGuiWaveInfo {
  _tGuiWaveInfo() = default;
  _tGuiWaveInfo(const _tGuiWaveInfo&) = default;
  VELA_FORMS_API _tGuiWaveInfo& operator=(const _tGuiWaveInfo&);
  int left = 0;
  int right = 0;
  int centre = 0;
};

// Display settings of the setup window: four flags in bytes 0 to 3, the preset
// (0 to 4) in the next 4-byte word. Only the assignment is exported.
struct _tGuiStageSet {
  _tGuiStageSet() = default;
  _tGuiStageSet(const _tGuiStageSet&) = default;
  VELA_FORMS_API _tGuiStageSet& operator=(const _tGuiStageSet&);
  bool particle = false;
  bool gift = false;
  bool actor = false;
  bool stage = false;
  alignas(4) uint8_t preset = 0;
};
static_assert(offsetof(_tGuiStageSet, particle) == 0 && offsetof(_tGuiStageSet, gift) == 1 &&
                  offsetof(_tGuiStageSet, actor) == 2 && offsetof(_tGuiStageSet, stage) == 3,
              "the display flags fill bytes 0 to 3");
static_assert(offsetof(_tGuiStageSet, preset) == 4 && sizeof(_tGuiStageSet) == 8,
              "the preset stands in the second 4-byte word");

// Volumes of the volume panel and the setup window; only the assignment is exported.
struct _tGuiSoundInfo {
  _tGuiSoundInfo() = default;
  _tGuiSoundInfo(const _tGuiSoundInfo&) = default;
  VELA_FORMS_API _tGuiSoundInfo& operator=(const _tGuiSoundInfo&);
  float musicVolume = 0;
  float micVolume = 0;
  float masterVolume = 0;
  float micMixFactor = 0;  // 0.3 to 0.7
  float reverbMix = 0;
  float reverbTime = 0;
};

struct VELA_FORMS_API _tGuiRankingListGiftItem {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRankingListGiftItem);
  ~_tGuiRankingListGiftItem();
  int giftId = 0;
  int giftCount = 0;
  int playerId = 0;
  std::string giftPicture;
  std::string playerName;
  std::string extraText;
};

struct VELA_FORMS_API _tGuiAvatarPartInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiAvatarPartInfo);
  _tGuiAvatarPartInfo(const std::string& name, int id);
  ~_tGuiAvatarPartInfo();
  std::string name;
  int id = 0;
};

// One song; state 0 not saved, 1 to 999 saving (thousandths), 1000 saved, -1 failed.
struct VELA_FORMS_API _tUISongInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tUISongInfo);
  ~_tUISongInfo();
  int id = -1;
  std::wstring name;
  std::wstring text2;
  int state = 0;
  std::wstring text3;
  std::wstring text4;
  std::wstring text5;
  std::wstring text6;
  int value2 = 0;
  int value3 = 0;
};

// The songs of one list by id, and their ids in insertion order.
struct VELA_FORMS_API _tUISongInfoList {
  VELA_GUI_SPECIAL_MEMBERS(_tUISongInfoList);
  ~_tUISongInfoList();
  typedef std::map<int, _tUISongInfo> SongMap;
  // Keeps a song already listed under the id; the id joins the order in every case.
  void insert(const _tUISongInfo& song);
  // Removes the id's first entry of the order and its song.
  void erase(const int& id);
  void erase(SongMap::iterator it);
  void clear();
  SongMap songs;
  std::vector<int> order;
};

struct VELA_FORMS_API _tUISingerInfoList {
  VELA_GUI_SPECIAL_MEMBERS(_tUISingerInfoList);
  ~_tUISingerInfoList();
  void push_back(const std::wstring& singer);
  std::vector<std::wstring> singers;
};

// ---- Social, shop and shell windows --------------------------------------------

struct VELA_FORMS_API _tChatFont {
  VELA_GUI_SPECIAL_MEMBERS(_tChatFont);
  ~_tChatFont();
  int size = 1;
  std::string sizeName = "无";
  std::string font = "simhei10";
  std::string colour = "FFFFFFFF";
};

// One chat message; type 1 private, 2 club, 3 room, 4 and 5 loudspeaker, 7 system.
struct VELA_FORMS_API _tGuiChatInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiChatInfo);
  ~_tGuiChatInfo();
  int8_t type = 1;
  int senderId = 0;
  int targetId = 0;  // -2 everyone
  std::string sender;
  std::string target;
  std::string markup;
  float value = 0;
  int channel = 0;
  bool flag = false;
};

struct VELA_FORMS_API _tGuiColor {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiColor);
  ~_tGuiColor();
  std::string name;
  std::string cegui;
};

struct VELA_FORMS_API _tGuiFriendInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiFriendInfo);
  ~_tGuiFriendInfo();
  int id = 0;
  std::string name;
  bool flag = false;
  int lobby = -1;  // online from 1 on
  int room = -1;
  std::string lobbyName;
  std::string roomName;
};

struct VELA_FORMS_API _tGuiBlackInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiBlackInfo);
  ~_tGuiBlackInfo();
  int id = 0;
  std::string name;
  bool flag = false;
};

struct VELA_FORMS_API _tEmailMsg {
  VELA_GUI_SPECIAL_MEMBERS(_tEmailMsg);
  ~_tEmailMsg();
  int id = 0;
  int receiverId = 0;
  int senderId = 0;
  std::string subject;
  std::string time;
  std::string receiver;
  std::string sender;
  std::string content;
};

struct VELA_FORMS_API _tEmailList {
  VELA_GUI_SPECIAL_MEMBERS(_tEmailList);
  ~_tEmailList();
  int id = 0;
  std::string subject;
  std::string time;
  std::string correspondent;  // name and "(id)"
  bool unread = false;
};

struct VELA_FORMS_API _tEmailSend {
  VELA_GUI_SPECIAL_MEMBERS(_tEmailSend);
  ~_tEmailSend();
  int receiverId = 0;
  std::string receiverName;  // the composer leaves it empty
  std::string subject;
  std::string content;
};

struct VELA_FORMS_API _tShopItem {
  VELA_GUI_SPECIAL_MEMBERS(_tShopItem);
  ~_tShopItem();
  int id = 0;
  int value1 = 0;
  std::string name;
  std::string image;
  int gold = 0;
  int silver = 0;
  int value2 = 0;
  int value3 = 0;
  int page = 1;
  bool flag1 = false;
  bool flag2 = false;
};

struct VELA_FORMS_API _tPackItem {
  VELA_GUI_SPECIAL_MEMBERS(_tPackItem);
  ~_tPackItem();
  int id = 0;
  int value1 = 0;
  std::string text1;
  std::string text2;
  std::string text3;
  int value2 = 0;
  int value3 = 0;
  int value4 = 0;
  int value5 = 0;
  int value6 = 0;
};

struct VELA_FORMS_API _tItemInfo {
  VELA_GUI_SPECIAL_MEMBERS(_tItemInfo);
  ~_tItemInfo();
  int id = 0;
  std::string name;
  std::string text;
  int gold = 0;
  int silver = 0;
  int days = 0;  // 999999999 for life
  int picture = 2;
  int value = 0;
  std::string text2;
};

// A cart entry looked up by goods id; only the assignment is exported.
struct _tItemBuyInfo {
  _tItemBuyInfo() = default;
  _tItemBuyInfo(const _tItemBuyInfo&) = default;
  VELA_FORMS_API _tItemBuyInfo& operator=(const _tItemBuyInfo&);
  int goodsId = 0;
  int gold = 0;
  int silver = 0;
  int days = 0;
  int count = 0;
};

struct VELA_FORMS_API _tGuiRoomGift {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiRoomGift);
  ~_tGuiRoomGift();
  int id = 0;
  std::string text1;
  std::string text2;
  int values[14] = {};
};

struct VELA_FORMS_API _GiftStatInfo {
  VELA_GUI_SPECIAL_MEMBERS(_GiftStatInfo);
  ~_GiftStatInfo();
  std::string text1;
  int value1 = 0;
  int value2 = 0;
  std::string text2;
  int value3 = 0;
};

struct VELA_FORMS_API _GiftStatItemInfo {
  VELA_GUI_SPECIAL_MEMBERS(_GiftStatItemInfo);
  ~_GiftStatItemInfo();
  std::string text1;
  int key = 0;
  int amount = 0;  // summed per key; the lines stand in falling amount
  std::string text2;
  int value = 0;
  std::string text3;
};

// A stamp of the stamp box: the catalogue entry.
struct VELA_FORMS_API _tStampItem {
  VELA_GUI_SPECIAL_MEMBERS(_tStampItem);
  ~_tStampItem();
  int id = 0;
  std::string name;
  std::string picture;
  int gold = 0;
  int silver = 0;
  int minutes = 0;
  int kind = 0;  // 1 to 5
};

// The stamp shown on a player in the room lists (stamp ids 300001 to 399999).
struct VELA_FORMS_API _tGuiUserStamp {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiUserStamp);
  ~_tGuiUserStamp();
  int stampId = 0;
  std::string stampName;
  std::string picturePath;
  int value1 = 0;
  int value2 = 0;
  int value3 = 0;
  int value4 = 0;
};

// One message tip; flags 256 is a centred tip without buttons.
struct VELA_FORMS_API _tGuiMsgTipsStatus {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiMsgTipsStatus);
  ~_tGuiMsgTipsStatus();
  std::string anchor;
  std::string text;
  std::string caption;
  float seconds = 0;
  int flags = 256;
};

// The audio page of the setup window.
struct VELA_FORMS_API _tGuiAudioSet {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiAudioSet);
  ~_tGuiAudioSet();
  bool soundMixing = false;
  bool onlyMicSound = false;
  bool micMute = false;
  bool enhance = false;
  float allVolume = 0;
  float micVolume = 0;
  float musicalVolume = 0;
  float micMixFactor = 0;
  float micEffectReverbMix = 0;
  float micEffectReverbTime = 0;
  bool enableMicEffect = false;
  bool enableAutoTone = false;
  bool enableSoftwareMix = false;
  std::string inputDevice;
  std::string outputDevice;
};

// The selected camera's index as decimal text.
struct VELA_FORMS_API _tGuiVideoSet {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiVideoSet);
  ~_tGuiVideoSet();
  std::string devicePath;
};

struct VELA_FORMS_API _tGuiFrameStats {
  VELA_GUI_SPECIAL_MEMBERS(_tGuiFrameStats);
  ~_tGuiFrameStats();
  float lastFPS = 0;
  float avgFPS = 0;
  float bestFPS = 0;
  float worstFPS = 0;
  int triangleCount = 0;
  int batchCount = 0;
};

}  // namespace Gui
