#pragma once
// The player manager: the own record, the room players' records, the default parts of the
// two avatar models and the window-side copies of the records; it tells the message centre
// when a player's data (message 1) or the own parts (message 6) change.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basekit/Singleton.h"
#include "lumora/stores/StorePeers.h"
#include "net/NetRecords.h"

namespace Gui {
struct _tGuiPlayerInfo;
}
class CStorageDb;

// One player's record.
class CPlayer {
 public:
  explicit CPlayer(const Net::_tNetPlayerInfo& info) : m_info(info) {}
  // Takes the id, name, sex flag, level, role and VIP values; the rest keeps its defaults.
  explicit CPlayer(const Net::_tNetRoomUserItem& item) { assign(item); }
  CPlayer() = default;
  virtual ~CPlayer() = default;

  void assign(const Net::_tNetRoomUserItem& item);
  Net::_tNetPlayerInfo& info() { return m_info; }
  const Net::_tNetPlayerInfo& info() const { return m_info; }

 private:
  Net::_tNetPlayerInfo m_info;
};

class CPlayerMgr : public Co::Singleton<CPlayerMgr>, public IStorePlayers {
 public:
  explicit CPlayerMgr(CStorageDb* store = nullptr);
  virtual ~CPlayerMgr();
  CPlayerMgr(const CPlayerMgr&) = delete;
  CPlayerMgr& operator=(const CPlayerMgr&) = delete;

  void init() {}

  void setSelfInfo(const Net::_tNetPlayerInfo& info) { m_self.info() = info; }
  Net::_tNetPlayerInfo& getSelfInfo() override { return m_self.info(); }
  bool isSelf(int id) const override { return id == m_self.info().idx; }
  void setRoomId(int roomId) { m_roomId = roomId; }
  void clearRoomId() { m_roomId = 0; }
  int roomId() const { return m_roomId; }
  // Room id 0 and no room players.
  void clearPlayers();
  // The room player's record; null when the id is not known.
  Net::_tNetPlayerInfo* findPlayerById(int id);

  // A room-user item: the own record (same id) and the room player take its values. No message.
  void addPlayer(const Net::_tNetRoomUserItem& item);
  // Takes the record over the own record (same id) and the room player's, then sends
  // message 1 with the window-side copy.
  virtual void updatePlayer(const Net::_tNetPlayerInfo& info);
  // Mode 0 appends the parts, 1 replaces the list, 2 takes off the first part of each
  // part's type; then message 6 goes out with the own window record.
  void changeSelfParts(int mode, const std::vector<Net::_tNetAvatarPart>& parts);
  // Puts the model's default item in place of a worn piece of clothing.
  bool takeOffPart(int itemId) override;
  // The window record, field by field up to the role; the effective role is the role for a
  // GM (1006) or inside the role's own room, else 1005.
  void toGuiPlayerInfo(Gui::_tGuiPlayerInfo& out, const Net::_tNetPlayerInfo& info) const;
  bool getSelfAvatarParts(tAvatarPartList& out) override;
  // Appends the own clothing and decoration item ids, then the body id to the decorations.
  bool getSelfPartIds(std::vector<int>& clothing, std::vector<int>& decorations) override;
  // The default item ids of avatar kind 3 ("yadang") or 1 ("xiawa") in part-type order.
  bool getDefaultPartList(int avatarKind, std::vector<int>& ids) const;
  bool appendBodyId(int avatarKind, std::vector<int>& ids) const;
  // The own model's default item of the part type.
  bool getDefaultPartId(int partType, int* itemId) const;

 private:
  // The default table of the model, null for another name.
  const std::map<int, int>* _defaultTable(const std::string& avatarName) const;
  void _sendPlayerMsg(int msgId, const Net::_tNetPlayerInfo& info, bool self) const;

  int m_roomId = 0;
  CPlayer m_self;
  CStorageDb* m_store;
  std::map<int, std::unique_ptr<CPlayer>> m_players;
  std::map<int, int> m_yadangParts;
  std::map<int, int> m_xiawaParts;
};
