/*
 * Keeps the known players by id, with a separate record for the local player, and works out that
 * player's outfit. The local player can be in both places, so adding or updating writes both
 * copies. Changes to a full record or to the outfit are converted to the GUI's form and sent
 * through the message centre. Outfit questions combine the worn parts, the item store and two
 * tables of default pieces, one for each avatar model.
 */
#include "lumora/features/CPlayerMgr.h"

#include "base/CDataPack.h"
#include "gui/GuiRecords.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CStorageDb.h"

namespace {
const char* const kYadang = "yadang";
const char* const kXiawa = "xiawa";
const int kMaxClothingKind = 100;  // kinds above are decorations
}  // namespace

// Copies just what a room list entry carries. Other fields, such as the avatar parts, keep their
// earlier values.
void CPlayer::assign(const Net::_tNetRoomUserItem& item) {
  m_info.idx = item.idx;
  m_info.nick = item.nick;
  m_info.male = item.male;
  m_info.level = item.level;
  m_info.roleCode = uint32_t(item.roleCode);
  m_info.vipLevel = item.vipLevel;
  m_info.isVip = item.isVip;
}

// Both tables map a part type to the item id of the model's default piece; type 1 is item 5 for
// yadang and item 11 for xiawa.
CPlayerMgr::CPlayerMgr(CStorageDb* store)
    : m_store(store), m_yadangParts{{1, 5}, {2, 2}, {3, 1}, {4, 3}, {5, 6}, {6, 4}}, m_xiawaParts{{1, 11}, {2, 8},
                                                                                                  {3, 7},  {4, 9},
                                                                                                  {5, 12}, {6, 10}} {}

CPlayerMgr::~CPlayerMgr() = default;

// Destroys the player records, so pointers from findPlayerById end here. The local player's own
// record stays.
void CPlayerMgr::clearPlayers() {
  m_roomId = 0;
  m_players.clear();
}

// The manager owns the record behind the pointer. Updates write into it in place, so the pointer
// stays good until the player is removed.
Net::_tNetPlayerInfo* CPlayerMgr::findPlayerById(int id) {
  auto found = m_players.find(id);
  return found == m_players.end() ? nullptr : &found->second->info();
}

// Sends no message, unlike updatePlayer. A known player is changed in place and keeps the details
// that the item lacks.
void CPlayerMgr::addPlayer(const Net::_tNetRoomUserItem& item) {
  if (isSelf(item.idx)) m_self.assign(item);
  auto found = m_players.find(item.idx);
  if (found != m_players.end())
    found->second->assign(item);
  else
    m_players[item.idx] = std::make_unique<CPlayer>(item);
}

void CPlayerMgr::updatePlayer(const Net::_tNetPlayerInfo& info) {
  const bool self = isSelf(info.idx);
  if (self) m_self.info() = info;
  auto found = m_players.find(info.idx);
  if (found != m_players.end())
    found->second->info() = info;
  else
    m_players[info.idx] = std::make_unique<CPlayer>(info);
  // Sent after both copies are stored, so a receiver that looks the player up finds the new data.
  _sendPlayerMsg(MSG_PLAYER_INFO_CHANGED, info, self);
}

void CPlayerMgr::changeSelfParts(int mode, const std::vector<Net::_tNetAvatarPart>& parts) {
  // The change is made on a copy, so `parts` may even be the local player's own list without being
  // altered while it is read.
  Net::_tNetPlayerInfo copy = m_self.info();
  std::vector<Net::_tNetAvatarPart>& list = copy.avatarParts;
  switch (mode) {
    case 0: list.insert(list.end(), parts.begin(), parts.end()); break;
    case 1: list = parts; break;
    case 2:
      // Each given part removes one match: ids 3, 3, 5 with a single 3 to remove leave 3, 5. The
      // inner loop has to stop after the erase, which invalidates its iterator.
      for (const Net::_tNetAvatarPart& part : parts)
        for (auto it = list.begin(); it != list.end(); ++it)
          if (it->id == part.id) {
            list.erase(it);
            break;
          }
      break;
    default: break;
  }
  // An unknown mode leaves the parts as they were, but the message is still sent.
  m_self.info() = copy;
  _sendPlayerMsg(MSG_SELF_LOOK_CHANGED, m_self.info(), true);
}

// Replaces a worn piece of clothing with the model's default for the same part type; for yadang, a
// piece of type 2 becomes item 2. The outfit changes only after all lookups succeed, so a false
// result leaves it untouched.
bool CPlayerMgr::takeOffPart(int itemId) {
  std::vector<Net::_tNetAvatarPart> parts = m_self.info().avatarParts;
  auto worn = parts.begin();
  for (; worn != parts.end(); ++worn)
    if (worn->kind <= kMaxClothingKind && worn->itemId == itemId) break;
  if (worn == parts.end()) return false;
  _tDbItem row;
  if (!m_store || m_store->queryItem(itemId, row) != 0) return false;
  const std::map<int, int>* table = _defaultTable(m_self.info().avatarModel);
  if (!table) return false;
  auto fallback = table->find(row.part);
  if (fallback == table->end()) return false;
  worn->itemId = fallback->second;
  // Mode 1 replaces the whole list and also announces the new look.
  changeSelfParts(1, parts);
  return true;
}

void CPlayerMgr::toGuiPlayerInfo(Gui::_tGuiPlayerInfo& out, const Net::_tNetPlayerInfo& info) const {
  out.playerId = info.idx;
  out.name = info.account;
  out.nickname = info.nick;
  out.sex = info.male != 0;
  out.age = info.age;
  out.level = int(info.level);
  out.experience = int(info.ownValue3);
  out.region1 = info.province;
  out.region2 = info.city;
  out.vipLevel = int(info.vipLevel);
  out.beautyFlag = info.beautyFlag;
  out.vipActive = int(info.isVip);
  out.text3 = info.userText;
  out.avatar.model = info.avatarModel;
  // The caller's record may have been used before, so old parts are removed first.
  out.avatar.parts.clear();
  for (const Net::_tNetAvatarPart& part : info.avatarParts) {
    Gui::_tGuiAvatarPart copy;
    copy.partId = part.id;
    copy.itemId = part.itemId;
    copy.value = 0;
    out.avatar.parts.push_back(copy);
  }
  out.clubId = int(info.lobbyId);
  out.clubName = info.lobbyName;
  out.roomId = int(info.memberRoomId);
  out.roomName = info.memberRoomName;
  out.role = int(info.roleCode);
  // A role counts as a room role just in the player's own room, except 1006, which holds
  // everywhere. A player with role 1003 and member room 7 appears as 1005 while the current room
  // is 8.
  const bool inOwnRoom = int(info.memberRoomId) == m_roomId;
  out.roomRole = (out.role == 1006 || inOwnRoom) ? out.role : 1005;
}

bool CPlayerMgr::getSelfAvatarParts(tAvatarPartList& out) {
  out.parts.clear();
  const Net::_tNetPlayerInfo& self = m_self.info();
  out.avatarName = self.avatarModel;
  // An unknown model is replaced by the one for the player's sex. The table lookup below relies on
  // this: with one of the two names it cannot return null.
  if (out.avatarName != kXiawa && out.avatarName != kYadang) {
    Frame::gameLog().error("WARNING:Avatar name is error:" + self.avatarModel);
    out.avatarName = self.male ? kYadang : kXiawa;
  }
  const std::map<int, int>* table = _defaultTable(out.avatarName);
  for (const Net::_tNetAvatarPart& part : self.avatarParts) {
    _tDbItem row;
    // A part that the store cannot describe is left out of the result.
    if (!m_store || m_store->queryItem(part.itemId, row) != 0) continue;
    tAvatarPartList::Part entry;
    entry.partType = row.part;
    entry.itemId = part.itemId;
    entry.objectId = -1;
    // Ids below 1000 are not looked up in the bag and keep the object id -1.
    if (part.itemId >= 1000) {
      tBagItemInfo detail;
      if (m_store->getBagDetail(part.itemId, detail) == 0) {
        entry.objectId = detail.objectId;
      } else {
        // No longer owned: the model's default piece of that type is shown.
        auto fallback = table->find(row.part);
        // If the model has no default for this type, the item id becomes 0.
        entry.itemId = fallback == table->end() ? 0 : fallback->second;
      }
    }
    out.parts.push_back(entry);
  }
  return true;
}

bool CPlayerMgr::getSelfPartIds(std::vector<int>& clothing, std::vector<int>& decorations) {
  const Net::_tNetPlayerInfo& self = m_self.info();
  // Both lists are appended to, not cleared.
  for (const Net::_tNetAvatarPart& part : self.avatarParts)
    (part.kind <= kMaxClothingKind ? clothing : decorations).push_back(part.itemId);
  // Adds the id that appendBodyId uses: 201 for yadang, 100 for any other model.
  decorations.push_back(self.avatarModel == kYadang ? 201 : 100);
  return true;
}

// Kind 3 is yadang and kind 1 is xiawa. Ids are appended in order of part type, so yadang gives 5,
// 2, 1, 3, 6, 4.
bool CPlayerMgr::getDefaultPartList(int avatarKind, std::vector<int>& ids) const {
  const std::map<int, int>* table = avatarKind == 3 ? &m_yadangParts : avatarKind == 1 ? &m_xiawaParts : nullptr;
  if (!table) return false;
  for (const auto& entry : *table) ids.push_back(entry.second);
  return true;
}

// Another kind adds nothing and still returns true, whereas getDefaultPartList returns false for
// it.
bool CPlayerMgr::appendBodyId(int avatarKind, std::vector<int>& ids) const {
  if (avatarKind == 3) ids.push_back(201);
  if (avatarKind == 1) ids.push_back(100);
  return true;
}

bool CPlayerMgr::getDefaultPartId(int partType, int* itemId) const {
  // Uses the model name as stored, with no replacement by sex, so an unknown model gives false and
  // leaves the output untouched.
  const std::map<int, int>* table = _defaultTable(m_self.info().avatarModel);
  if (!table || !itemId) return false;
  auto found = table->find(partType);
  if (found == table->end()) return false;
  *itemId = found->second;
  return true;
}

// Returns a pointer to a member table, or null for an unknown name, which callers have to handle.
const std::map<int, int>* CPlayerMgr::_defaultTable(const std::string& avatarName) const {
  if (avatarName == kYadang) return &m_yadangParts;
  if (avatarName == kXiawa) return &m_xiawaParts;
  return nullptr;
}

void CPlayerMgr::_sendPlayerMsg(int msgId, const Net::_tNetPlayerInfo& info, bool self) const {
  Gui::_tGuiPlayerInfo gui;
  // The room role is worked out against the current room at the time of sending.
  toGuiPlayerInfo(gui, info);
  // Without a message centre the change is stored but not announced.
  if (CMsgCenter* center = CMsgCenter::getSingletonPtr()) {
    CDataPack pack;
    CMsgCenter::writePlayerMsg(pack, &gui, self);
    center->sendMsg(msgId, pack);
  }
}
