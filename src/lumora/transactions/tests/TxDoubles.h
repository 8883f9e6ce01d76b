/*
 * Turns calls on the network and window interfaces into lines of one shared log, which tests
 * compare with an expected list. An override passes its name and arguments to record, which
 * renders each argument through the toText overloads and appends the finished line to calls(). The
 * window doubles keep no state: a query records itself and gives a fixed answer whatever was
 * called before. RecGuiMgr owns the window doubles and hands out their addresses, so the code
 * under test reaches them through its getters. Because the log is shared, network, window and
 * probe state lines stay in the order in which they happened.
 */
#pragma once
// Recording stand-ins of the network operations and of the windows the transactions use:
// every call is kept as text, "<window>.<operation>(<arguments>)".
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "gui/IGuiMgr.h"
#include "net/INet.h"

namespace txtest {

// Returns the log itself, not a copy, so whoever wants to keep the lines has to copy them before
// clearing it.
std::vector<std::string>& calls();

// Text goes in without quotes or escapes. One argument "a|b" therefore looks the same in the log
// as the two arguments "a" and "b".
inline std::string toText(const std::string& v) { return v; }
// Building a std::string from a null pointer is undefined behaviour, so null gets a text of its
// own.
inline std::string toText(const char* v) { return v ? v : "(null)"; }
// Needed besides the int overload: without it a bool would match the catch-all template exactly,
// which ranks above promotion to int, and would be logged as {}.
inline std::string toText(bool v) { return v ? "true" : "false"; }
inline std::string toText(int v) { return std::to_string(v); }
inline std::string toText(unsigned v) { return std::to_string(v); }
// A stream drops trailing zeros, so 2.5f gives "2.5" and 3.0f gives "3", where std::to_string
// would give "3.000000". Only float is covered: a double matches the catch-all template better and
// becomes {}.
inline std::string toText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
// Only the id and the nickname reach the log, so a test cannot notice a difference in another
// field of the record. An empty nickname leaves a trailing space after the id.
inline std::string toText(const Gui::_tGuiPlayerInfo& v) {
  return "player " + std::to_string(v.playerId) + " " + v.nickname;
}
// Items are separated by one space, which is left out while the text is still empty. Goods 3 with
// count 2 followed by goods 5 with count 1 give "[3x2 5x1]"; an empty vector gives "[]".
inline std::string toText(const std::vector<Net::_tNetGoodsItem>& v) {
  std::string text;
  for (const Net::_tNetGoodsItem& item : v)
    text += (text.empty() ? "" : " ") + std::to_string(item.goodsId) + "x" + std::to_string(item.count);
  return "[" + text + "]";
}
// Catches each type without an overload of its own: most records, vectors of them, and pointers to
// listeners. The content is lost, so two different records produce equal lines. It also wins over
// a conversion, so a long or a short ends up here rather than in the int overload.
template <class T>
std::string toText(const T&) {
  return "{}";
}

// Serves calls without arguments, since the template below needs at least one: record("Shop.show")
// logs "Shop.show()".
inline void record(const std::string& what) { calls().push_back(what + "()"); }
// The first argument is written without a separator and each further one with a leading bar, from
// left to right: record("Shop.setMoney", 10, 20) logs "Shop.setMoney(10|20)". A toText overload
// for a type from another namespace, such as Gui, has to stand above this template. Declared below
// it, the overload would not be found when the template is instantiated, and the argument would
// still be logged as {}.
template <class A, class... R>
void record(const std::string& what, const A& first, const R&... rest) {
  std::string text = what + "(" + toText(first);
  ((text += "|" + toText(rest)), ...);
  calls().push_back(text + ")");
}

// Every network operation is recorded with its arguments.
class RecNet : public Net::INet {
 public:
// Generates one override per entry of the operation list. params and args arrive with their
// parentheses, so params can follow the name as the parameter list, while args becomes the
// argument list of TX_REC_ARGS. The slot is not used. Since the return type is fixed to void, an
// operation that returns a value would not fit this macro.
#define TX_REC_NET(slot, name, params, args) \
  void name params override { record(#name TX_REC_ARGS args); }
// Removes the parentheses from args and puts a comma in front only if something is inside. (id)
// becomes ", id" and gives record("queryPlayerInfo", id), while () becomes nothing and gives a
// call with the name alone.
#define TX_REC_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
  // Both macros are expanded here, so they must stay defined up to this line. Network lines carry
  // no window prefix: the tests expect "queryPlayerInfo(7)".
  NET_INET_OPERATIONS(TX_REC_NET)
#undef TX_REC_ARGS
#undef TX_REC_NET
};

class RecMsgTips : public IGuiMsgTips {
 public:
  // An empty argument leaves nothing between its bars: anchor "a", text "Hi", an empty caption,
  // 2.5 seconds and flags 0 are logged as "MsgTips.addTip(a|Hi||2.5|0)".
  void addTip(const std::string& anchor, const std::string& text, const std::string& caption, const float& seconds,
              int flags) override {
    record("MsgTips.addTip", anchor, text, caption, seconds, flags);
  }
  void addTipStatus(const Gui::_tGuiMsgTipsStatus& tip) override { record("MsgTips.addTipStatus", tip); }
  void hide() override { record("MsgTips.hide"); }
  // The pointer is logged as {} whether or not it is null, so the line proves the call but not
  // which listener was set.
  void setListener(IListener* listener) override { record("MsgTips.setListener", listener); }
};

class RecMsgBox : public IGuiMsgBox {
 public:
  void hide() override { record("MsgBox.hide"); }
  // The number of seconds comes last, after both texts, so kind 1, title "T", text "x" and 30
  // seconds read "MsgBox.showWithTitle(1|T|x|30)".
  void showWithTitle(int kind, const std::string& title, const std::string& text, const int& seconds) override {
    record("MsgBox.showWithTitle", kind, title, text, seconds);
  }
  void show(int kind, const std::string& text) override { record("MsgBox.show", kind, text); }
};

// Records of rooms, members, applications, blacklist entries and share logs have no toText
// overload and appear as {}. Calls that take ids, flags or strings show their values.
class RecRoomManager : public IGuiRoomManager {
 public:
  void show() override { record("RoomManager.show"); }
  void hide() override { record("RoomManager.hide"); }
  // Stays false even after show(), so code that asks first always takes the path for a hidden
  // window. The question itself is logged and has to be in the expected list.
  bool isVisible() override {
    record("RoomManager.isVisible");
    return false;
  }
  void clear() override { record("RoomManager.clear"); }
  void setRoomSet(const Gui::_tGuiRoomSet& settings) override { record("RoomManager.setRoomSet", settings); }
  void addMember(const Gui::_tGuiRoomMemberMgr& member) override { record("RoomManager.addMember", member); }
  void removeMember(int playerId) override { record("RoomManager.removeMember", playerId); }
  void setMemberRole(int playerId, int role) override { record("RoomManager.setMemberRole", playerId, role); }
  void addApply(const Gui::_tGuiRoomMemberApply& apply) override { record("RoomManager.addApply", apply); }
  void removeApply(int playerId) override { record("RoomManager.removeApply", playerId); }
  void addBlack(const Gui::_tGuiRoomBlack& black) override { record("RoomManager.addBlack", black); }
  void removeBlack(int playerId) override { record("RoomManager.removeBlack", playerId); }
  void refreshBlacks() override { record("RoomManager.refreshBlacks"); }
  void setRoomTexts(const std::string& notice, const std::string& welcome) override {
    record("RoomManager.setRoomTexts", notice, welcome);
  }
  void setRoomNotice(const std::string& text) override { record("RoomManager.setRoomNotice", text); }
  // The flags are logged by position, and the first one belongs to button2: enabling only button3
  // reads "RoomManager.setMemberButtonsEnabled(false|true|false)".
  void setMemberButtonsEnabled(bool button2, bool button3, bool button4) override {
    record("RoomManager.setMemberButtonsEnabled", button2, button3, button4);
  }
  void setApplyButtonsEnabled(bool button3, bool button4) override {
    record("RoomManager.setApplyButtonsEnabled", button3, button4);
  }
  void setNoticeButtonEnabled(bool enabled) override { record("RoomManager.setNoticeButtonEnabled", enabled); }
  void setBlackButtonsEnabled(bool button2, bool button3) override {
    record("RoomManager.setBlackButtonsEnabled", button2, button3);
  }
  void setIconButtonEnabled(bool enabled) override { record("RoomManager.setIconButtonEnabled", enabled); }
  void setRoomSetItemLocked(int control, bool locked) override {
    record("RoomManager.setRoomSetItemLocked", control, locked);
  }
  void setMemberButtonsLocked(bool action1, bool action2, bool action3, bool action4, bool action5) override {
    record("RoomManager.setMemberButtonsLocked", action1, action2, action3, action4, action5);
  }
  void setMemberReady(bool locked) override { record("RoomManager.setMemberReady", locked); }
  void setApplyLocked(bool locked) override { record("RoomManager.setApplyLocked", locked); }
  void setRoomTextItemLocked(int control, bool locked) override {
    record("RoomManager.setRoomTextItemLocked", control, locked);
  }
  void setBlackLocked(bool locked) override { record("RoomManager.setBlackLocked", locked); }
  void showSharePage(bool shown) override { record("RoomManager.showSharePage", shown); }
  void addShareLog(const Gui::_tGuiRoomShareLog& log) override { record("RoomManager.addShareLog", log); }
  void clearShareLogs() override { record("RoomManager.clearShareLogs"); }
  void setShareIncome(int income) override { record("RoomManager.setShareIncome", income); }
  void setShareButtonEnabled(bool enabled) override { record("RoomManager.setShareButtonEnabled", enabled); }
  void setRoomPassword(const std::string& name) override { record("RoomManager.setRoomPassword", name); }
  void setRoomIcon(const std::string& icon) override { record("RoomManager.setRoomIcon", icon); }
  void setPageRequest(int page, bool enabled) override { record("RoomManager.setPageRequest", page, enabled); }
  void notifyShown() override { record("RoomManager.notifyShown"); }
  void notifyHidden() override { record("RoomManager.notifyHidden"); }
};

// Goods records and vectors of them appear as {}, so these lines show the page numbers and ids of
// a call but not the goods passed along.
class RecShop : public IGuiShop {
 public:
  // A caller that reaches the listener through this window gets null, after the request has been
  // logged.
  IListener* getListener() override {
    record("Shop.getListener");
    return nullptr;
  }
  void show() override { record("Shop.show"); }
  void hide() override { record("Shop.hide"); }
  void showTip(const std::string& text) override { record("Shop.showTip", text); }
  void setModelGender(bool male) override { record("Shop.setModelGender", male); }
  void openPack() override { record("Shop.openPack"); }
  void showCart() override { record("Shop.showCart"); }
  void setMoney(int gold, int silver) override { record("Shop.setMoney", gold, silver); }
  // Page 1 of 3 is logged as "Shop.addItem(1|3|{})", no matter how many goods the vector holds.
  void addItem(int page, int pageCount, const std::vector<Gui::_tShopItem>& goods) override {
    record("Shop.addItem", page, pageCount, goods);
  }
  void updateItem(const Gui::_tShopItem& goods) override { record("Shop.updateItem", goods); }
  void addItem2(int page, int pageCount, const std::vector<Gui::_tShopItem>& goods) override {
    record("Shop.addItem2", page, pageCount, goods);
  }
  void updateItem2(const Gui::_tShopItem& goods) override { record("Shop.updateItem2", goods); }
  void setItemImage(int id, const std::string& imageset) override { record("Shop.setItemImage", id, imageset); }
  // The second argument is logged in spite of its name, so an expected line needs both values, as
  // in "Shop.clearCart(true|0)".
  void clearCart(bool flag, int ignored) override { record("Shop.clearCart", flag, ignored); }
  void resetGiveItem() override { record("Shop.resetGiveItem"); }
  void addCartItem(int id, const std::string& name, int gold, int silver, int days, int count,
                   const std::string& picture) override {
    record("Shop.addCartItem", id, name, gold, silver, days, count, picture);
  }
  // Reports that nothing was found and leaves *info untouched, so a caller sees only what it
  // stored there itself. The pointer is logged as {}.
  bool getCartItem(int goodsId, Gui::_tItemBuyInfo* info) override {
    record("Shop.getCartItem", goodsId, info);
    return false;
  }
};

class RecGifts : public IGuiGifts {
 public:
  void show() override { record("Gifts.show"); }
  void setMyInfo(const Gui::_tGuiMyInfo& info) override { record("Gifts.setMyInfo", info); }
  void setBadgeTooltip(const std::string& text) override { record("Gifts.setBadgeTooltip", text); }
  void setOnlineTime(int seconds) override { record("Gifts.setOnlineTime", seconds); }
  void setMoney(int gold, int silver) override { record("Gifts.setMoney", gold, silver); }
  void addReceiver(int id, const std::string& name) override { record("Gifts.addReceiver", id, name); }
  // The gifts collapse to {}, which leaves value as the only part of this line that a test can
  // check.
  void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, int value) override {
    record("Gifts.setGifts", gifts, value);
  }
  // Fixed answer: paths that depend on an active gift sheet are not reached with this double.
  bool isGiftSheetActive() override {
    record("Gifts.isGiftSheetActive");
    return false;
  }
  void setGiftImage(int id, const std::string& imageset) override { record("Gifts.setGiftImage", id, imageset); }
  void setBusy(bool busy) override { record("Gifts.setBusy", busy); }
  void setWaiting(bool waiting) override { record("Gifts.setWaiting", waiting); }
  void disableAll() override { record("Gifts.disableAll"); }
  void enableAll() override { record("Gifts.enableAll"); }
  void setItemEnabled(int n, bool enabled) override { record("Gifts.setItemEnabled", n, enabled); }
};

class RecStampBox : public IGuiStampBox {
 public:
  void show() override { record("StampBox.show"); }
  void hide() override { record("StampBox.hide"); }
  // The vector is logged as {}, for an empty box as well as for a full one.
  void setStamps(const std::vector<Gui::_tStampItem>& stamps) override { record("StampBox.setStamps", stamps); }
  void setItemImage(int stampId, const std::string& pictureFile) override {
    record("StampBox.setItemImage", stampId, pictureFile);
  }
  void setTarget(int playerId) override { record("StampBox.setTarget", playerId); }
};

class RecEmail : public IGuiEmail {
 public:
  void show() override { record("Email.show"); }
  void hide() override { record("Email.hide"); }
  // The interface returns a reference, so the value has to outlive the call; a local variable
  // would leave the caller with a dangling reference.
  const int& getBoxKind() override {
    record("Email.getBoxKind");
    // decay_t strips the const and the reference, which makes this an int initialised to 0.
    // Callers get it as const, so the box kind reads 0 in each test.
    static std::decay_t<const int&> value{};
    return value;
  }
  void reset() override { record("Email.reset"); }
  void reply(const Gui::_tEmailMsg& mail) override { record("Email.reply", mail); }
  // The ids are logged as {}, because only the vector of goods items has an overload; the line
  // does not show which mails were chosen.
  void requestDelete(int page, int pageCount, const std::vector<int>& ids) override {
    record("Email.requestDelete", page, pageCount, ids);
  }
  // The page count comes before the page here, the other way round than in requestDelete. Page 1
  // of 3 with kind 0 is logged as "Email.setEmailPage(3|1|{}|0)".
  void setEmailPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& lines, int kind) override {
    record("Email.setEmailPage", pageCount, page, lines, kind);
  }
  void showEmail(const Gui::_tEmailMsg& mail, bool notMine) override { record("Email.showEmail", mail, notMine); }
  void sendResult(bool keep, int ignored) override { record("Email.sendResult", keep, ignored); }
  // All five values are logged in parameter order, the one named unused included, so an expected
  // line has to contain it too.
  void deleteResult(bool failed, int kind, int page, int unused, int count) override {
    record("Email.deleteResult", failed, kind, page, unused, count);
  }
  void refreshList() override { record("Email.refreshList"); }
  void writeTo(int id, const std::string& name) override { record("Email.writeTo", id, name); }
  void addReceiver(int id, const std::string& name) override { record("Email.addReceiver", id, name); }
  void selectBox(const int& kind) override { record("Email.selectBox", kind); }
  void createEditor(Ci::CUiMgr* uiMgr) override { record("Email.createEditor", uiMgr); }
};

class RecToolTip : public IGuiToolTip {
 public:
  void requestInfo(int playerId) override { record("ToolTip.requestInfo", playerId); }
  // Uses the overload for player records, so the line shows id and nickname, as in
  // "ToolTip.setPlayerInfo(player 7 阿明)".
  void setPlayerInfo(const Gui::_tGuiPlayerInfo& info) override { record("ToolTip.setPlayerInfo", info); }
};

// Gives access to the window doubles it owns. Its own methods log nothing, so fetching a window
// leaves no trace and only the calls made on that window appear in the log.
class RecGuiMgr : public IGuiMgr {
 public:
  void setListener(unsigned short windowId, void* listener) override {
    (void)windowId;
    (void)listener;
  }
  int switchFrame(const std::string& frameName) override {
    (void)frameName;
    return 0;
  }
  void update(float elapsed) override { (void)elapsed; }
  void setVisible(bool show) override { (void)show; }
  // Independent of setVisible, which discards its argument.
  bool isVisible() override { return false; }
  // Returns 0 without writing to *result, so the caller's string keeps its former content.
  int executeCommand(const std::vector<std::string>& args, std::string* result) override {
    (void)args;
    (void)result;
    return 0;
  }
  void closeModalForms(bool hide) override { (void)hide; }
  int getModalCount() override { return 0; }
  std::string getRoleName(int role) override {
    (void)role;
    return {};
  }
  void registerListener(unsigned short windowId, void* listener) override {
    (void)windowId;
    (void)listener;
  }
  // Getters that return a plain nullptr do so whatever windowsShown says. To test a transaction
  // that uses another window, give that window a recording class, a member below and a getter that
  // follows the flag.
  IGuiInputSystem* getInputSystem() override { return nullptr; }
  IGuiLogin* getLogin() override { return nullptr; }
  IGuiLobbyList* getLobbyList() override { return nullptr; }
  IGuiFriendList* getFriendList() override { return nullptr; }
  IGuiMyInfo* getMyInfo() override { return nullptr; }
  IGuiChat* getChat() override { return nullptr; }
  IGuiLobbyChat* getLobbyChat() override { return nullptr; }
  IGuiSpeaker* getSpeaker() override { return nullptr; }
  IGuiSpeakerSet* getSpeakerSet() override { return nullptr; }
  IGuiSpeakerSend* getSpeakerSend() override { return nullptr; }
  IGuiRoomList* getRoomList() override { return nullptr; }
  IGuiMenu* getMenu() override { return nullptr; }
  IGuiConsole* getConsole() override { return nullptr; }
  IGuiTip* getTip() override { return nullptr; }
  // The flag is read on each call, so changing it affects the next fetch; a pointer fetched
  // earlier still reaches the double. The address belongs to a member and is valid only as long as
  // this manager lives.
  IGuiMsgBox* getMsgBox() override { return windowsShown ? &msgBox : nullptr; }
  IGuiMsgBoxConfirm* getMsgBoxConfirm() override { return nullptr; }
  IGuiMasterVideo* getMasterVideo() override { return nullptr; }
  IGuiStage* getStage() override { return nullptr; }
  IGuiSystemMenu* getSystemMenu() override { return nullptr; }
  IGuiLobbyCtrl* getLobbyCtrl() override { return nullptr; }
  IGuiRoomControl* getRoomControl() override { return nullptr; }
  IGuiFaces* getFaces() override { return nullptr; }
  IGuiFontColor* getFontColor() override { return nullptr; }
  IGuiPlayerVideo* getPlayerVideo() override { return nullptr; }
  IGuiSetSound* getSetSound() override { return nullptr; }
  IGuiGifts* getGifts() override { return windowsShown ? &gifts : nullptr; }
  IGuiSongSelect* getSongSelect() override { return nullptr; }
  IGuiSong* getSong() override { return nullptr; }
  IGuiToolTip* getToolTip() override { return windowsShown ? &toolTip : nullptr; }
  IGuiPhrase* getPhrase() override { return nullptr; }
  IGuiChatSet* getChatSet() override { return nullptr; }
  IGuiFPS* getFPS() override { return nullptr; }
  IGuiMsgTips* getMsgTips() override { return windowsShown ? &msgTips : nullptr; }
  IGuiEditAvatar* getEditAvatar() override { return nullptr; }
  IGuiRoomManager* getRoomManager() override { return windowsShown ? &roomManager : nullptr; }
  IGuiShop* getShop() override { return windowsShown ? &shop : nullptr; }
  IGuiPack* getPack() override { return nullptr; }
  IGuiGiveItem* getGiveItem() override { return nullptr; }
  IGuiGiveGifts* getGiveGifts() override { return nullptr; }
  IGuiAddFriendMsg* getAddFriendMsg() override { return nullptr; }
  IGuiEmail* getEmail() override { return windowsShown ? &email : nullptr; }
  IGuiEmailShow* getEmailShow() override { return nullptr; }
  IGuiToolTipItems* getToolTipItems() override { return nullptr; }
  IGuiRoomPswConfirm* getRoomPswConfirm() override { return nullptr; }
  IGuiAddPhrase* getAddPhrase() override { return nullptr; }
  IGuiConfirmMsg* getConfirmMsg() override { return nullptr; }
  // Shares its interface with getMsgTips but not its double: the caller gets null here, and
  // msgTips logs nothing for it.
  IGuiMsgTips* getMsgBoxLogin() override { return nullptr; }
  IGuiMsgTips* getMsgBoxLogout() override { return nullptr; }
  IGuiMsgTips* getMsgBoxReInviteToVJMic() override { return nullptr; }
  IGuiMsgTips* getMsgBoxLoginElsewhere() override { return nullptr; }
  IGuiMsgTips* getMsgBoxSpeakerPaid() override { return nullptr; }
  IGuiShopCarMsg* getShopCarMsg() override { return nullptr; }
  IGuiGreenRoomList* getGreenRoomList() override { return nullptr; }
  IGuiCreateGreenRoom* getCreateGreenRoom() override { return nullptr; }
  IGuiConfirmDelMail* getConfirmDelMail() override { return nullptr; }
  IGuiRankingList* getRankingList() override { return nullptr; }
  IGuiSetup* getSetup() override { return nullptr; }
  IGuiStampBox* getStampBox() override { return windowsShown ? &stampBox : nullptr; }
  IGuiGiftStat* getGiftStat() override { return nullptr; }
  IGuiMsgTips* getMsgBoxGetBack() override { return nullptr; }
  IGuiMissionStart* getMissionStart() override { return nullptr; }
  IGuiMissionGuide* getMissionGuide() override { return nullptr; }
  IGuiMsgTips* getMsgBoxDeleteFriend() override { return nullptr; }
  IGuiMsgTips* getMsgEmailWrite() override { return nullptr; }
  IGuiMsgTips* getMsgBoxReInviteToJoinRoom() override { return nullptr; }
  IGuiWndNotice* getWndNotice() override { return nullptr; }
  void loadExpTable(const char* dir) override { (void)dir; }
  void setFilePaths(std::string dataDir, std::string userFile) override {
    (void)dataDir;
    (void)userFile;
  }
  // Leaves no line, unlike the setMoney of the shop and of the gifts window, so a test cannot see
  // this call in the log.
  void setMoney(int gold, int silver) override {
    (void)gold;
    (void)silver;
  }
  // Held by value and public, so a test can also call a double directly, past the getters and the
  // flag.
  RecMsgTips msgTips;
  RecMsgBox msgBox;
  RecRoomManager roomManager;
  RecShop shop;
  RecGifts gifts;
  RecStampBox stampBox;
  RecEmail email;
  RecToolTip toolTip;
  bool windowsShown = true;  // false: every window is missing
};

}  // namespace txtest
