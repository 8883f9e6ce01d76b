/*
 * Six thin adapters turn calls on a window interface into either a stored closure or an immediate
 * call. An override that goes through keep picks a key: the empty key stores each call in turn,
 * while a named key drops the earlier call under it and puts the new one at the end of the queue.
 * An override that goes through made has the queue replayed first, so its own call comes last and
 * meets a window that is up to date. Setters of one window share one queue, so the order of calls
 * across different setters counts.
 */
#pragma once
// The lobby's pop-ups that are made at their first show: the song library, the room
// manager, the mail window, the bag, the practice-room tab and the room's gift statistics.
// Each keeps what it is given until then (CDeferredWindow); showing it, or asking it for an
// answer, makes it. The shop is made with the lobby: its layout brings the preview window
// the states draw the own avatar into before it shows.
#include <string>
#include <vector>

#include "gui/IGuiLobbyWindows.h"
#include "gui/IGuiRoomWindows.h"
#include "gui/IGuiSocialWindows.h"
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/DeferredWindow.h"

namespace Gui {

// Whole lists and states are keyed, so only the last one is replayed. Changes to single songs use
// the empty key, because each of them builds on the ones before.
class CDeferredSong : public CDeferredWindow<IGuiSong> {
 public:
  using CDeferredWindow<IGuiSong>::CDeferredWindow;

  void loadSongList(int mode, int total, const _tUISongInfoList* songs) override {
    // A null list is dropped here, and a list kept earlier for the same mode stays in the queue.
    if (!songs) return;
    // The closure may run long after the caller's list is gone, and [=] would copy only the
    // pointer. The copy lives in the closure, so the pointer the window gets is good only while
    // the call runs.
    const _tUISongInfoList copy = *songs;
    // One list is kept per mode. Lists for mode 0, mode 1 and mode 0 again leave two entries,
    // "songs1" and then "songs0", the latter with the newer list.
    keep("songs" + std::to_string(mode), [=](IGuiSong& w) { w.loadSongList(mode, total, &copy); });
  }
  void setNameList(int unused, int total, const _tUISingerInfoList* singers) override {
    if (!singers) return;
    const _tUISingerInfoList copy = *singers;
    keep("names", [=](IGuiSong& w) { w.setNameList(unused, total, &copy); });
  }
  // The window answers 0 whatever it is given.
  int refreshSong(int unused, const _tUISongInfo* song) override {
    if (!song) return 0;
    // Copied for the same reason as in loadSongList: the stored call must not depend on the
    // caller's object.
    const _tUISongInfo copy = *song;
    keep("", [=](IGuiSong& w) { w.refreshSong(unused, &copy); });
    return 0;
  }
  // The empty key keeps removals and additions in the order they came. Under a shared key,
  // removing a song and adding it again would shrink to one of the two steps.
  void removeSong(int mode, int songId) override {
    keep("", [=](IGuiSong& w) { w.removeSong(mode, songId); });
  }
  void addOrUpdateSong(int mode, const _tUISongInfo* song) override {
    if (!song) return;
    const _tUISongInfo copy = *song;
    keep("", [=](IGuiSong& w) { w.addOrUpdateSong(mode, &copy); });
  }
  // [=] copies the object behind a reference parameter, so all four tables are stored whole and
  // later changes on the caller's side do not reach the kept call.
  void setCategoryNames(const CategoryTable& table1, const CategoryTable& table2, const CategoryTable& table3,
                        const CategoryTable& table4) override {
    keep("categories", [=](IGuiSong& w) { w.setCategoryNames(table1, table2, table3, table4); });
  }
  void setCategoryCounts(const CategoryCounts& counts1, const CategoryCounts& counts2, const CategoryCounts& counts3,
                         const CategoryCounts& counts4) override {
    keep("counts", [=](IGuiSong& w) { w.setCategoryCounts(counts1, counts2, counts3, counts4); });
  }
  // No tab is chosen before the window's first show.
  int getCurrentTab() override {
    // Asking for the tab does not make the window, unlike getBoxKind of the mail window. Once it
    // is made, the pointer still comes from the maker at each call and may be null, which also
    // answers -1.
    if (!isMade()) return -1;
    IGuiSong* w = made();
    return w ? w->getCurrentTab() : -1;
  }
  void setOrderDisabled(bool disabled) override {
    keep("order", [=](IGuiSong& w) { w.setOrderDisabled(disabled); });
  }
  // made replays the queue first, including a kept hide, so showModal acts last and the window
  // ends up shown.
  void showModal(int mode) override {
    if (IGuiSong* w = made()) w->showModal(mode);
  }
  // Repeated hides share the key "shown" and take one place in the queue, and hiding does not make
  // the window.
  void hide() override {
    keep("shown", [](IGuiSong& w) { w.hide(); });
  }
  void setBusy(bool busy) override {
    keep("busy", [=](IGuiSong& w) { w.setBusy(busy); });
  }
  void setWaiting(bool waiting) override {
    keep("waiting", [=](IGuiSong& w) { w.setWaiting(waiting); });
  }
  // Both calls share the key "all", so the last one wins and moves to the end. For disableAll,
  // setOrderDisabled(false), disableAll the queue becomes "order", "all": the window is disabled
  // last, just as the caller left it. Replacing the entry in its old place would reverse the two.
  void disableAll() override {
    keep("all", [](IGuiSong& w) { w.disableAll(); });
  }
  void enableAll() override {
    keep("all", [](IGuiSong& w) { w.enableAll(); });
  }
  void reserved(int value1, int value2) override {
    keep("", [=](IGuiSong& w) { w.reserved(value1, value2); });
  }
};

class CDeferredRoomManager : public CDeferredWindow<IGuiRoomManager> {
 public:
  using CDeferredWindow<IGuiRoomManager>::CDeferredWindow;
  using W = IGuiRoomManager;

  // One entry is kept per player id, so repeated reports on player 7 cost one place under
  // "player7". The newest report also moves behind any addMember call made in between.
  void updatePlayerInfo(const _tGuiPlayerInfo& info) override {
    keep("player" + std::to_string(info.playerId), [=](W& w) { w.updatePlayerInfo(info); });
  }
  void show() override {
    if (W* w = made()) w->show();
  }
  void hide() override {
    keep("shown", [](W& w) { w.hide(); });
  }
  // A window not made has never shown.
  bool isVisible() override {
    // The check comes before made, since made would build the window just to answer.
    if (!isMade()) return false;
    W* w = made();
    return w && w->isVisible();
  }
  // This does not empty the queue. Entries added earlier are still replayed and then cleared by
  // this call at its place in the order, and entries added later survive it.
  void clear() override {
    keep("", [](W& w) { w.clear(); });
  }
  void setRoomSet(const _tGuiRoomSet& settings) override {
    keep("set", [=](W& w) { w.setRoomSet(settings); });
  }
  // Each member takes a place in the queue. With an empty queue, 256 members are kept and the
  // 257th makes the window, which then receives all 257 in order; further members go straight to
  // it.
  void addMember(const _tGuiRoomMemberMgr& member) override {
    keep("", [=](W& w) { w.addMember(member); });
  }
  void removeMember(int playerId) override {
    keep("", [=](W& w) { w.removeMember(playerId); });
  }
  void setMemberRole(int playerId, int role) override {
    keep("", [=](W& w) { w.setMemberRole(playerId, role); });
  }
  void addApply(const _tGuiRoomMemberApply& apply) override {
    keep("", [=](W& w) { w.addApply(apply); });
  }
  void removeApply(int playerId) override {
    keep("", [=](W& w) { w.removeApply(playerId); });
  }
  void addBlack(const _tGuiRoomBlack& black) override {
    keep("", [=](W& w) { w.addBlack(black); });
  }
  void removeBlack(int playerId) override {
    keep("", [=](W& w) { w.removeBlack(playerId); });
  }
  void refreshBlacks() override {
    keep("", [](W& w) { w.refreshBlacks(); });
  }
  // Texts and notice have separate keys, so both are replayed, in the order of their last calls. A
  // notice set after the texts is therefore also applied after them.
  void setRoomTexts(const std::string& notice, const std::string& welcome) override {
    keep("texts", [=](W& w) { w.setRoomTexts(notice, welcome); });
  }
  void setRoomNotice(const std::string& text) override {
    keep("notice", [=](W& w) { w.setRoomNotice(text); });
  }
  void setMemberButtonsEnabled(bool button2, bool button3, bool button4) override {
    keep("memberButtons", [=](W& w) { w.setMemberButtonsEnabled(button2, button3, button4); });
  }
  void setApplyButtonsEnabled(bool button3, bool button4) override {
    keep("applyButtons", [=](W& w) { w.setApplyButtonsEnabled(button3, button4); });
  }
  void setNoticeButtonEnabled(bool enabled) override {
    keep("noticeButton", [=](W& w) { w.setNoticeButtonEnabled(enabled); });
  }
  void setBlackButtonsEnabled(bool button2, bool button3) override {
    keep("blackButtons", [=](W& w) { w.setBlackButtonsEnabled(button2, button3); });
  }
  void setIconButtonEnabled(bool enabled) override {
    keep("iconButton", [=](W& w) { w.setIconButtonEnabled(enabled); });
  }
  // The item number is part of the key. With one key for all items, locking item 2 would erase the
  // kept state of item 1.
  void setRoomSetItemLocked(int item, bool locked) override {
    keep("setItem" + std::to_string(item), [=](W& w) { w.setRoomSetItemLocked(item, locked); });
  }
  void setMemberButtonsLocked(bool member, bool assistant, bool host, bool deputy, bool removal) override {
    keep("memberLocks", [=](W& w) { w.setMemberButtonsLocked(member, assistant, host, deputy, removal); });
  }
  void setMemberReady(bool ready) override {
    keep("ready", [=](W& w) { w.setMemberReady(ready); });
  }
  void setApplyLocked(bool locked) override {
    keep("applyLock", [=](W& w) { w.setApplyLocked(locked); });
  }
  void setRoomTextItemLocked(int item, bool locked) override {
    keep("textItem" + std::to_string(item), [=](W& w) { w.setRoomTextItemLocked(item, locked); });
  }
  void setBlackLocked(bool locked) override {
    keep("blackLock", [=](W& w) { w.setBlackLocked(locked); });
  }
  void showSharePage(bool shown) override {
    keep("sharePage", [=](W& w) { w.showSharePage(shown); });
  }
  void addShareLog(const _tGuiRoomShareLog& log) override {
    keep("", [=](W& w) { w.addShareLog(log); });
  }
  void clearShareLogs() override {
    keep("", [](W& w) { w.clearShareLogs(); });
  }
  void setShareIncome(int income) override {
    keep("income", [=](W& w) { w.setShareIncome(income); });
  }
  void setShareButtonEnabled(bool enabled) override {
    keep("shareButton", [=](W& w) { w.setShareButtonEnabled(enabled); });
  }
  void setRoomPassword(const std::string& password) override {
    keep("password", [=](W& w) { w.setRoomPassword(password); });
  }
  void setRoomIcon(const std::string& icon) override {
    keep("icon", [=](W& w) { w.setRoomIcon(icon); });
  }
  void setPageRequest(int page, bool enabled) override {
    keep("page" + std::to_string(page), [=](W& w) { w.setPageRequest(page, enabled); });
  }
  // The empty key stores shown and hidden notices one by one, so the window receives the whole
  // sequence and not just the last of them.
  void notifyShown() override {
    keep("", [](W& w) { w.notifyShown(); });
  }
  void notifyHidden() override {
    keep("", [](W& w) { w.notifyHidden(); });
  }
};

class CDeferredEmail : public CDeferredWindow<IGuiEmail> {
 public:
  using CDeferredWindow<IGuiEmail>::CDeferredWindow;
  using W = IGuiEmail;

  void show() override {
    if (W* w = made()) w->show();
  }
  void hide() override {
    keep("shown", [](W& w) { w.hide(); });
  }
  // The answer is a reference, so the fallback must outlive the call; hence the static zero for a
  // window that cannot be made. Asking makes the window.
  const int& getBoxKind() override {
    static const int kNone = 0;
    W* w = made();
    return w ? w->getBoxKind() : kNone;
  }
  void reset() override {
    keep("", [](W& w) { w.reset(); });
  }
  // Replying, writing, opening a mail and asking for deletion act at once through made. Pages and
  // results received before are replayed ahead of them.
  void reply(const _tEmailMsg& mail) override {
    if (W* w = made()) w->reply(mail);
  }
  void requestDelete(int page, int pageCount, const std::vector<int>& ids) override {
    if (W* w = made()) w->requestDelete(page, pageCount, ids);
  }
  // Every page given is kept, not just the last as in the bag's setItems, and each counts towards
  // the limit of kept calls.
  void setEmailPage(int pageCount, int page, const std::vector<_tEmailList>& lines, int kind) override {
    keep("", [=](W& w) { w.setEmailPage(pageCount, page, lines, kind); });
  }
  void showEmail(const _tEmailMsg& mail, bool notMine) override {
    if (W* w = made()) w->showEmail(mail, notMine);
  }
  void sendResult(bool keepText, int ignored) override {
    keep("", [=](W& w) { w.sendResult(keepText, ignored); });
  }
  void deleteResult(bool failed, int kind, int page, int unused, int count) override {
    keep("", [=](W& w) { w.deleteResult(failed, kind, page, unused, count); });
  }
  void refreshList() override {
    keep("", [](W& w) { w.refreshList(); });
  }
  void writeTo(int id, const std::string& name) override {
    if (W* w = made()) w->writeTo(id, name);
  }
  void addReceiver(int id, const std::string& name) override {
    keep("", [=](W& w) { w.addReceiver(id, name); });
  }
  // The value is taken now, so a later change of the variable behind the reference does not alter
  // the kept selection.
  void selectBox(const int& kind) override {
    const int box = kind;
    keep("", [=](W& w) { w.selectBox(box); });
  }
  // Only the pointer is kept here, not the object. The interface manager must still exist when the
  // window is made.
  void createEditor(Ci::CUiMgr* uiMgr) override {
    keep("", [=](W& w) { w.createEditor(uiMgr); });
  }
};

class CDeferredPack : public CDeferredWindow<IGuiPack> {
 public:
  using CDeferredWindow<IGuiPack>::CDeferredWindow;
  using W = IGuiPack;

  void show() override {
    if (W* w = made()) w->show();
  }
  void hide() override {
    keep("shown", [](W& w) { w.hide(); });
  }
  // A bag not made has no query to send again: its first show queries the bag.
  void requery() override {
    if (!isMade()) return;
    if (W* w = made()) w->requery();
  }
  void setMoney(int gold, int silver) override {
    keep("money", [=](W& w) { w.setMoney(gold, silver); });
  }
  // Only the last page is kept. An updateItem call made before that page is replayed before it,
  // one made after it follows it.
  void setItems(int pageCount, int page, const std::vector<_tPackItem>& items) override {
    keep("items", [=](W& w) { w.setItems(pageCount, page, items); });
  }
  void updateItem(const _tPackItem& item) override {
    keep("", [=](W& w) { w.updateItem(item); });
  }
  void setItems2(int pageCount, int page, const std::vector<_tPackItem>& items) override {
    keep("items2", [=](W& w) { w.setItems2(pageCount, page, items); });
  }
  void updateItem2(const _tPackItem& item) override {
    keep("", [=](W& w) { w.updateItem2(item); });
  }
  // One image is kept per item id; a later imageset for the same id replaces the earlier one.
  void setItemImage(int id, const std::string& imageset) override {
    keep("image" + std::to_string(id), [=](W& w) { w.setItemImage(id, imageset); });
  }
  void refreshAfterRemove(int ignored1, int ignored2) override {
    if (W* w = made()) w->refreshAfterRemove(ignored1, ignored2);
  }
  // A query has to go out now, so it makes the window when needed and is not kept.
  void queryCurrentPage() override {
    if (W* w = made()) w->queryCurrentPage();
  }
  void queryItem(int itemId) override {
    if (W* w = made()) w->queryItem(itemId);
  }
};

// The lobby's practice-room tab: made when it shows; its reports come from the window made.
class CDeferredGreenRoomList : public CDeferredWindow<IGuiGreenRoomList> {
 public:
  using CDeferredWindow<IGuiGreenRoomList>::CDeferredWindow;
  using W = IGuiGreenRoomList;

  void show() override {
    if (W* w = made()) w->show();
  }
  void showWindow() override {
    if (W* w = made()) w->showWindow();
  }
  void hide() override {
    keep("shown", [](W& w) { w.hide(); });
  }
  // Rooms are kept one by one and replayed after the window's creation is complete. The clearing
  // done in refreshGreenRoomList therefore happens before them and does not remove them.
  void addRoom(const _tGuiRoomInfo& room) override {
    keep("", [=](W& w) { w.addRoom(room); });
  }
  void showSearchResult(const int& result, const std::vector<std::string>& keys) override {
    const int value = result;
    keep("", [=](W& w) { w.showSearchResult(value, keys); });
  }
  void clearRooms() override {
    keep("", [](W& w) { w.clearRooms(); });
  }
  void removeRoom(int roomId) override {
    keep("", [=](W& w) { w.removeRoom(roomId); });
  }
  void setBusy(bool busy) override {
    keep("busy", [=](W& w) { w.setBusy(busy); });
  }
  void setWaiting(bool waiting) override {
    keep("waiting", [=](W& w) { w.setWaiting(waiting); });
  }
  // Shares the key "all" with enableAll and moves to the end on each call, so its order against
  // setButtonEnabled stays the caller's.
  void disableAll() override {
    keep("all", [](W& w) { w.disableAll(); });
  }
  void enableAll() override {
    keep("all", [](W& w) { w.enableAll(); });
  }
  void setButtonEnabled(int n, bool enabled) override {
    keep("button" + std::to_string(n), [=](W& w) { w.setButtonEnabled(n, enabled); });
  }
  void refresh() override {
    if (W* w = made()) w->refresh();
  }
  void notifyClose() override {
    if (W* w = made()) w->notifyClose();
  }
};

// The room's gift statistics: made when it shows or is asked for its lines.
class CDeferredGiftStat : public CDeferredWindow<IGuiGiftStat> {
 public:
  using CDeferredWindow<IGuiGiftStat>::CDeferredWindow;
  using W = IGuiGiftStat;

  void show() override {
    if (W* w = made()) w->show();
  }
  void hide() override {
    keep("shown", [](W& w) { w.hide(); });
  }
  void setSentStat(const std::vector<_GiftStatInfo>& stats) override {
    keep("sent", [=](W& w) { w.setSentStat(stats); });
  }
  void setReceivedStat(const std::vector<_GiftStatInfo>& stats) override {
    keep("received", [=](W& w) { w.setReceivedStat(stats); });
  }
  // Lines are additive, so each is kept. The three texts are copied into the closure.
  void addStatItem(const std::string& text1, int key, int amount, const std::string& text2, int value,
                   const std::string& text3) override {
    keep("", [=](W& w) { w.addStatItem(text1, key, amount, text2, value, text3); });
  }
  // When the window cannot be made, the caller's vector is left as it was passed in.
  void getStatItems(std::vector<_GiftStatItemInfo>& items) override {
    if (W* w = made()) w->getStatItems(items);
  }
  void clear() override {
    keep("", [](W& w) { w.clear(); });
  }
  // Lines kept before this call are still replayed and then cleared; lines added after it remain.
  void clearStatItems() override {
    keep("", [](W& w) { w.clearStatItems(); });
  }
};

}  // namespace Gui
