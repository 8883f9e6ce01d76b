#pragma once
// The plug-in's one store of server data. Written on the logic thread (the
// login token also on the network thread, before its result is posted); the
// microphone queue has its own lock for the client's queries.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/INetGameInfo.h"
#include "net/NetRecords.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/frame/Lock.h"
#include "roomlink/frame/Uncopyable.h"
#include "wire/ResponseBase.h"

struct ResultData_Avatar_Updata;

namespace ac {

constexpr int kAvatarItemsStored = 75;
constexpr uint32_t kSystemSenderIdx = 10000;

// A held player: the stored part, then the own-player tail of a working copy.
struct PlayerRecord {
  uint8_t userMark;
  uint8_t locationMark;
  uint8_t partMark;
  UserRecord user;  // its list pointer is cleared in the stored copy
  uint8_t avatarSex;
  uint8_t avatarPartCount;
  uint16_t avatarItems[kAvatarItemsStored];
  int16_t carried;
  uint32_t lobbyId;
  uint32_t roomId;
  uint32_t onlineChange;  // 0 none, 1 came online, 2 went offline
  uint32_t listKind;      // 1 friend, 2 black list, 3 own player, 4 system sender
  uint32_t ownTail[6];    // working copy only
};

// A lobby of the channel list with its online count.
struct LobbyRecord {
  ChannelLobbyRecord channel;
  uint32_t onlineCount;
};

struct RoomRecord {
  uint32_t roomId;
  uint32_t lobbyId;
  char name[50 + 1];
  uint8_t hasPassword;
  int32_t kind;
  uint32_t netType;
  uint32_t listValue;
  uint32_t listByte;
  char salutatory[511 + 1];
  char serverAddress[20 + 1];
  int16_t serverPort;
  char secondAddress[20 + 1];
  char notice[1023 + 1];
  char infoText[127 + 1];
  uint32_t panelByte6;
  uint32_t panelByte3;
  uint32_t panelByte2;
  uint32_t panelByte1;
  int16_t connValue[3];
  char logoPath[255 + 1];
  uint8_t panelByte5;
  uint8_t panelByte4;
  uint32_t connectStamp;
};

#pragma pack(push, 1)
// The 24-byte waiting-queue entry as the protocol client delivers it.
struct _tMicWaitEntry {
  int32_t idx;
  int16_t songIdx;
  int16_t songValue;
  int8_t singerState;
  uint8_t reserved1[3];
  int32_t partnerIdx;
  int16_t partnerSongIdx;
  int16_t partnerSongValue;
  uint8_t pkFlag;
  uint8_t mode;
  uint8_t reserved2[2];
};
#pragma pack(pop)
static_assert(sizeof(_tMicWaitEntry) == 24, "wire layout");

struct AvatarEntry {
  int32_t id;
  int32_t kind;
  int32_t item;
};

class CMngData : public Net::INetGameInfo, private CUncopyable {
 public:
  static CMngData& instance();
  ~CMngData() override;

  // Clears everything of a login and adds the system sender again.
  void reset();
  void clearRoomState();

  void setLoginConfig(const char* address, uint16_t port, const char* userId, const char* password);
  const char* authAddress() const { return m_authAddress; }
  uint16_t authPort() const { return m_authPort; }
  const char* userId() const { return m_userId; }
  const char* password() const { return m_password; }
  void setChannelListServer(const char* address, uint16_t port);
  const char* channelListAddress() const { return m_channelAddress; }
  uint16_t channelListPort() const { return m_channelPort; }

  // Players.
  void setPlayerInfo(const PlayerRecord& record);
  bool getPlayerInfo(PlayerRecord& out, uint32_t idx);
  PlayerRecord& getPlayerRecord(uint32_t idx, PlayerRecord& out);
  bool nextPlayerRecord(PlayerRecord& out);
  void resetPlayerCursor() { m_playerCursor = 0; }
  void resetMicCursor() {
    CAutoLock lock(m_micLock);
    m_micCursor = 0;
  }
  void clearTargetRoom() { m_targetRoom = 0; }
  void storeUserInfo(const UserRecord& user, PlayerRecord& out);
  void updatePlayerState(PlayerRecord& record, uint32_t idx, uint32_t lobbyId, uint32_t roomId);
  int32_t updatePlayerClub(int32_t* oldRole, int32_t newRole, PlayerRecord& record, uint32_t roomId);
  void syncOwnRoomState();
  size_t playerCount() const { return m_players.size(); }

  uint32_t ownIdx() const { return m_ownIdx; }
  void setOwnIdx(uint32_t idx) { m_ownIdx = idx; }
  const uint32_t* ownTail() const { return m_ownTail; }
  void setOwnTail(int index, uint32_t value);
  uint32_t currentLobby() const { return m_currentLobby; }
  void setCurrentLobby(uint32_t lobbyId) { m_currentLobby = lobbyId; }

  // Lobbies and rooms.
  void setLobbyInfo(const LobbyRecord& lobby);
  bool getLobbyInfo(LobbyRecord& out, uint32_t lobbyId) const;
  // The held lobbies in the order of their ids.
  std::vector<LobbyRecord> lobbies() const;
  RoomRecord& setRoomInfo(const RoomRecord& room);
  // The held rooms in the order of their ids.
  std::vector<RoomRecord> rooms() const;
  // A room-information reply over the fields it carries (the owner into listValue).
  static void setRoomInfoBlock(const RoomInfoRecord& block, RoomRecord& room);
  bool getRoomInfo(RoomRecord& out, uint32_t roomId) const;
  RoomRecord& getRoomRecord(RoomRecord& out, uint32_t roomId) const;
  bool removeRoomInfo(uint32_t roomId);
  void setRoomPanel(const RoomPanelRecord& panel, RoomRecord& room);
  // A room-list entry (lobby list or creation reply) as a held room of the current lobby.
  void makeRoomListItem(const RoomEntryRecord& entry, RoomRecord& out) const;
  // A room-address reply: mode 2 the connect values (a temporary room), mode 99
  // also the list data and the name; any other mode only stamps and stores.
  void setRoomAddress(const RoomSimpleRecord& reply, int32_t mode, RoomRecord& room);
  // The room-address refresh counter: raised once per reply, 0 again after 10000.
  uint32_t roomConnectCounter() const { return m_roomConnectCounter; }
  uint32_t bumpRoomConnectCounter() {
    m_roomConnectCounter = m_roomConnectCounter >= 10000 ? 0 : m_roomConnectCounter + 1;
    return m_roomConnectCounter;
  }
  void setTargetRoom(int32_t roomId, const char* password, int32_t size);
  int32_t targetRoom() const { return m_targetRoom; }
  const char* targetPassword() const { return m_targetPassword; }
  void setAvServerAddress(const char* address1, uint16_t port1, const char* address2, uint16_t port2);
  // Both outputs hold 20 bytes; nothing is written for an unknown network type.
  void getRoomServerAddress(char* roomAddress, char* avAddress) const;
  int8_t networkType() const { return m_preferredNet != 0 ? m_preferredNet : m_detectedNet; }
  void setDetectedNetType(int8_t type) { m_detectedNet = type; }
  int8_t detectedNetType() const { return m_detectedNet; }
  void setPreferredNetType(int8_t type) { m_preferredNet = type; }

  // Microphone queue.
  void appendMicEntry(int32_t* previousLast, const _tMicWaitEntry& entry);
  bool findMicEntry(_tMicWaitEntry& out, int32_t idx);
  bool removeMicEntry(int32_t idx);
  // Direction 0 up, 1 top, 2 down, 3 bottom.
  bool moveMicEntry(_tMicWaitEntry& out, int32_t* predecessor, int32_t idx, int direction);
  bool nextMicEntry(_tMicWaitEntry& out);
  std::vector<_tMicWaitEntry> micQueue();

  int getMicQueueCount() override;
  int getMicQueueIndex(int idx) override;
  int getMicQueueValue(int idx) override;
  // The machine information's sound-card flag.
  bool isKxSoundCard() override;

  // Gift counts by (player idx, gift id).
  void setGiftSendCounts(int32_t count, const uint32_t* triples);
  void setGiftRecvCounts(int32_t count, const uint32_t* triples);
  void addGiftSendCount(uint32_t idx, uint32_t giftId, uint32_t count);
  void addGiftRecvCount(uint32_t idx, uint32_t giftId, uint32_t count);
  void formatGiftSendList(std::vector<Net::_tNetGiftStatItem>& out);
  void formatGiftRecvList(std::vector<Net::_tNetGiftStatItem>& out);
  std::vector<uint32_t> giftSendIds() const;
  std::vector<uint32_t> giftRecvIds() const;
  bool giftSendLoaded() const { return m_giftSendLoaded; }
  bool giftRecvLoaded() const { return m_giftRecvLoaded; }

  // The room owner's income: at most 5 rows are kept, and the total.
  void setRoomIncomeRows(const IncomeRecord* rows, int32_t count);
  void setRoomIncomeTotal(int32_t total) { m_incomeTotal = total; }
  void getRoomIncomeList(std::vector<Net::_tNetRoomIncomeItem>& out, int32_t& total) const;

  // Own avatar.
  bool updateOwnAvatar(const char* model, int mode, const AvatarEntry* entries, int32_t count);
  void fillAvatarNames(std::vector<Net::_tNetAvatarPart>& parts, std::string& model, std::string& name) const;
  // The avatar name: up to 16 characters, cut with its terminator.
  void setAvatarName(const char* name);
  const char* avatarName() const { return m_avatarName; }
  // The avatar area as the avatar requests carry it.
  void makeAvatarUpdate(ResultData_Avatar_Updata& out) const;
  // The avatar area's sex, part count and first item ids into a player record.
  void copyOwnAvatar(PlayerRecord& record) const;

  // The last purchase result: parallel goods ids and global ids, and its message.
  void setBuyResult(const uint16_t* goodsIds, const uint32_t* globalIds, int32_t count, const char* message);
  const std::vector<uint16_t>& buyGoodsIds() const { return m_buyGoods; }
  const std::vector<uint32_t>& buyGlobalIds() const { return m_buyGlobals; }
  const char* buyMessage() const { return m_buyMessage; }

  // The newbie-mission step; negative while not known.
  int32_t missionStep() const { return m_missionStep; }
  void setMissionStep(int32_t step) { m_missionStep = step; }

  // Bag.
  void queuePackItem(const PackItem& item) { m_pendingItems.push_back(item); }
  void clearPendingItems() { m_pendingItems.clear(); }
  size_t pendingItemCount() const { return m_pendingItems.size(); }
  void takePendingItems(std::vector<Net::_tNetBagItem>& out);

  // Record builders.
  void makePlayerInfo(Net::_tNetPlayerInfo& out, const PlayerRecord& record) const;
  void makeFriendItem(const PlayerRecord& record, Net::_tNetFriendInfo& out) const;
  void makeBlackItem(const PlayerRecord& record, Net::_tNetBlackItem& out) const;
  void makeRoomUserItem(Net::_tNetRoomUserItem& out, const PlayerRecord& record) const;
  void makeRoomMemberItem(const PlayerRecord& record, Net::_tNetRoomMemberItem& out) const;
  void makeApplyItem(const PlayerRecord& record, Net::_tNetRoomBlackItem& out) const;
  void makeApplyItem(const PlayerRecord& record, Net::_tNetMemberApplyInfo& out) const;
  void makeLobbyInfo(const LobbyRecord& lobby, Net::_tNetLobbyInfo& out) const;
  void makeRoomInfo(Net::_tNetRoomInfo& out, const RoomRecord& room) const;
  static void makeBagItem(Net::_tNetBagItem& out, const PackItem& item);
  static void formatFontText(const char* text, std::string& out);
  static uint32_t roleCodeOf(int32_t serverRoleMinusOne);
  static uint32_t loadLevel(uint32_t onlineCount);
  static std::string expiryText(const char* buyDate, int32_t days);

  // Texts and settings.
  void setBroadcastText(const char* text);
  const char* broadcastText() const { return m_broadcast; }
  // Copies at most 256 bytes and zeroes the rest.
  void setToken(const void* token, uint32_t length);
  const uint8_t* token() const { return m_token; }
  uint32_t tokenLength() const { return m_tokenLength; }
  void setGiftTime(uint32_t ticks) { m_giftTime = ticks; }
  uint32_t giftTime() const { return m_giftTime; }
  void setHardwareChanged(bool on) { m_hardwareChanged = on; }
  bool hardwareChanged() const { return m_hardwareChanged; }
  // The machine summary of this run (1023 characters at most).
  void setMachineText(const char* text);
  // The network report's web address ("HTTP"/"REPORT" of the settings; none by default).
  void setReportAddress(const std::string& address) { m_reportAddress = address; }
  const std::string& reportAddress() const { return m_reportAddress; }
  const char* machineText() const { return m_machineText; }
  // The idxs of the last friend and black-list replies, taken by their fetch.
  std::vector<int32_t>& pendingFriends() { return m_pendingFriends; }
  std::vector<int32_t>& pendingBlacks() { return m_pendingBlacks; }
  // Players whose held records are asked for again in the background.
  void addKnownUsers(const std::vector<uint32_t>& idxs) { m_knownUsers.insert(idxs.begin(), idxs.end()); }
  bool removeKnownUser(uint32_t idx) { return m_knownUsers.erase(idx) != 0; }
  bool isKnownUser(uint32_t idx) const { return m_knownUsers.count(idx) != 0; }
  // The room-group version the lobby announced at its login or in a notice.
  int16_t groupVersion() const { return m_groupVersion; }
  void setGroupVersion(int16_t version) { m_groupVersion = version; }
  // The two values of the online-time reply.
  void setOnlineTime(uint32_t first, uint32_t second) {
    m_onlineTime[0] = first;
    m_onlineTime[1] = second;
  }
  const uint32_t* onlineTime() const { return m_onlineTime; }
  uint8_t lobbyReconnects() const { return m_lobbyReconnects; }
  void setLobbyReconnects(uint8_t n) { m_lobbyReconnects = n; }
  // The own stamp count; -1 while not known (a login resets it).
  int32_t ownStampCount() const { return m_ownStamp; }
  void setOwnStampCount(int32_t count) { m_ownStamp = count; }

 private:
  CMngData();
  void storeSystemSender();

  char m_authAddress[20] = {};
  uint16_t m_authPort = 0;
  char m_userId[21] = {};
  char m_password[33] = {};
  char m_channelAddress[20] = {};
  uint16_t m_channelPort = 0;

  uint32_t m_ownIdx = 0;
  uint32_t m_ownTail[6] = {};
  uint32_t m_currentLobby = 0;
  int32_t m_targetRoom = 0;
  char m_targetPassword[25] = {};
  int32_t m_ownStamp = -1;
  int32_t m_missionStep = -1;
  uint32_t m_onlineTime[2] = {};
  uint8_t m_lobbyReconnects = 0;
  int16_t m_groupVersion = 0;
  std::set<uint32_t> m_knownUsers;
  std::vector<int32_t> m_pendingFriends, m_pendingBlacks;

  std::map<uint32_t, LobbyRecord> m_lobbies;
  std::map<uint32_t, PlayerRecord> m_players;
  std::map<uint32_t, RoomRecord> m_rooms;
  size_t m_playerCursor = 0;

  CMutex m_micLock;
  std::list<_tMicWaitEntry> m_micQueue;
  size_t m_micCursor = 0;
  std::set<uint32_t> m_present;

  std::vector<PackItem> m_pendingItems;

  int8_t m_detectedNet = 0;
  int8_t m_preferredNet = 0;
  char m_avAddress[2][20] = {};
  uint16_t m_avPort[2] = {};

  char m_broadcast[256] = {};
  uint8_t m_token[256] = {};
  uint32_t m_tokenLength = 0;
  uint32_t m_giftTime = 30;
  bool m_hardwareChanged = false;
  char m_machineText[1024] = {};
  std::string m_reportAddress;
  uint32_t m_roomConnectCounter = 0;

  using GiftMap = std::map<std::pair<uint32_t, uint32_t>, uint32_t>;
  GiftMap m_giftSend, m_giftRecv;
  // Read by the client's thread when it asks for the lists.
  std::atomic<bool> m_giftSendLoaded{false}, m_giftRecvLoaded{false};

  struct IncomeRow {
    uint32_t value;
    char text[51 + 1];
  };
  IncomeRow m_incomeRows[5] = {};
  int32_t m_incomeCount = 0;
  int32_t m_incomeTotal = 0;

  std::vector<uint16_t> m_buyGoods;
  std::vector<uint32_t> m_buyGlobals;
  char m_buyMessage[51] = {};

  // Own avatar area.
  char m_avatarName[17] = {};
  uint8_t m_avatarSex = 0;
  uint8_t m_avatarPartCount = 0;
  uint16_t m_avatarItems[76] = {};
  struct Group {
    uint8_t kind, count;
  } m_avatarGroups[13] = {};
  uint8_t m_avatarGroupCount = 0;
  uint32_t m_avatarIds[76] = {};
};

}  // namespace ac
