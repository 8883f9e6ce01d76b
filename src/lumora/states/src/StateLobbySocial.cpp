// The lobby's chat and loudspeakers: the chat window with its emoticons, phrases and
// settings, the loudspeaker window with its coin checks, and the incoming chat lines and
// loudspeakers.
#include <cstdio>

#include "gui/ChatCodes.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CShop.h"
#include "lumora/transactions/PlayerTransactions.h"

namespace {

const int kSystemChannel = 2;
const int kEveryone = Gui::kChatEveryone;

// The chat input's colour by the own VIP level alone.
const char* targetColour(uint32_t vipLevel) {
  // The higher limit must be tested first, or level 400 would already match the second test. Level
  // 400 gives ffff0000, 399 gives ffffa500 and 0 gives ffffffff.
  if (vipLevel >= 400) return "ffff0000";
  if (vipLevel >= 1) return "ffffa500";
  return "ffffffff";
}

// Returns a copy, and a default record when the box or the game info is missing, so callers need
// no null test of their own.
Net::_tNetPlayerInfo selfOf(CStateGameNew::Box* s) {
  return s && s->mGameInfo ? *s->mGameInfo->getSelfInfo() : Net::_tNetPlayerInfo();
}

// Gives 0 when there is no box or no game info.
int selfIdOf(CStateGameNew::Box* s) { return s && s->mGameInfo ? s->mGameInfo->getSelfInfo()->idx : 0; }

// A sender without a name is shown by number: an empty name with id 1024 becomes "1024".
std::string nameOrId(const std::string& name, int id) { return name.empty() ? std::to_string(id) : name; }

void systemPrompt(CStateGameNew::Box* s, const std::string& text) {
  // The text is passed as an argument to "%s" and not as the format itself, so a percent sign in a
  // server message is printed as it stands.
  if (s && s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "%s", text.c_str());
}

// The recharge question of a loudspeaker the balance does not cover.
void askForRecharge(CStateGameNew::Box* s, const char* first, int balance) {
  IGuiMsgTips* tips = s->mGui ? s->mGui->getMsgBoxSpeakerPaid() : nullptr;
  if (!tips) return;
  char text[256];
  // first is a format with exactly one %d, which takes the balance. It breaks off after "发送大" or
  // "发送小", and the fixed second line goes on with "喇叭失败". snprintf cuts anything beyond the
  // buffer.
  std::snprintf(text, sizeof text, first, balance);
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = std::string(text) + "\n" + "喇叭失败。是否要进入充值页面？";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 290;
  tips->addTipStatus(tip);
}

// Takes ownership of the handle: it goes to the manager, or is deleted at once when there is none.
// Callers must not use the pointer afterwards.
void startTransaction(CStateGameNew::Box* s, CTransactionHandle* handle) {
  if (s->mTransactionMgr)
    s->mTransactionMgr->addHandle(handle);
  else
    delete handle;
}

// An incoming loudspeaker: fetches the sender's record first; an empty one is only alerted.
void speakerArrived(CStateGameNew::Box* s, int senderId, const std::string& sender, int lobbyId,
                    const std::string& markup, const char* emptyAlert) {
  if (!s) return;
  if (markup.empty()) {
    // emptyAlert is used as a format and must hold one %d for the sender's id.
    if (s->mChat) s->mChat->showAlert(emptyAlert, senderId);
    return;
  }
  // Nothing is shown yet. The sender, lobby id and markup travel with the transaction, and
  // eventTransSpeaker takes the same values to do the showing.
  startTransaction(s, new CTransSpeaker(s->mNet, s->mPlayerMgr, senderId, sender, lobbyId, markup));
}

}  // namespace

// ---- The chat window -----------------------------------------------------------------------

bool CStateLobbyNew::eventGuiChatOnSendChat(const Gui::_tGuiChatInfo& chat) {
  Box* s = box();
  if (!s) return true;
  if (chat.targetId != kEveryone) {
    Gui::_tGuiFriendInfo row;
    CFriendSearch* friends = s->mFriendSearch;
    // Applies to private lines only. getRow returns 0 when the target is a friend, and lobby 0 in
    // that row means offline. A target who is not in the friend list passes on to sendChat.
    if (friends && friends->getRow(chat.targetId, row) == 0 && row.lobby == 0) {
      if (s->mChat)
        s->mChat->showSystemPrompt(kSystemChannel, "您的好友%s(%d)已经离线，所以无法发送私聊消息。", row.name.c_str(),
                                   row.id);
      return true;
    }
  }
  // Past the offline check the result is sendChat's own; without a box or a chat object it is
  // true.
  return s->mChat ? s->mChat->sendChat(selfOf(s), chat) : true;
}

void CStateLobbyNew::eventGuiChatOnSelectTarget(int) {
  Box* s = box();
  if (IGuiChat* chat = s && s->mGui ? s->mGui->getChat() : nullptr)
    chat->setFontColour(targetColour(selfOf(s).vipLevel));
}

void CStateLobbyNew::eventGuiChatOnClickedLink(std::string link) {
  Box* s = box();
  if (s && s->mChat) s->mChat->onLinkClicked(selfIdOf(s), link);
}

void CStateLobbyNew::eventGuiChatOnClickedBtnPhrase() {
  Box* s = box();
  // The 1 marks the chat input as the target; the loudspeaker window opens the same list with 0.
  // eventGuiPhraseOnSelectPhrase tells the two apart by the kind it gets.
  if (s && s->mPhrase) s->mPhrase->openPhraseList(1);
}

void CStateLobbyNew::eventGuiChatOnClickedBtnFaces() {
  Box* s = box();
  if (!s || !s->mFaces) return;
  CChat* chat = s->mChat;
  // The face window is shared with the loudspeaker, so each button sets its own handler when
  // clicked. The lambda holds the chat pointer by value and tests it when a face is chosen, so the
  // chat object must outlive the handler.
  s->mFaces->setFaceHandler([chat](CFaces::_tFaceInfo* face) {
    if (chat) chat->insertFace(face);
  });
}

void CStateLobbyNew::eventGuiChatOnShowFriendRequest() {
  Box* s = box();
  if (!s || !s->mGameInfo) return;
  IGuiMgr* gui = s->mGui;
  Net::_tNetFriendInfo request;
  if (s->mGameInfo->popFriendRequest(request) && gui)
    if (IGuiAddFriendMsg* dialog = gui->getAddFriendMsg()) dialog->show(request.idx, request.nick, std::string());
  // Set after the pop, so the flag tells whether further requests are still waiting. Each call
  // takes one request at most.
  if (IGuiChat* chat = gui ? gui->getChat() : nullptr) chat->setNewMessageFlag(s->mGameInfo->hasFriendRequest());
}

void CStateLobbyNew::eventGuiFacesOnSelectFace(const std::string& imageset, const std::string& image,
                                               const std::string& file) {
  Box* s = box();
  if (s && s->mFaces) s->mFaces->onFaceChosen(imageset, image, file);
}

// The phrase window's kind: non-zero for the chat input, 0 for the loudspeaker's.
void CStateLobbyNew::eventGuiPhraseOnSelectPhrase(const std::string& phrase, int& kind) {
  Box* s = box();
  if (!s || !s->mPhrase) return;
  const bool intoChat = kind != 0;
  // insertPhrase takes a pointer, here to a local, which is valid only for the duration of this
  // call.
  s->mPhrase->insertPhrase(phrase, &intoChat);
}

void CStateLobbyNew::eventGuiChatSetOnApply(bool showPublic, bool showPrivate, bool showInRoom, bool showGift,
                                            bool autoBack, const std::string& autoBackText) {
  Box* s = box();
  if (s && s->mChatSet) s->mChatSet->save(showPublic, showPrivate, showInRoom, showGift, autoBack, autoBackText);
}

// ---- The loudspeaker window ----------------------------------------------------------------

// True refuses the line: the balance does not cover the loudspeaker.
bool CStateLobbyNew::eventGuiSpeakerSendOnSend(const Gui::_tGuiChatInfo& speaker) {
  Box* s = box();
  if (!s) return true;
  // Without a shop the balance counts as 0, so channels 4 and 5 are both refused.
  const int balance = s->mShop ? s->mShop->m_gold : 0;
  // Channel 4 is the big loudspeaker: a balance of 19999 is refused and exactly 20000 passes.
  // Channels other than 4 and 5 skip both coin checks.
  if (speaker.channel == 4 && balance < 20000) {
    askForRecharge(s, "您的金币余额（%d）不足20000，发送大", balance);
    return true;
  }
  // The small loudspeaker has the lower limit, so a balance of 6000 is refused on channel 4 but
  // passes here.
  if (speaker.channel == 5 && balance < 5000) {
    askForRecharge(s, "您的金币余额（%d）不足5000，发送小", balance);
    return true;
  }
  if (s->mSpeaker) {
    // The lobby id is 0 when there is no game info.
    const int lobbyId = s->mGameInfo ? s->mGameInfo->getLobbyInfo()->lobbyId : 0;
    s->mSpeaker->sendSpeaker(lobbyId, selfOf(s), s->mChat, speaker);
  }
  return false;
}

void CStateLobbyNew::eventGuiSpeakerOnSelectLink(const std::string& link) {
  Box* s = box();
  if (s && s->mSpeaker) s->mSpeaker->onLinkClicked(selfIdOf(s), link);
}

void CStateLobbyNew::eventGuiSpeakerSendOnClickedBtnPhrase() {
  Box* s = box();
  if (s && s->mPhrase) s->mPhrase->openPhraseList(0);
}

void CStateLobbyNew::eventGuiSpeakerSendOnClickedBtnFaces() {
  Box* s = box();
  if (!s || !s->mFaces) return;
  CSpeakerSend* send = s->mSpeakerSend;
  // Replaces the chat's target with the loudspeaker input. As there, the pointer is captured by
  // value and tested only when a face is chosen.
  s->mFaces->setFaceHandler([send](CFaces::_tFaceInfo* face) {
    if (send) send->insertFace(face);
  });
}

void CStateLobbyNew::eventGuiFontColorOnSelectColor(const std::string& colour) {
  Box* s = box();
  if (s && s->mFontColor) s->mFontColor->applyToSpeakerSend(colour);
}

void CStateLobbyNew::eventGuiSpeakerSetOnSoundChanged(bool on) {
  Box* s = box();
  if (s && s->mSpeakerSet) s->mSpeakerSet->save(on);
}

// ---- Incoming chat -------------------------------------------------------------------------

void CStateLobbyNew::eventNetOnChat2User(int senderId, const std::string& sender, const std::string& markup) {
  Box* s = box();
  if (!s || !s->mChat) return;
  if (markup.empty()) {
    s->mChat->showAlert("eventNetOnChat2User 用户私聊信息为空 发送者：%d", senderId);
    return;
  }
  // The own record goes along as well as the sender's data, unlike club chat, which needs only the
  // sender.
  s->mChat->showPrivateChat(selfOf(s), s->mChatSet, senderId, nameOrId(sender, senderId), markup);
}

void CStateLobbyNew::eventNetOnChat2Club(int senderId, const std::string& sender, const std::string& markup) {
  Box* s = box();
  if (!s || !s->mChat) return;
  if (markup.empty()) {
    s->mChat->showAlert("eventNetOnChat2Club 俱乐部聊天信息为空 发送者:%d", senderId);
    return;
  }
  s->mChat->showClubChat(s->mChatSet, senderId, nameOrId(sender, senderId), markup);
}

void CStateLobbyNew::eventNetOnChat2Room(int error, const std::string& text, int senderId, const std::string& sender,
                                         const std::string& markup) {
  Box* s = box();
  if (!s || !s->mChat) return;
  // A non-zero error is answered with the server's text as a system prompt. This comes before the
  // markup test, so a failed line is not also reported as empty.
  if (error) {
    systemPrompt(s, text);
    return;
  }
  if (markup.empty()) {
    s->mChat->showAlert("eventNetOnChat2Room 房间公聊信息为空 发送者:%d", senderId);
    return;
  }
  std::string line = markup;
  // A line break is added only when the markup has none anywhere: "hello" becomes "hello\n", while
  // "a\nb" stays as it is.
  if (line.find('\n') == std::string::npos) line += '\n';
  s->mChat->showRoomChat(selfIdOf(s), s->mChatSet, senderId, nameOrId(sender, senderId), line);
}

// The result of an own loudspeaker with the balances after it.
void CStateLobbyNew::eventNetOnChat2All(int error, const std::string& text, int gold, int silver) {
  Box* s = box();
  // On an error only the prompt appears and the balances are left alone. systemPrompt tests the
  // box itself, so a null s may be passed.
  if (error) {
    systemPrompt(s, text);
    return;
  }
  if (s && s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "您发送的全区大喇叭，发送%s。", "成功");
  eventUpdateCoins(gold, silver);
}

void CStateLobbyNew::eventNetOnChat2Lobby(int error, const std::string& text, int gold, int silver) {
  Box* s = box();
  if (error) {
    systemPrompt(s, text);
    return;
  }
  if (s && s->mChat) s->mChat->showSystemPrompt(kSystemChannel, "您发送的大厅小喇叭，发送%s。", "成功");
  // The new balances are passed on even when there is no chat object to show the prompt.
  eventUpdateCoins(gold, silver);
}

// ---- Incoming loudspeakers: shown once the sender's record is known ------------------------

void CStateLobbyNew::eventNetSpeak2All(int senderId, const std::string& sender, const std::string& markup) {
  // The big loudspeaker carries lobby id 0, and that value alone makes eventTransSpeaker show it
  // as a big one.
  speakerArrived(box(), senderId, sender, 0, markup, "eventNetSpeak2All 大喇叭信息为空 发送者:%d");
}

void CStateLobbyNew::eventNetSpeak2Lobby(int senderId, const std::string& sender, int lobbyId,
                                         const std::string& markup) {
  speakerArrived(box(), senderId, sender, lobbyId, markup, "eventNetSpeak2Lobby 小喇叭信息为空 发送者:%d");
}

void CStateLobbyNew::eventTransSpeaker(int senderId, const std::string& sender, int lobbyId,
                                       const std::string& markup) {
  Box* s = box();
  if (!s || !s->mSpeaker) return;
  // A non-zero lobby id means the small loudspeaker of that lobby, and 0 the big one, which gets
  // no lobby id.
  if (lobbyId != 0)
    s->mSpeaker->showSmallSpeaker(s->mChat, s->mSpeakerSet, senderId, sender, lobbyId, markup);
  else
    s->mSpeaker->showBigSpeaker(s->mChat, s->mSpeakerSet, senderId, sender, markup);
}

void CStateLobbyNew::eventNetSystemSpeak(const std::string& text) {
  Box* s = box();
  if (!s) return;
  if (text.empty()) {
    if (s->mChat) s->mChat->showAlert("%s", "eventNetSystemSpeak 系统喇叭信息为空");
    return;
  }
  // A system loudspeaker has no sender whose record must be fetched, so it is shown directly
  // without a transaction.
  if (s->mSpeaker) s->mSpeaker->showSystemSpeaker(s->mChat, s->mSpeakerSet, text);
}
