#pragma once
// The world: the authentication, channel-list, lobby and room servers of the game
// protocol in one process, on one thread of its own, with its state in a Store.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "velaworld/relay/RelayRooms.h"
#include "velaworld/wire/WebForms.h"
#include "velaworld/world/Intake.h"
#include "velaworld/world/OutputQueue.h"
#include "velaworld/world/PasswordChecks.h"
#include "velaworld/world/Store.h"
#include "velaworld/world/WorldLog.h"

namespace velaworld {

struct WorldConfig {
  std::string dataFolder;
  std::string host = "127.0.0.1";
  // 0: a port the system picks.
  uint16_t authPort = 6102;
  uint16_t channelPort = 30000;
  // The web services, over HTTP; each service at the path of its address in the network
  // configuration's web section (by element name; the shipped paths where none is given).
  uint16_t webPort = 18080;
  // The audio/video relay (UDP), handed out with the room state.
  uint16_t relayPort = 0;
  // The log server the log uploader sends its archives to (kept in "logs" of the data
  // folder), and the largest archive it takes.
  uint16_t logPort = 0;
  // The default content the downloads come from ("/content/..." of the web port); empty:
  // none.
  std::string contentFolder;
  size_t maxLogArchive = 256000;
  std::map<std::string, std::string> webPaths;
  size_t maxConnectionsPerAddress = 64;
  // The largest frame a link may send on every port: the 16-bit length field's reach.
  size_t maxFrame = 65535;
  // A lobby or room link that sends nothing (not even its keep-alive, one in 25 s) for
  // idleLimitMs is closed, and one that has not logged in within loginLimitMs; an auth,
  // channel-list, web or log link that has not sent its (next) request within
  // requestLimitMs.
  uint64_t idleLimitMs = 75000;
  uint64_t loginLimitMs = 30000;
  uint64_t requestLimitMs = 30000;
  // The most bytes a link's output may queue (a client that does not read): the link is
  // closed past it.
  size_t maxQueuedOutput = 4 << 20;
  // Requests a link may send: a burst, refilled at this rate per second.
  double requestBurst = 200;
  double requestsPerSecond = 50;
  // (account, password) of the seeded accounts; missing ones are generated.
  std::vector<std::pair<std::string, std::string>> seedAccounts;
  // Milliseconds of a steady clock (the rate limit's).
  std::function<uint64_t()> clockMs;
  bool quiet = false;
  // Passwords hashed with the least work Argon2 allows (tests only).
  bool lightHashes = false;
  // A singer called to the microphone who does not say ready within prepareLimitMs, or who
  // sings longer than turnLimitMs without sending a score, loses the turn.
  uint64_t prepareLimitMs = 30000;
  uint64_t turnLimitMs = 600000;
  // A turn of a song of the content ends this long after the song's length without a
  // score; free singing and songs the content lacks end at turnLimitMs.
  uint64_t scoreGraceMs = 10000;
  // The shop's gift catalogue the gifts are charged by; without it no gift is sold.
  std::string giftCatalog;
  // The shop's goods catalogue purchases are charged by; without it nothing is sold.
  std::string goodsCatalog;
  // The most items a bag holds.
  size_t bagLimit = 100;
  // The goods the last newbie mission gives (from the goods catalogue); 0: the
  // catalogue's first.
  uint32_t missionGift = 0;
  // Accounts asked for their client's log when they log into a lobby: sent the log
  // server's address.
  std::set<std::string> askLogAccounts;
  WorldLog::Observer observer;
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Opens the store and the listeners and starts serving; false (with a log line) when a
  // port cannot be had.
  bool start();
  void stop();
  // Serves on the calling thread until stop() (from another thread or a signal).
  void run();

  uint16_t authPort() const { return m_authPort; }
  uint16_t channelPort() const { return m_channelPort; }
  uint16_t lobbyPort(uint32_t lobby) const;
  uint16_t roomPort() const { return m_roomPort; }
  uint16_t webPort() const { return m_webPort; }
  uint16_t relayPort() const { return m_relayPort; }
  uint16_t logPort() const { return m_logPort; }
  WorldLog& log() { return m_log; }

  // An entry of a room's microphone queue, and the singer on the microphone.
  struct MicEntry {
    int32_t idx = 0;
    uint16_t song = 0;
    uint16_t value = 0;
    uint8_t level = 0;
    // A duet's second singer, who asked to sing with idx, and that one's song; 0: none.
    int32_t partner = 0;
    uint16_t partnerSong = 0;
    uint16_t partnerValue = 0;
  };
  struct Stage {
    std::vector<MicEntry> queue;
    MicEntry singer;  // idx 0: nobody
    bool singing = false;
    // The duet partner of the singer said ready, and sent its score.
    bool partnerReady = false;
    bool partnerScored = false;
    uint64_t deadline = 0;
    // The deadline of the singing is the song's length (else the turn limit).
    bool songTimed = false;
    int32_t host = 0;  // on the host microphone; 0: nobody
    // Host-microphone invitations not answered yet: the invited and who invited.
    std::map<int32_t, int32_t> hostInvites;
  };

 private:
  struct Listener {
    int fd = -1;
    Link link = Link::kAuth;
    uint32_t lobby = 0;
    uint16_t port = 0;
  };
  struct Connection {
    int fd = -1;
    uint64_t serial = 0;  // the link's number, never reused in a run
    Link link = Link::kAuth;
    uint32_t lobby = 0;
    std::string address;
    Bytes in;
    OutputQueue out;
    bool keyed = false;
    ac::CipherKey key;
    int32_t idx = 0;  // the account, once known
    uint32_t room = 0;
    uint32_t lastSequence = 0;
    double allowance = 0;
    uint64_t refilledAt = 0;
    bool rateLogged = false;
    bool closing = false;
    bool watchingOut = false;  // watched for room to write
    uint64_t openedAt = 0, heardAt = 0;
    // Given up on (its output over the cap, or past a time limit): closed at once, sent
    // nothing more.
    bool dropped = false;
    // A password check of the link is under way: what it sent next waits in `in`.
    bool waiting = false;
    // A web request: how far its head was searched for its end, and the bytes of head
    // and body once the head is read (0: not yet).
    size_t headScanned = 0;
    size_t requestSize = 0;
    // The machine figures the client sent last (room links).
    std::string figures;
    // A log archive being uploaded.
    std::string logName, logBytes;
  };
  // false: the fields do not decode.
  using Handler = bool (World::*)(Connection&, const Request&);

  bool listen(Listener& l, uint16_t port);
  void loop();
  // Adds (or changes) what the loop waits for on fd.
  void watch(int fd, uint32_t events, int op);
  void accept(const Listener& l);
  void readFrom(Connection& c);
  // The complete frames (or the web request) received, unless a password check waits.
  void takeReceived(Connection& c);
  void writeTo(Connection& c);
  void closeConnection(Connection& c, const std::string& why);
  // Closes c when its queued output passed the cap.
  void checkQueued(Connection& c);
  // Closes the links past their time limits.
  void closeIdle();
  void take(Connection& c, const Bytes& frame);
  bool allowRequest(Connection& c);
  uint64_t now() const;

  // Replies.
  void sendAuth(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields);
  void sendFixed(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields, const ac::CipherKey& key);
  void send(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields);
  // One frame to several links: built (and compressed) once, sealed for each.
  void sendAll(Connection* const* to, size_t count, uint16_t command, uint32_t sequence, const Bytes& fields);
  void notServed(const Connection& c, const Request& r);
  std::vector<Connection*> lobbyMembers(uint32_t lobby);
  std::vector<Connection*> roomMembers(uint32_t room);
  Connection* lobbySessionOf(int32_t idx);

  // Authentication and channel list.
  bool onIdPassAuth(Connection& c, const Request& r);
  bool onIdxPassAuth(Connection& c, const Request& r);
  bool onNewestToken(Connection& c, const Request& r);
  void answerAuth(Connection& c, uint16_t command, uint32_t sequence, const std::optional<Account>& account,
                  const std::string& password);
  // Checks the account's password off the loop; `then` runs on the loop with the answer
  // while the link is still open. The link takes nothing else meanwhile.
  void checkPassword(Connection& c, int32_t idx, const std::string& password,
                     std::function<void(Connection&, bool)> then);
  // The same for a password kept by other hashes (a room's).
  void checkSecret(Connection& c, const StoredPassword& stored, const std::string& password,
                   std::function<void(Connection&, bool)> then);
  // A new password hashed off the loop; `then` gets the hash (empty: it failed).
  void hashSecret(Connection& c, const std::string& password,
                  std::function<void(Connection&, const std::string&)> then);
  // The checks done: each answered on its link.
  void finishChecks();
  bool onChannelList(Connection& c, const Request& r);
  bool onLobbyOnline(Connection& c, const Request& r);

  // Lobby.
  bool onLoginLobby(Connection& c, const Request& r);
  bool onQuiet(Connection& c, const Request& r);
  bool onMachineReport(Connection& c, const Request& r);
  bool onUserInfo(Connection& c, const Request& r);
  bool onFriendList(Connection& c, const Request& r);
  bool onAddFriend(Connection& c, const Request& r);
  bool onApplyAddFriend(Connection& c, const Request& r);
  bool onDelFriend(Connection& c, const Request& r);
  bool onFriendLocation(Connection& c, const Request& r);
  bool onAddBlack(Connection& c, const Request& r);
  bool onDelBlack(Connection& c, const Request& r);
  // Tells the online friends of idx that it came (command 2) or went (3).
  void tellFriends(int32_t idx, uint32_t lobby, uint16_t command);
  bool onChatToUser(Connection& c, const Request& r);
  bool onChatToLobby(Connection& c, const Request& r);
  // The loudspeaker to every lobby (39) or to one (40).
  bool onSpeaker(Connection& c, const Request& r);
  bool onPartInfo(Connection& c, const Request& r);
  bool onRoomListEx(Connection& c, const Request& r);
  bool onRoomSimple(Connection& c, const Request& r);
  bool onRoomSimpleEx(Connection& c, const Request& r);
  bool onRoomOfList(Connection& c, const Request& r);
  // The room groups of the lobby (91), one group's rooms (92) and the groups' version
  // the login announces.
  bool onGroupInfo(Connection& c, const Request& r);
  bool onRoomListInGroup(Connection& c, const Request& r);
  uint32_t groupVersion(uint32_t lobby);
  // The information of rooms by id, the multi-user room's list form.
  bool onRoomInfo(Connection& c, const Request& r);
  // The shop: purchases, presents and the bag.
  bool onBuy(Connection& c, const Request& r);
  bool onPresent(Connection& c, const Request& r);
  bool onPack(Connection& c, const Request& r);
  bool onDropPack(Connection& c, const Request& r);
  bool onUsePack(Connection& c, const Request& r);
  // The newbie missions: the current one, and one reported done.
  bool onMissionStep(Connection& c, const Request& r);
  bool onFinishMission(Connection& c, const Request& r);
  // The gift of the last mission.
  bool onMissionGift(Connection& c, const Request& r);
  uint32_t missionGiftGoods() const;
  bool onCreateRoom(Connection& c, const Request& r);
  // The room made with its password's hash (empty: none) and answered.
  void createRoom(Connection& c, uint32_t sequence, const std::string& name, const RoomSettings& settings,
                  const std::string& passwordHash);
  bool onOnlineTime(Connection& c, const Request& r);
  bool onGiftInfo(Connection& c, const Request& r);
  bool onSystemBroad(Connection& c, const Request& r);
  bool onUserSeel(Connection& c, const Request& r);

  // Room.
  bool onConfirmToken(Connection& c, const Request& r);
  bool onEnterRoom(Connection& c, const Request& r);
  // Why c may not enter the room (logged), whatever its password; the entry result byte
  // (1: it may).
  uint8_t entryRefusal(const Connection& c, const Room& room);
  // The entry decided and answered; passwordMatched: the password sent opens the room.
  void enter(Connection& c, uint32_t id, uint32_t sequence, bool passwordMatched);
  bool onRoomAllInfo(Connection& c, const Request& r);
  bool onRoomPanel(Connection& c, const Request& r);
  bool onLeaveRoom(Connection& c, const Request& r);
  bool onRoomChat(Connection& c, const Request& r);
  bool onRoomPrivateChat(Connection& c, const Request& r);
  bool onMachineFigures(Connection& c, const Request& r);
  void leaveRoom(Connection& c);
  // A practice room goes when its last member left (told to its lobby).
  void removeIfPractice(uint32_t id);
  // Whether c holds its room (logged when not): the owner's requests.
  bool ownsRoom(const Connection& c, const char* what);
  Connection* roomMember(uint32_t room, int32_t idx);

  // Room settings: the password, the switches and the texts, answered to the owner and
  // told to the room.
  bool onSetRoomPassword(Connection& c, const Request& r);
  void setRoomPassword(Connection& c, uint16_t command, uint32_t sequence, bool set, const std::string& hash);
  bool onRoomSwitch(Connection& c, const Request& r);
  bool onRoomText(Connection& c, const Request& r);

  // Room membership: applications, the audit, the lists, roles and removals.
  bool onApplyMember(Connection& c, const Request& r);
  bool onAuditApply(Connection& c, const Request& r);
  bool onApplyList(Connection& c, const Request& r);
  bool onMemberList(Connection& c, const Request& r);
  bool onSetRole(Connection& c, const Request& r);
  bool onUnchainMember(Connection& c, const Request& r);
  bool onExitMember(Connection& c, const Request& r);
  // The role of idx in the room: owner, a member's role, or 0.
  uint8_t roomRole(const Room& room, int32_t idx);

  // Kicks, chat bans and the room's black list.
  bool onKick(Connection& c, const Request& r);
  bool onChatBan(Connection& c, const Request& r);
  bool onRoomBlack(Connection& c, const Request& r);
  bool onRoomBlackList(Connection& c, const Request& r);

  // The host microphone.
  bool onHostMicOn(Connection& c, const Request& r);
  bool onHostMicOff(Connection& c, const Request& r);
  bool onHostMicInvite(Connection& c, const Request& r);
  bool onHostMicTakeOff(Connection& c, const Request& r);
  bool onHostMicAnswer(Connection& c, const Request& r);

  // Microphone queue and singing turns.
  bool onWaitMic(Connection& c, const Request& r);
  bool onCancelWaitMic(Connection& c, const Request& r);
  // The duet queue: an entry of two singers, asked for by the second.
  bool onWaitMicDuet(Connection& c, const Request& r);
  bool onCancelWaitMicDuet(Connection& c, const Request& r);
  // Whether idx is queued, sings or sings with someone in the room.
  bool onStage(uint32_t room, int32_t idx) const;
  bool onMoveWaitMic(Connection& c, const Request& r);
  bool onMicReady(Connection& c, const Request& r);
  bool onRoomScore(Connection& c, const Request& r);
  bool onGiveOffMic(Connection& c, const Request& r);
  void broadcast(uint32_t room, uint16_t command, const Bytes& fields);
  // Whether c may change the queue entry or the turn of idx: its own, or the room owner's.
  bool mayHandle(const Connection& c, int32_t idx);
  // The queue holding idx's entry (at `at`) in c's room when c may change it; null when
  // there is none, or (logged) when c may not.
  std::vector<MicEntry>* changeableEntry(const Connection& c, int32_t idx, const char* verb, const char* place,
                                         size_t& at);
  // The singer's turn ends with a score (empty: none) sent to the room; the next one is called.
  // A score (1026) to the room, then the reward (1042) its members wait for.
  void broadcastScore(uint32_t room, const Bytes& fields);
  void endTurn(uint32_t room, const Bytes& score, const char* why);
  void callNextSinger(uint32_t room);
  void leaveStage(uint32_t room, int32_t idx);
  void checkStages();
  // How long the singer's turn may sing (its song's length and the grace, else the limit);
  // true in `timed` when the song's length sets it.
  uint64_t singingMs(const MicEntry& singer, bool& timed);

  // Gifts.
  bool onSendFlower(Connection& c, const Request& r);
  bool onFireworks(Connection& c, const Request& r);
  bool onGiftTotals(Connection& c, const Request& r);
  bool onGiftRanking(Connection& c, const Request& r);
  // The income share of a multi-user room, its owner's: the income waiting, the
  // collections made, and a collection.
  bool onRoomIncome(Connection& c, const Request& r);
  bool onRoomCollections(Connection& c, const Request& r);
  bool onCollectIncome(Connection& c, const Request& r);
  // A gift's answer: the fields it echoes, the result and, when it was paid, the balances.
  void answerGift(Connection& c, const Request& r, Bytes fields, uint32_t result, const Account* after);
  // The gift paid; 0 when it was, else why not (logged).
  const char* payGift(Connection& c, int32_t receiver, uint32_t goods, uint32_t count, Account& after,
                      Account* receiverAfter = nullptr);
  bool stagesWaiting() const;
  // The queue and the singer as the room state reply carries them; withHost: the host
  // microphone's holder between them (the multi-user room's long form).
  void putStage(Bytes& fields, uint32_t room, bool withHost);

  const std::map<uint16_t, Handler>& handlers(Link link) const;

  // The log server: each upload packet answered with its state; the archive kept when it
  // is finished.
  void takeLog(Connection& c, const Bytes& frame);

  // Web services: one request a connection, answered and closed.
  void takeHttp(Connection& c);
  void awaitBody(Connection& c);
  void answerHttp(Connection& c, int status, const std::string& body, const char* type = "text/xml; charset=utf-8");
  // The answer body of a service; false when the path is no service's.
  bool serveWeb(const std::string& path, bool post, const worldwire::FormFields& form, std::string& body,
                const char*& type);
  // The path of a web service: the configured one, else the shipped one.
  std::string webPath(const std::string& service) const;
  // The account pages a browser opens (registration, password reset, play time) and the
  // password change of the web services.
  std::string pageRegister(bool post, const worldwire::FormFields& form);
  std::string pageReset(bool post, const worldwire::FormFields& form);
  std::string pagePlayTime();
  // The version checks: the launcher's version list (no package) and an update item's
  // check (the version asked is the current one).
  std::string webVersionList();
  std::string webItemVersion(const worldwire::FormFields& form);
  // The launcher's news page.
  std::string pageNews();
  std::string webModifyPassword(const worldwire::FormFields& form);
  // The room-icon upload (a multipart body): "0" when the icon was kept; the icons kept.
  std::string uploadRoomLogo(const worldwire::FormFields& query, const std::string& body);
  bool roomLogoFile(const std::string& name, std::string& bytes);
  // A download of the default content: 200 with the file, 206 with its part from `from`,
  // 404 when the path is no file inside the content folder.
  void answerDownload(Connection& c, const std::string& path, int64_t from);
  // Answered once the password check is done.
  void webLoginShop(Connection& c, const worldwire::FormFields& form);
  std::string webUserInfo(int32_t owner, const worldwire::FormFields& form);
  std::string webMailList(int32_t owner, const worldwire::FormFields& form, int box);
  std::string webGetMail(int32_t owner, const worldwire::FormFields& form);
  std::string webSendMail(int32_t owner, const worldwire::FormFields& form);
  std::string webDeleteMail(int32_t owner, const worldwire::FormFields& form);
  std::string webMailCount(int32_t owner);

  WorldConfig m_config;
  WorldLog m_log;
  std::unique_ptr<Store> m_store;
  std::vector<Listener> m_listeners;
  std::map<int, std::unique_ptr<Connection>> m_connections;
  struct PendingCheck {
    int fd = -1;
    uint64_t serial = 0;
    std::function<void(Connection&, bool)> then;
    std::function<void(Connection&, const std::string&)> hashed;
  };
  std::unique_ptr<PasswordChecks> m_passwordChecks;
  std::map<uint64_t, PendingCheck> m_pendingChecks;
  uint64_t m_nextCheck = 1;
  uint64_t m_nextSerial = 1;
  uint64_t m_idleCheckedAt = 0;
  std::map<std::string, size_t> m_perAddress;
  std::set<std::string> m_limitLogged;
  std::set<std::pair<int, uint16_t>> m_notServedLogged;
  std::map<uint32_t, Stage> m_stages;
  // The content's song lengths in milliseconds, read at start; songs not found, logged once.
  std::map<uint16_t, uint64_t> m_songLengths;
  std::set<uint16_t> m_songsNotFound;
  std::map<uint32_t, GiftPrice> m_gifts;
  std::map<uint32_t, GoodsPrice> m_goods;
  std::set<std::string> m_webNotServedLogged;
  // Relay joins refused, each logged once.
  std::set<std::pair<int32_t, int32_t>> m_relayRefusals;
  // Friend requests not answered yet: (asked, asking).
  std::set<std::pair<int32_t, int32_t>> m_friendRequests;
  uint16_t m_authPort = 0, m_channelPort = 0, m_roomPort = 0, m_webPort = 0, m_relayPort = 0, m_logPort = 0;
  int m_relayFd = -1;
  // Joins only members of the room on their room link.
  std::unique_ptr<worldrelay::RelayRooms> m_relay;
  int m_wake[2] = {-1, -1};
  int m_epoll = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace velaworld
