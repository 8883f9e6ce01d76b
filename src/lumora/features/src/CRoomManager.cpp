/*
 * Connects the room-management window with game events, the network and the current room's record.
 * What the user does in the window arrives in callbacks that raise game events or, for a page
 * change, request a list from the network. A second group of methods sends room settings, texts
 * and answers to applicants, and a third turns network records into window rows. openWindow shows
 * the window and sets its pages and locks by the user's own role. Button actions on single players
 * go through start to the transaction manager. registerListener must run before callbacks or
 * player-info messages can arrive.
 */
#include "lumora/features/CRoomManager.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "gui/GuiRecords.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/features/RoomImageset.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/IStoreHost.h"
#include "net/INet.h"
#include "oskit/Path.h"

namespace {

const unsigned short kWindowId = 22;
const int kNormalUser = 1005;
const int kOwner = 1000;
const size_t kMailBodyLimit = 199;

// The event is chosen at compile time and its result type is fixed to void, so a callback that
// raises one this way gets no answer back.
template <int S, class... A>
void raise(A&&... args) {
  GuiAdapters::forward<void, S>(std::forward<A>(args)...);
}

}  // namespace

CRoomManager::CRoomManager(IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CPermissionManagerEx* permissions,
                           CChat* chat, CGuiMgr* guiMgr)
    : m_gui(gui), m_net(net), m_gameInfo(gameInfo), m_permissions(permissions), m_chat(chat), m_guiMgr(guiMgr) {}

void CRoomManager::onSaveRoomSet(const Gui::_tGuiRoomSet& settings) {
  raise<GameEvents::eventGuiRoomManagerOnAction1>(settings);
}
void CRoomManager::onSaveRoomTexts(const std::string& notice, const std::string& welcome) {
  raise<GameEvents::eventGuiRoomManagerOnAction2>(notice, welcome);
}
void CRoomManager::onSendRoomNotice(const std::string& notice) {
  raise<GameEvents::eventGuiRoomManagerOnAction3>(notice);
}
void CRoomManager::onAddBlack(int playerId) { raise<GameEvents::eventGuiRoomManagerOnAction4>(playerId); }
void CRoomManager::onRemoveBlack(int playerId) { raise<GameEvents::eventGuiRoomManagerOnAction5>(playerId); }
// Taking a membership away is a role change like those below: it raises the same event with 1005,
// the value of kNormalUser. The other callbacks use 1004 down to 1001, so none of them can hand
// out 1000, the owner's role.
void CRoomManager::onRemoveMembership(int playerId, const std::string& name) {
  raise<GameEvents::eventGuiRoomManagerOnSetPermission>(playerId, name, 1005);
}
void CRoomManager::onSetRoleMember(int playerId, const std::string& name) {
  raise<GameEvents::eventGuiRoomManagerOnSetPermission>(playerId, name, 1004);
}
void CRoomManager::onSetRoleAssistant(int playerId, const std::string& name) {
  raise<GameEvents::eventGuiRoomManagerOnSetPermission>(playerId, name, 1003);
}
void CRoomManager::onSetRoleHost(int playerId, const std::string& name) {
  raise<GameEvents::eventGuiRoomManagerOnSetPermission>(playerId, name, 1002);
}
void CRoomManager::onSetRoleDeputy(int playerId, const std::string& name) {
  raise<GameEvents::eventGuiRoomManagerOnSetPermission>(playerId, name, 1001);
}
void CRoomManager::onSelectMember(int playerId, int role) {
  raise<GameEvents::eventGuiRoomManagerOnSelectMember>(playerId, role);
}
void CRoomManager::onAnswerApplies(const std::map<int, std::string>& applies, int decision) {
  raise<GameEvents::eventGuiRoomManagerOnAction12>(applies, decision);
}
void CRoomManager::onChangeRoomIcon(const std::string& file) {
  raise<GameEvents::eventGuiRoomManagerOnChangeRoomIcon>(file);
}
void CRoomManager::onSearchMember(const std::string& text) { raise<GameEvents::eventGuiRoomManagerOnAction14>(text); }
void CRoomManager::onSearchApply(const std::string& text) { raise<GameEvents::eventGuiRoomManagerOnAction15>(text); }
void CRoomManager::onCollectShare() { raise<GameEvents::eventGuiRoomManagerAction16>(); }
void CRoomManager::onRequestShareLog() { raise<GameEvents::eventGuiRoomManagerAction17>(); }
void CRoomManager::onRequestPassword() { raise<GameEvents::eventGuiRoomManagerOnShowMemberMgr>(); }
void CRoomManager::onRefreshApplies() { raise<GameEvents::eventGuiRoomManagerAction19>(); }
void CRoomManager::onShown() { raise<GameEvents::eventGuiRoomManagerOnShow>(); }
void CRoomManager::onHidden() { raise<GameEvents::eventGuiRoomManagerOnHide>(); }

// Only the page value's low byte counts.
void CRoomManager::onSelectPage(int page) {
  if (!m_net) return;
  // Page 257 is 0x101, so its low byte is 1 and it requests the member list just as page 1 does.
  // Pages other than 1 and 4 request nothing.
  switch (page & 0xff) {
    case 1: m_net->getRoomMemberList(); break;
    case 4: m_net->getRoomBlackList(); break;
    default: break;
  }
}

// The pack carries a pointer and not the record itself, so the sender must keep the record alive
// while the handler runs. It must also really be a _tGuiPlayerInfo, because the static_cast checks
// nothing.
void CRoomManager::onMsg(int msgId, CDataPack& pack) {
  if (msgId != MSG_PLAYER_INFO_CHANGED) return;
  IGuiRoomManager* win = window();
  if (!win) return;
  const Gui::_tGuiPlayerInfo* record = nullptr;
  // A pack that cannot be read is logged here, so the exception does not travel on into the
  // message centre. A null pointer that was read properly is dropped without a log line.
  try {
    record = static_cast<const Gui::_tGuiPlayerInfo*>(pack.readPointer());
  } catch (const CDataPack::Error&) {
    Frame::gameLog().error("CRoomManager::onMsg : the message's pack holds no player record.");
    return;
  }
  if (record) win->updatePlayerInfo(*record);
}

// Either registration is skipped when its manager is missing and is not tried again here, so both
// managers must exist before this call. The cast names the listener base explicitly, since its
// address can differ from this when a class has several bases.
void CRoomManager::registerListener() {
  if (m_gui) m_gui->registerListener(kWindowId, static_cast<IGuiRoomManager::IListener*>(this));
  if (CMsgCenter* centre = CMsgCenter::getSingletonPtr()) centre->addHandler(this);
}

// Undoes the message-centre half of registerListener; a null manager or a missing centre makes it
// do nothing.
void CRoomManager::unregisterMsgHandler(CRoomManager* manager) {
  CMsgCenter* centre = CMsgCenter::getSingletonPtr();
  if (manager && centre) centre->removeHandler(manager);
}

IGuiRoomManager* CRoomManager::window() const { return m_gui ? m_gui->getRoomManager() : nullptr; }

// The own role and VIP against the option; targetRole 0 checks without a target.
bool CRoomManager::granted(int role, int option, int targetRole) const {
  // Without a permission manager every option is refused, so openWindow then locks each item it
  // checks.
  if (!m_permissions) return false;
  int vip = 0;
  int useVip = 0;
  if (m_gameInfo) {
    const Net::_tNetPlayerInfo* self = m_gameInfo->getSelfInfo();
    vip = int(self->vipLevel);
    useVip = int(self->isVip);
  }
  // Without a target, -1 fills all three target arguments. With one, its role is passed and the
  // other two are 0: granted(role, 9, kNormalUser) passes 1005, 0, 0.
  if (targetRole == 0) return m_permissions->checkPermission(role, vip, useVip, -1, -1, -1, option);
  return m_permissions->checkPermission(role, vip, useVip, targetRole, 0, 0, option);
}

void CRoomManager::openWindow() {
  IGuiRoomManager* win = window();
  if (!win) return;
  win->show();
  // Without game info the role stays 1005, so the checks below run for a normal user.
  int role = kNormalUser;
  if (m_gameInfo) role = m_gameInfo->getRoleInRoom(m_gameInfo->getRoomInfo()->roomId, *m_gameInfo->getSelfInfo());
  win->setPageRequest(0, true);
  onSetRoomInfo();
  const bool owner = role == kOwner;
  win->showSharePage(owner);
  win->setPageRequest(6, owner);
  // The index is the item group and the value is the permission option that unlocks it. Groups 1
  // and 2 share option 26, so they lock together: a role with option 31 but not 26 gets group 0
  // open and groups 1 and 2 locked.
  static const int kSetOptions[8] = {31, 26, 26, 30, 29, 28, 27, 34};
  for (int group = 0; group < 8; ++group) win->setRoomSetItemLocked(group, !granted(role, kSetOptions[group]));
  win->setPageRequest(1, granted(role, 19));
  // Option 17 decides about page 2 itself and option 18 about the lock inside it, which is set
  // only when the page is granted.
  const bool applies = granted(role, 17);
  win->setPageRequest(2, applies);
  if (applies) win->setApplyLocked(!granted(role, 18));
  showRoomTexts();
  static const int kTextOptions[7] = {32, 35, 33, 32, 35, 33, 33};
  for (int group = 0; group < 7; ++group) win->setRoomTextItemLocked(group, !granted(role, kTextOptions[group]));
  win->setPageRequest(3, true);
  win->setPageRequest(4, granted(role, 25));
  // Unlike the other checks here, this one names a target: the right is tested against a normal
  // user.
  win->setBlackLocked(!granted(role, 9, kNormalUser));
  win->setPageRequest(5, true);
}

// Fills the form first and the icon second, so an icon that is missing, refused or unreadable
// still leaves the form filled. The switches do not follow the flag numbers: switch1 to switch3
// take panelFlag3 down to panelFlag1, and switch4 to switch6 take panelFlag6 down to panelFlag4.
// setRoomInfo relies on the same pairing.
void CRoomManager::onSetRoomInfo() {
  IGuiRoomManager* win = window();
  if (!win || !m_gameInfo) return;
  const Net::_tNetRoomInfo& room = *m_gameInfo->getRoomInfo();
  Gui::_tGuiRoomSet settings;
  settings.name = room.name;
  settings.password = room.password;
  settings.passwordOn = room.hasPassword != 0;
  settings.switch1 = room.panelFlag3 != 0;
  settings.switch2 = room.panelFlag2 != 0;
  settings.switch3 = room.panelFlag1 != 0;
  settings.switch4 = room.panelFlag6 != 0;
  settings.switch5 = room.panelFlag5 != 0;
  settings.switch6 = room.panelFlag4 != 0;
  win->setRoomSet(settings);

  // The icon file lies in the data directory; its name comes from the server.
  if (room.infoText.empty()) return;
  const CFrameMedia* media = StoreHost::media();
  if (!media) return;
  const std::string file = CDownloadUtil::normalizePath(room.infoText);
  // An empty result means the name was refused; it is logged and the file system is not asked
  // about it.
  const std::optional<std::string> path = Os::resolveInside(media->path(CFrameMedia::DirMedia), file);
  if (!path) {
    Frame::gameLog().error("CRoomManager::onSetRoomInfo : refused the room icon name " + file);
    return;
  }
  std::error_code failed;
  // The error_code overload keeps exists from throwing, and a path that cannot be examined counts
  // as absent.
  if (!std::filesystem::exists(*path, failed)) return;
  std::string name;
  // The loader fills in the imageset's name and returns an empty string on failure. For the name
  // abc the window gets "set:abc image:full_image".
  if (loadImagesetFromFile(name, *path).empty()) return;
  win->setRoomIcon("set:" + name + " image:full_image");
}

void CRoomManager::hideWindow() {
  if (IGuiRoomManager* win = window()) win->hide();
}

void CRoomManager::resetWindow() {
  if (IGuiRoomManager* win = window()) win->clear();
}

void CRoomManager::showRoomTexts() {
  IGuiRoomManager* win = window();
  if (!win || !m_gameInfo) return;
  const Net::_tNetRoomInfo& room = *m_gameInfo->getRoomInfo();
  win->setRoomTexts(room.notice, room.salutatory);
}

// The member goes straight into a window row and is not remembered here, so without a window it is
// dropped.
void CRoomManager::addMember(const Net::_tNetRoomMemberItem& member) {
  IGuiRoomManager* win = window();
  if (!win) return;
  Gui::_tGuiRoomMemberMgr row;
  row.playerId = member.idx;
  row.name = member.nick;
  row.role = member.roleCode;
  row.online = member.online != 0;
  row.sex = member.male != 0;
  win->addMember(row);
}

void CRoomManager::deleteMember(int playerId) {
  if (IGuiRoomManager* win = window()) win->removeMember(playerId);
}

void CRoomManager::setMemberPermission(int playerId, int role) {
  if (IGuiRoomManager* win = window()) win->setMemberRole(playerId, role);
}

void CRoomManager::addMemberApply(const Net::_tNetMemberApplyInfo& apply) {
  IGuiRoomManager* win = window();
  if (!win) return;
  Gui::_tGuiRoomMemberApply row;
  row.playerId = apply.idx;
  row.name = apply.nick;
  row.level = apply.level;
  row.sex = apply.male != 0;
  row.applyText = apply.text;
  win->addApply(row);
}

void CRoomManager::deleteMemberApply(int playerId) {
  if (IGuiRoomManager* win = window()) win->removeApply(playerId);
}

void CRoomManager::addBlack(const Net::_tNetRoomBlackItem& black) {
  IGuiRoomManager* win = window();
  if (!win) return;
  Gui::_tGuiRoomBlack row;
  row.playerId = black.idx;
  row.name = black.nick;
  row.level = black.level;
  row.sex = black.male != 0;
  win->addBlack(row);
}

void CRoomManager::deleteBlack(int playerId) {
  if (IGuiRoomManager* win = window()) win->removeBlack(playerId);
}

// The result carries no player data to build a row from, so the window is told to refresh its list
// instead.
void CRoomManager::onAddBlackResult() {
  if (IGuiRoomManager* win = window()) win->refreshBlacks();
}

void CRoomManager::setRoomInfo(const Gui::_tGuiRoomSet& settings) {
  if (settings.passwordOn && settings.password.empty() && m_chat)
    m_chat->showSystemPrompt(2, "%s", "密码为空，本次设置房间密码失败！");
  if (!m_net || !m_gameInfo) return;
  const Net::_tNetRoomInfo& room = *m_gameInfo->getRoomInfo();
  // By the pairing in onSetRoomInfo these arguments are panel flags 5, 4, 3, 2, 1 and 6, in that
  // order; swapping two would compile and set the wrong flag. panelFlag4 goes back as the room
  // record holds it.
  m_net->setRoomInfo(room.roomId, settings.name, settings.passwordOn, settings.password, settings.switch5,
                     room.panelFlag4, settings.switch1, settings.switch2, settings.switch3, settings.switch4);
}

void CRoomManager::setRoomTexts(const std::string& notice, const std::string& welcome) {
  if (m_net) m_net->setRoomTexts(notice, welcome);
}

void CRoomManager::sendRoomNotice(const std::string& text) {
  if (m_net) m_net->sendRoomNotice(text);
}

void CRoomManager::deleteRoomBlack(int playerId) {
  if (m_net) m_net->delRoomBlack(playerId);
}

// Only the name is ever shortened, so the room number and the waiting period stay complete. The
// lengths are bytes, not characters.
std::string CRoomManager::refusalText(const std::string& name, int roomId) {
  const std::string head = "用户 ";
  char tail[256];
  std::snprintf(tail, sizeof(tail), ":\n  您的会员申请被[%d]房间管理员拒绝,现在开始24小时内不得再向该房间申请！",
                roomId);
  const std::string rest(tail);
  // If head and rest take 120 bytes together, 79 are left: a name of 79 bytes goes in whole and
  // one of 80 is cut.
  if (head.size() + name.size() + rest.size() <= kMailBodyLimit) return head + name + rest;
  // A long name is cut so the whole text keeps to the limit.
  const size_t room = kMailBodyLimit > head.size() + rest.size() ? kMailBodyLimit - head.size() - rest.size() : 0;
  // The comparison above comes before the subtraction because size_t would wrap to a huge number;
  // if the fixed text alone fills the limit, the name gets 0 bytes.
  return head + CChat::cutGbk(name, room) + rest;
}

// The map is keyed by player id, so each applicant is answered once, in rising id order. Accepting
// sends one request, while refusing sends a request and then raises a mail event.
void CRoomManager::answerMemberApply(const std::map<int, std::string>& applies, bool accept) {
  if (!m_net || !m_gameInfo) return;
  const int roomId = m_gameInfo->getRoomInfo()->roomId;
  for (const auto& apply : applies) {
    if (accept) {
      m_net->acceptApply(apply.first, roomId);
      continue;
    }
    m_net->refuseApply(apply.first, roomId);
    Gui::_tEmailSend mail;
    mail.receiverId = apply.first;
    mail.receiverName = apply.second;
    mail.subject = "系统邮件";
    mail.content = refusalText(apply.second, roomId);
    // The event gets the address of a local record that ends with this loop pass, so a receiver
    // must copy whatever it wants to keep.
    GuiAdapters::forward<bool, GameEvents::eventGuiEmailOnSendEmail>(static_cast<const Gui::_tEmailSend*>(&mail));
  }
}

// Takes ownership of the handle in every case: it goes to the transaction manager or is deleted,
// so callers must not use it afterwards. Callers without a maker pass null to reach the same log
// line, and deleting null does nothing.
void CRoomManager::start(CTransactionHandle* handle, const char* what) {
  CTransactionMgr* transactions = CTransactionMgr::getSingletonPtr();
  if (!handle || !transactions) {
    delete handle;
    Frame::gameLog().error(std::string("CRoomManager : no transaction to ") + what);
    return;
  }
  transactions->addHandle(handle);
}

void CRoomManager::addRoomBlackByButton(int playerId) {
  if (!m_makers.roomBlackAdd) return start(nullptr, "add a black-list entry");
  start(m_makers.roomBlackAdd(m_net, m_gui, m_gameInfo, playerId, m_permissions), "add a black-list entry");
}

void CRoomManager::clickMemberItem(int playerId, int role) {
  if (!m_makers.memberItem) return start(nullptr, "select a member");
  start(m_makers.memberItem(m_net, m_gui, m_gameInfo, playerId, role, m_permissions), "select a member");
}

void CRoomManager::setPermissionByButton(int playerId, int role) {
  if (!m_makers.setPermission) return start(nullptr, "set a role");
  start(m_makers.setPermission(m_net, m_gui, m_gameInfo, playerId, role, m_permissions), "set a role");
  // start reports nothing back, so this query goes out even when no transaction was started; a
  // missing maker has already returned above.
  if (m_net) m_net->queryPlayerInfo(playerId);
}
