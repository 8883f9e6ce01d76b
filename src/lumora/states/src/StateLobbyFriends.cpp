// The lobby's friends: the friend window with its rows, menus, black-list requests and
// private chat, the friend requests and their answers, the friend and black-list events
// with the on-line and off-line notices.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/TransactionKit.h"
#include "net/INet.h"

int CStateLobbyNew::s_friendOnlineNotices = 0;
int CStateLobbyNew::s_friendOfflineNotices = 0;

namespace {

const int kSystemChannel = 2;
// The reason code of an on-line change that is no login.
const int kSilentOnline = 82;

std::string nameOrId(const std::string& name, int id) { return name.empty() ? std::to_string(id) : name; }

void systemPrompt(CStateGameNew::Box* s, const char* text) {
  if (s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "%s", text);
}

IGuiFriendList* friendWindow(CStateGameNew::Box* s) { return s->mGui ? s->mGui->getFriendList() : nullptr; }

// A friend row of the window from the network's record; `related` sets the relation value 1.
Gui::_tGuiFriendInfo friendRow(const Net::_tNetFriendInfo& info, bool related = false) {
  Gui::_tGuiFriendInfo row;
  row.id = info.idx;
  row.name = nameOrId(info.nick, info.idx);
  row.flag = related || info.male != 0;
  row.lobby = info.lobbyId;
  row.room = info.roomId;
  row.lobbyName = info.lobbyName;
  row.roomName = info.roomName;
  return row;
}

void showCounts(CStateGameNew::Box* s, const CFriendSearch& rows) {
  if (IGuiFriendList* window = friendWindow(s)) window->setFriendCount(rows.onlineCount(), int(rows.size()));
}

void addBlackRow(CStateGameNew::Box* s, int id, const std::string& name, bool flag) {
  IGuiFriendList* window = friendWindow(s);
  if (!window) return;
  Gui::_tGuiBlackInfo row;
  row.id = id;
  row.name = nameOrId(name, id);
  row.flag = flag;
  window->addBlack(row);
}

void startTransaction(CStateGameNew::Box* s, CTransactionHandle* handle) {
  if (s->mTransactionMgr)
    s->mTransactionMgr->addHandle(handle);
  else
    delete handle;
}

// The decimal id at the start of the text; 0 when there is none or it is out of range.
int idOfText(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  return int(value);
}

}  // namespace

CFriendSearch* CStateLobbyNew::friendRows(Box* s) {
  if (!s) return nullptr;
  if (!s->mFriendSearch) {
    s->mFriendSearch = new CFriendSearch(nullptr);
    if (s->mGameMenu) s->mGameMenu->setFriendSearch(s->mFriendSearch);
  }
  return s->mFriendSearch;
}

// ---- The friend window ---------------------------------------------------------------------

void CStateLobbyNew::eventGuiFriendListOnShow() {
  Box* s = box();
  CFriendSearch* rows = friendRows(s);
  if (!rows) return;
  rows->setView(friendWindow(s));
  showCounts(s, *rows);
}

// The rows stay; the window no longer follows them.
void CStateLobbyNew::eventGuiFriendListOnHide() {
  Box* s = box();
  if (s && s->mFriendSearch) s->mFriendSearch->setView(nullptr);
}

void CStateLobbyNew::eventGuiFriendListOnSearch(std::string text) {
  if (CFriendSearch* rows = friendRows(box())) rows->search(text);
}

void CStateLobbyNew::eventGuiFriendListOnFriendMenu(int playerId) {
  Box* s = box();
  if (s) startTransaction(s, new CTransShowMenu(s->mNet, s->mGameMenu, 0, playerId));
}

void CStateLobbyNew::eventGuiFriendListOnBlackMenu(int playerId) {
  Box* s = box();
  if (s) startTransaction(s, new CTransShowMenu(s->mNet, s->mGameMenu, 1, playerId));
}

void CStateLobbyNew::eventGuiFriendListOnAddBlack(std::string idText) {
  Box* s = box();
  if (!s) return;
  const int id = idOfText(idText);
  if (id == 0) {
    static const char* const kNoId = "请输入玩家id号。";
    if (s->mChat) {
      s->mChat->showLobbySystemPrompt("%s", kNoId);
      s->mChat->showSystemPrompt(kSystemChannel, "%s", kNoId);
    }
    return;
  }
  startTransaction(s, new TransAddBlack(s->mNet, s->mChat, id));
}

void CStateLobbyNew::eventGuiFriendListOnChatTo(int playerId) {
  Box* s = box();
  if (!s || !s->mGameInfo || s->mGameInfo->isSelf(playerId)) return;
  const Net::_tNetFriendInfo* known = s->mGameInfo->findFriend(playerId);
  if (!known || (known->lobbyId <= 0 && known->roomId <= 0)) return;
  const bool inRoom = s->mGameInfo->findRoomPlayer(playerId) != nullptr && s->mFriendSearch &&
                      s->mFriendSearch->getValueByKey(playerId) != 0;
  startTransaction(s, new CTransSelectPlayer(s->mNet, s->mGui, s->mChat, playerId, true, inRoom));
}

void CStateLobbyNew::eventGuiMsgBoxAddBlackOnClickBtnOK() {
  Box* s = box();
  if (!s || !s->mTransactionMgr) return;
  CTransactionEvent confirmed(Tx::kAddBlackConfirm);
  s->mTransactionMgr->onEvent(confirmed);
}

// The friend menu's deletion, confirmed: the id the menu left with the tip.
void CStateLobbyNew::eventGuiMsgBoxDeleteFriendOnClickBtnOK(int friendId) {
  Box* s = box();
  if (friendId != 0 && s && s->mNet) s->mNet->delFriend(friendId);
}

// The request dialog's answer 0 agrees, 1 refuses, any other ignores.
void CStateLobbyNew::eventGuiAddFriendMsgOnAnswer(int answer, int requesterId) {
  Box* s = box();
  if (!s || !s->mNet) return;
  const int code = answer == 0 ? 1 : answer == 1 ? 2 : 3;
  s->mNet->replyAddFriend(requesterId, code);
}

// ---- Friend events -------------------------------------------------------------------------

void CStateLobbyNew::eventNetAddFriendListItem(const Net::_tNetFriendInfo& info) {
  Box* s = box();
  CFriendSearch* rows = friendRows(s);
  if (!rows) return;
  rows->addRow(info.idx, friendRow(info));
  showCounts(s, *rows);
  if (s->mGameInfo) s->mGameInfo->setFriend(info);
}

// One on-line notice until an off-line one, and the other way round.
void CStateLobbyNew::eventNetUpdateFriendListItem(const Net::_tNetFriendInfo& info, int change, int reason) {
  Box* s = box();
  if (!s) return;
  const bool cameOn = info.lobbyId != 0 && info.roomId == 0 && change == 1 && reason != kSilentOnline;
  const bool wentOff = info.lobbyId == 0 && change == 2;
  if (cameOn && s_friendOnlineNotices == 0) {
    if (s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "您的好友%s(%d) 上线了！", info.nick.c_str(), info.idx);
    ++s_friendOnlineNotices;
    s_friendOfflineNotices = 0;
  } else if (wentOff && s_friendOfflineNotices == 0) {
    if (s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "您的好友%s(%d) 下线了！", info.nick.c_str(), info.idx);
    ++s_friendOfflineNotices;
    s_friendOnlineNotices = 0;
  } else if (wentOff) {
    s_friendOnlineNotices = 0;
    s_friendOfflineNotices = 0;
  }
  eventNetAddFriendListItem(info);
}

void CStateLobbyNew::eventNetDeleteFriendListItem(int playerId) {
  Box* s = box();
  CFriendSearch* rows = friendRows(s);
  if (!rows) return;
  rows->removeRow(playerId);
  showCounts(s, *rows);
}

void CStateLobbyNew::eventNetOnDeleteFriend(int error, const std::string& text, int playerId) {
  Box* s = box();
  if (!s) return;
  if (error) {
    systemPrompt(s, text.c_str());
    return;
  }
  CFriendSearch* rows = friendRows(s);
  rows->removeRow(playerId);
  showCounts(s, *rows);
  systemPrompt(s, "删除好友成功");
}

// The request waits in turn behind the chat window's new-message mark; with no modal box
// open it is shown at once, so it is seen in the lobby too, where no chat window is.
void CStateLobbyNew::eventNetForwardAddFriend(const Net::_tNetFriendInfo& requester, const std::string&) {
  Box* s = box();
  if (!s) return;
  if (s->mGameInfo) s->mGameInfo->pushFriendRequest(requester);
  if (IGuiChat* chat = s->mGui ? s->mGui->getChat() : nullptr) chat->setNewMessageFlag(true);
  if (s->mGameInfo && s->mGui && s->mGui->getModalCount() == 0) eventGuiChatOnShowFriendRequest();
}

// The answer to an own request. The rows it adds are counted once the friend list brings them.
void CStateLobbyNew::eventNetOnResponseAddFriend(int error, const std::string& text, const Net::_tNetFriendInfo& player,
                                                 int result) {
  Box* s = box();
  if (!s) return;
  if (error) {
    systemPrompt(s, text.c_str());
    return;
  }
  switch (result) {
    case 0:
      if (s->mChat)
        s->mChat->showSystemPrompt(kSystemChannel, "您已成功向用户 %s(%d) 发出好友申请！", player.nick.c_str(),
                                   player.idx);
      break;
    case 1:
    case 4:
      friendRows(s)->addRow(player.idx, friendRow(player, true));
      systemPrompt(s, result == 1 ? "添加好友成功" : "对方已是你的好友");
      break;
    case 2: systemPrompt(s, "对方拒绝了你的添加好友请求"); break;
    default: break;
  }
}

// The result of the own answer to a request.
void CStateLobbyNew::eventNetOnReplyAddFriend(int error, const std::string& text, const Net::_tNetFriendInfo& player,
                                              int answer) {
  Box* s = box();
  if (!s) return;
  if (error) {
    systemPrompt(s, text.c_str());
    return;
  }
  if (answer == 1) {
    friendRows(s)->addRow(player.idx, friendRow(player, true));
    systemPrompt(s, "你同意了对方的好友添加请求，添加好友成功");
  } else if (answer == 2) {
    systemPrompt(s, "你拒绝了对方的好友添加请求");
  } else {
    systemPrompt(s, "你忽略了对方的好友添加请求");
  }
}

// ---- Black-list events ---------------------------------------------------------------------

void CStateLobbyNew::eventNetAddBlackListItem(const Net::_tNetBlackItem& item) {
  Box* s = box();
  if (s) addBlackRow(s, item.idx, item.nick, item.male != 0);
}

void CStateLobbyNew::eventNetUpdateBlackListItem(const Net::_tNetBlackItem& item) {
  Box* s = box();
  if (s) addBlackRow(s, item.idx, item.nick, item.male != 0);
}

void CStateLobbyNew::eventNetDeleteBlackListItem(int playerId) {
  Box* s = box();
  if (IGuiFriendList* window = s ? friendWindow(s) : nullptr) window->deleteBlack(playerId);
}

void CStateLobbyNew::eventNetOnAddBlack(int error, const std::string& text, const Net::_tNetBlackItem& item) {
  Box* s = box();
  if (!s) return;
  if (error) {
    systemPrompt(s, text.c_str());
    return;
  }
  addBlackRow(s, item.idx, item.nick, true);
  systemPrompt(s, "添加黑名单成功");
}

void CStateLobbyNew::eventNetOnDeleteBlack(int error, const std::string& text, int playerId) {
  Box* s = box();
  if (!s) return;
  if (error) {
    systemPrompt(s, text.c_str());
    return;
  }
  if (IGuiFriendList* window = friendWindow(s)) window->deleteBlack(playerId);
  systemPrompt(s, "删除黑名单成功");
}
