/*
 * Manages three row lists on one sheet control: the microphone queue, the users and the managers.
 * Each list is keyed by player id, and most changes build a complete row from a record and then
 * add it or replace the one with that id. Queue rows also store their position as digit images, so
 * changes to the order must be followed by renumbering. Pictures are kept per player beside the
 * lists, so a row built later still gets its picture. Clicks, searches and open or close notices
 * go to the listener, and onTick drives the two waiting marks.
 */
#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"

#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiStageWindows.h"
#include "stagecore/CUtility.h"

namespace {

const CEGUI::String kMicOrderWindow("MicOrderListCtrl");
const CEGUI::String kPlayerWindow("PlayerListCtrl");
const CEGUI::String kManagerWindow("RoomManagerListCtrl");
const char* const kFreeSong = "自由发挥（300秒）";
// CEGUI colour text, one alpha-red-green-blue value for each corner of the glyphs.
const char* const kPink = "tl:FFFF6EC7 tr:FFFF6EC7 bl:FFFF6EC7 br:FFFF6EC7";
const char* const kWhite = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";
const char* const kRed = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
const int kMasks = 6;

CEGUI::String nameWithId(const std::string& name, int id) {
  return Ci::CUtility::fmtAsCeguiString("%s(%d)", Co::CUtility::divideString(name, 0, 13, 3).c_str(), id);
}

// The first row of the player, or null.
Gui::Core::ListCtrl::Item* rowOf(const Gui::Core::ListCtrl& list, int playerId) {
  // This points at the list's own row, not a copy. Callers take the index or copy the row before
  // they remove anything, and look up again after a removal.
  const std::vector<Gui::Core::ListCtrl::Item*> found = list.findItems(playerId);
  return found.empty() ? nullptr : found.front();
}

// Null is accepted here and in setShown, so the results of panelChild and userListChild can be
// passed straight in, even when the panel is not attached.
void setEnabledOf(CEGUI::Window* window, bool enabled) {
  if (window) window->setEnabled(enabled);
}

void setShown(CEGUI::Window* window, bool visible) {
  if (window) window->setVisible(visible);
}

}  // namespace

// The four controls exist from here on, but get their windows only in onAttached. Rows can be
// handled at any time; code that touches child windows has to test isAttached first.
CGuiFormRoomControl::CGuiFormRoomControl()
    : m_sheetCtrl(new Gui::Core::SheetCtrl),
      m_micOrderList(new CGuiCtrlRoomMicOrdlist(this)),
      m_playerList(new CGuiCtrlRoomPlayerlist(this)),
      m_managerList(new CGuiCtrlRoomManagelist(this)) {}

CGuiFormRoomControl::~CGuiFormRoomControl() {
  delete m_managerList;
  delete m_playerList;
  delete m_micOrderList;
  delete m_sheetCtrl;
}

void CGuiFormRoomControl::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomControl::IListener*>(listener);
}

void CGuiFormRoomControl::searchUsers(const std::string& text) {
  if (m_listener) m_listener->onSearchUser(text);
}

void CGuiFormRoomControl::onTick(float seconds) {
  bool visible = false;
  // tick answers true when a mark has to change and puts the new state in `visible`. m_userWait
  // belongs to the user tab, m_wait to the user list.
  if (m_userWait.tick(seconds, visible)) setUserWaiting(visible);
  if (m_wait.tick(seconds, visible)) setWaiting(visible);
}

// ---- binding -------------------------------------------------------------------------------

void CGuiFormRoomControl::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kMicOrderWindow)) m_micOrderList->attachByName(kMicOrderWindow);
  if (findCeguiWindow(kPlayerWindow)) m_playerList->attachByName(kPlayerWindow);
  if (findCeguiWindow(kManagerWindow)) m_managerList->attachByName(kManagerWindow);
  if (findCeguiWindow(m_windowName + "/SheetCtrl")) m_sheetCtrl->attachByName(m_windowName + "/SheetCtrl");
  // Emptied first, as a second attach would otherwise add the three sheets again.
  m_sheetCtrl->clearSheets();
  m_sheetCtrl->addSheet(kMicOrderWindow);
  m_sheetCtrl->addSheet(kPlayerWindow);
  m_sheetCtrl->addSheet(kManagerWindow);
  m_sheetCtrl->selectSheet(1);
  // Besides switching the sheet, pressing the user tab has to reach the listener, hence a
  // subscription of its own.
  subscribeNamed(m_windowName + "/SheetCtrl/SheetButton2", CEGUI::Window::EventMouseButtonDown,
                 &CGuiFormRoomControl::evUserSheetDown, this);
}

void CGuiFormRoomControl::onDetached() {
  Gui::Core::Form::onDetached();
  m_managerList->Gui::Core::Window::detach();
  m_playerList->Gui::Core::Window::detach();
  m_micOrderList->Gui::Core::Window::detach();
  m_sheetCtrl->detach();
}

void CGuiFormRoomControl::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
  // The panel has just been raised, so the sheets are refreshed after it.
  if (m_sheetCtrl->isAttached()) m_sheetCtrl->refreshZOrder();
  // Every refresh of the order also drops the queued flag, in the form and in the queue list.
  setMicOrderFlag(false);
}

bool CGuiFormRoomControl::evUserSheetDown(const CEGUI::EventArgs&) {
  if (m_listener) m_listener->onClickedUserList();
  // True tells CEGUI that the event was handled.
  return true;
}

CEGUI::Window* CGuiFormRoomControl::panelChild(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

CEGUI::Window* CGuiFormRoomControl::userListChild(const std::string& name) const {
  return m_playerList->isAttached() ? findCeguiWindow(m_playerList->getWindowName() + "/" + name) : nullptr;
}

// ---- rows ----------------------------------------------------------------------------------

// A picture that gives no imageset leaves the row without one.
CEGUI::String CGuiFormRoomControl::stampImage(int playerId) const {
  // Reads the picture kept by setUserImage, so a player whose picture came before the row still
  // gets it.
  const auto kept = m_userImages.find(playerId);
  if (kept == m_userImages.end() || kept->second.picturePath.empty()) return CEGUI::String();
  std::string name;
  const std::string made = createImagesetFromFile(kept->second.picturePath, name);
  return made.empty() ? CEGUI::String() : Ci::CUtility::fmtAsCeguiString("set:%s image:full_image", made.c_str());
}

CGuiFormRoomControl::Item CGuiFormRoomControl::userRow(int id, const std::string& name, int level, int role, int vip,
                                                       int beauty, bool member) const {
  // The id in numbers[0] is the key by which rowOf finds the row again.
  Item row;
  row.numbers = {id};
  row.texts = {nameWithId(name, id), Ci::CUtility::fmtAsCeguiString("%d 级", level)};
  // Only rows of the user list get a colour of their own. The beauty flag beats the vip level:
  // pink for flag 1, white for a vip below 1, red for the others.
  if (!member) row.textColours = {beauty == 1 ? kPink : vip < 1 ? kWhite : kRed};
  // The beauty flag again wins, with 6. Otherwise a vip below 1 gives 0, and each hundred the next
  // badge: 50 gives 1, 100 gives 2, 250 gives 3.
  const int badge = beauty == 1 ? 6 : vip < 1 ? 0 : vip / 100 + 1;
  // Roles 1004 and 1005 give -1 and 1006 gives 0; the others count up from 999, so 1000 gives 1
  // and 1003 gives 4.
  const int icon = role == 1004 || role == 1005 ? -1 : role == 1006 ? 0 : role - 999;
  row.dynamicImages = {badge, icon};
  row.images = {stampImage(id)};
  return row;
}

CGuiFormRoomControl::Item CGuiFormRoomControl::micOrderRow(const Gui::_tGuiRoomMicInfo& mic) const {
  Item row;
  row.numbers = {mic.playerId};
  row.texts = {nameWithId(mic.name, mic.playerId),
               Ci::CUtility::mbc2CeguiString(mic.songName.empty() ? kFreeSong : mic.songName)};
  // Slots 0 to 2 are for the position digits and slot 3 for the state, which stays -1 unless it is
  // 1, 2 or 4. The digits are left open here, so a row that enters the queue needs
  // renumberMicOrder afterwards.
  row.dynamicImages = {-1, -1, -1, -1};
  switch (mic.state) {
    case 1: row.dynamicImages[3] = 0; break;
    case 2: row.dynamicImages[3] = 1; break;
    case 4: row.dynamicImages[3] = 2; break;
    default: break;
  }
  row.images = {stampImage(mic.playerId)};
  return row;
}

// Row 0 shows 9; rows 1 to 9 their index less one; from row 10 on the tens less one and
// the units.
void CGuiFormRoomControl::setPositionDigits(Item& row, int index) {
  // Short rows are filled up to four slots; in longer ones slot 3, the state, stays untouched.
  if (row.dynamicImages.size() < 3) row.dynamicImages.resize(4, -1);
  if (index < 10) {
    row.dynamicImages[0] = index == 0 ? 9 : index - 1;
    row.dynamicImages[1] = -1;
    row.dynamicImages[2] = -1;
  } else {
    row.dynamicImages[0] = -1;
    // Row 12 gives 0 for the tens and 2 for the units; row 30 gives 2 and 0. Slot 0 is emptied, as
    // it serves only the rows below 10.
    row.dynamicImages[1] = index / 10 - 1;
    row.dynamicImages[2] = index % 10;
  }
}

// The digits are stored in the rows and do not follow a change of order by themselves, so each row
// is copied, given the digits of its present index and written back.
void CGuiFormRoomControl::renumberMicOrder() {
  for (int i = 0; i < m_micOrderList->getItemCount(); ++i) {
    Item row = *m_micOrderList->getItem(i);
    setPositionDigits(row, i);
    m_micOrderList->setItem(i, row, true);
  }
}

// The row of the same key is replaced; else it goes to `position` (0 the top, -1 the end)
// or right after the row of `afterId`, the end when there is none.
void CGuiFormRoomControl::upsert(Gui::Core::ListCtrl& list, const Item& row, int position, int afterId) {
  // The row must carry at least one number, as front() on an empty vector is undefined.
  const int id = row.numbers.front();
  // A player already listed keeps his place: position and afterId count only for a new row, so
  // addUserFront does not move a known user to the top.
  if (Item* old = rowOf(list, id)) {
    list.setItem(old->index, row, true);
    return;
  }
  if (position == 0) {
    list.insertItem(0, row);
    return;
  }
  if (afterId != 0) {
    if (Item* after = rowOf(list, afterId)) {
      list.insertItem(after->index + 1, row);
      return;
    }
  }
  list.addItem(row, true);
}

// Unlike upsert this never adds a row, so a late update for a player who has left does not bring
// him back.
void CGuiFormRoomControl::replaceIfFound(Gui::Core::ListCtrl& list, const Item& row) {
  if (Item* old = rowOf(list, row.numbers.front())) list.setItem(old->index, row, true);
}

// ---- the interface -------------------------------------------------------------------------

void CGuiFormRoomControl::updatePlayerInfo(const Gui::_tGuiPlayerInfo&) {}

// Empties the lists but not m_userImages, so players who return get their pictures again. The flag
// is cleared on the control the manager knows, and on this form only when there is none.
void CGuiFormRoomControl::clear() {
  m_playerList->clear();
  m_managerList->clear();
  m_micOrderList->clear();
  IGuiRoomControl* control = m_mgr ? m_mgr->getRoomControl() : nullptr;
  (control ? control : this)->setMicOrderFlag(false);
  if (IGuiStage* stage = m_mgr ? m_mgr->getStage() : nullptr) stage->setMicOff(false);
}

// The last two arguments of upsert, -1 and 0, mean the end of the list with no row to follow; the
// `false` before them marks a user row, which gets a name colour.
void CGuiFormRoomControl::addUser(const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_playerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, false), -1, 0);
}

void CGuiFormRoomControl::addUserFront(const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_playerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, false), 0, 0);
}

void CGuiFormRoomControl::insertUserAfter(int afterId, const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_playerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, false), -1, afterId);
}

void CGuiFormRoomControl::addMember(const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_managerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, true), -1, 0);
}

void CGuiFormRoomControl::addMemberFront(const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_managerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, true), 0, 0);
}

void CGuiFormRoomControl::insertMemberAfter(int afterId, const Gui::_tGuiRoomUserInfo& u) {
  upsert(*m_managerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, true), -1, afterId);
}

void CGuiFormRoomControl::addMicOrder(const Gui::_tGuiRoomMicInfo& mic) {
  // Works on a copy, since the texts are shortened before the row is built and the caller's record
  // must stay as it is.
  Gui::_tGuiRoomMicInfo cut = mic;
  cut.songName = Co::CUtility::divideString(mic.songName, 0, 19, 3);
  cut.name = Co::CUtility::divideString(mic.name, 0, 13, 3);
  upsert(*m_micOrderList, micOrderRow(cut), -1, 0);
  // The row just built has no digits yet, even when it replaced an old one.
  renumberMicOrder();
}

void CGuiFormRoomControl::removeUser(int id) {
  if (Item* old = rowOf(*m_playerList, id)) m_playerList->removeItem(old->index);
  // Selector 2 limits this to the user list and leaves the kept picture alone; only selector 0
  // forgets it.
  clearUserImage(id, 2);
}

void CGuiFormRoomControl::removeMember(int id) {
  if (Item* old = rowOf(*m_managerList, id)) m_managerList->removeItem(old->index);
  clearUserImage(id, 3);
}

void CGuiFormRoomControl::removeMicOrder(int id, int /*unused*/) {
  if (Item* old = rowOf(*m_micOrderList, id)) {
    // The index is saved because the row is gone after the next call.
    const int index = old->index;
    m_micOrderList->removeItem(index);
    // Only the rows behind the gap have moved up, so only they need new digits; 4 makes
    // moveMicOrder redraw a row in place.
    for (int i = index; i < m_micOrderList->getItemCount(); ++i) {
      const Item* row = m_micOrderList->getItem(i);
      if (row && !row->numbers.empty()) moveMicOrder(row->numbers[0], 4);
    }
  }
  clearUserImage(id, 1);
}

void CGuiFormRoomControl::updateUserState(const Gui::_tGuiPlayerInfo& p) {
  replaceIfFound(*m_playerList, userRow(p.playerId, p.nickname, p.level, p.roomRole, p.vipLevel, p.beautyFlag, false));
}

void CGuiFormRoomControl::updateUser(const Gui::_tGuiRoomUserInfo& u) {
  replaceIfFound(*m_playerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, false));
}

void CGuiFormRoomControl::updateMemberState(const Gui::_tGuiPlayerInfo& p) {
  replaceIfFound(*m_managerList, userRow(p.playerId, p.nickname, p.level, p.roomRole, p.vipLevel, p.beautyFlag, true));
}

void CGuiFormRoomControl::updateMember(const Gui::_tGuiRoomUserInfo& u) {
  replaceIfFound(*m_managerList, userRow(u.userId, u.name, u.level, u.role, u.vipLevel, u.beautyFlag, true));
}

void CGuiFormRoomControl::updateMicOrderState(const Gui::_tGuiPlayerInfo& p) {
  Item* old = rowOf(*m_micOrderList, p.playerId);
  if (!old || old->texts.empty()) return;
  // Starts from the row as it stands, so the song, state, digits and picture survive; only the
  // name changes.
  Item row = *old;
  row.texts[0] = nameWithId(p.nickname, p.playerId);
  m_micOrderList->setItem(old->index, row, true);
}

void CGuiFormRoomControl::updateMicOrder(const Gui::_tGuiRoomMicInfo& mic) {
  // Without a row there is nothing to replace, and the renumbering is saved.
  if (!rowOf(*m_micOrderList, mic.playerId)) return;
  replaceIfFound(*m_micOrderList, micOrderRow(mic));
  renumberMicOrder();
}

void CGuiFormRoomControl::setMicOrderFlag(bool queued) {
  // The form and the queue list each hold this flag and are kept in step here.
  m_inMicOrder = queued;
  m_micOrderList->setInMicOrder(queued);
}

// No move reaches row 0: up and to the top stop at row 1.
void CGuiFormRoomControl::moveMicOrder(int id, int how) {
  // `how` is 0 for one up, 1 for row 1, 2 for one down and 3 for the end; a larger value moves
  // nothing and only redraws the digits. An unknown id is ignored.
  Item* old = rowOf(*m_micOrderList, id);
  if (!old) return;
  const int index = old->index;
  const int count = m_micOrderList->getItemCount();
  int to = index;
  switch (how) {
    case 0:
      if (index < 2) return;
      to = index - 1;
      break;
    case 1: to = 1; break;
    case 2:
      if (index >= count - 1) return;
      to = index + 1;
      break;
    case 3: to = count - 1; break;
    default: break;
  }
  // Catches a move to row 1 in a queue of one row, where the target 1 equals the count.
  if (to >= count) return;
  // Copied before the removal below, which takes the original out of the list.
  Item row = *old;
  setPositionDigits(row, to);
  if (how > 3) {
    m_micOrderList->setItem(index, row, true);
    return;
  }
  m_micOrderList->removeItem(index);
  // `to` is the final index and needs no correction for the removal: moving row 1 of five down
  // gives 2, the old row 2 slips to 1, and inserting at 2 lands right behind it.
  m_micOrderList->insertItem(to, row);
  renumberMicOrder();
}

void CGuiFormRoomControl::insertMicOrder(int afterId, const Gui::_tGuiRoomMicInfo& mic) {
  const int id = mic.playerId;
  if (id == 0) return;
  // An entry that follows nobody, or itself, goes to the very top, row 0, which moveMicOrder does
  // not reach. Its old row is removed first so that the player is listed once.
  if (afterId == 0 || afterId == id) {
    if (Item* own = rowOf(*m_micOrderList, id)) m_micOrderList->removeItem(own->index);
    Gui::_tGuiRoomMicInfo cut = mic;
    cut.songName = Co::CUtility::divideString(mic.songName, 0, 19, 3);
    cut.name = Co::CUtility::divideString(mic.name, 0, 13, 3);
    m_micOrderList->insertItem(0, micOrderRow(cut));
  } else if (afterId > 0) {
    if (rowOf(*m_micOrderList, afterId)) {
      // The entry's old row goes first: two rows of one player would leave a ghost.
      if (Item* own = rowOf(*m_micOrderList, id)) m_micOrderList->removeItem(own->index);
      // Looked up again because the removal may have shifted it: with the own row at 1 and the
      // other at 3, the other is now at 2 and the entry goes to 3. It cannot be missing, as the
      // two ids differ in this branch.
      m_micOrderList->insertItem(rowOf(*m_micOrderList, afterId)->index + 1, micOrderRow(mic));
    } else if (Item* own = rowOf(*m_micOrderList, id)) {
      // The row to follow is not there, so a known player is updated where he stands; an unknown
      // one is dropped below.
      m_micOrderList->setItem(own->index, micOrderRow(mic), true);
    } else {
      return;
    }
  }
  renumberMicOrder();
}

void CGuiFormRoomControl::setMicButtonsEnabled(bool micButton, bool managerButton) {
  // Each button lies inside its list's window, so each list is tested on its own.
  if (m_micOrderList->isAttached())
    setEnabledOf(findCeguiWindow(m_micOrderList->getWindowName() + "/Button1"), micButton);
  if (m_managerList->isAttached())
    setEnabledOf(findCeguiWindow(m_managerList->getWindowName() + "/Button1"), managerButton);
}

// Hides only the tab button; the manager rows stay and can still be updated.
void CGuiFormRoomControl::hideMemberSheet() { setShown(panelChild("SheetCtrl/SheetButton3"), false); }

void CGuiFormRoomControl::showMemberSheet() { setShown(panelChild("SheetCtrl/SheetButton3"), true); }

void CGuiFormRoomControl::setUserImage(Gui::_tGuiUserStamp stamp, int playerId) {
  std::string name, made;
  // The imageset is made once and then shared by the player's rows in the three lists.
  if (!stamp.picturePath.empty()) made = createImagesetFromFile(stamp.picturePath, name);
  if (!made.empty()) {
    const CEGUI::String image = Ci::CUtility::fmtAsCeguiString("set:%s image:full_image", made.c_str());
    // The casts give the braces one common element type, which the loop needs to deduce its list.
    for (Gui::Core::ListCtrl* list :
         {static_cast<Gui::Core::ListCtrl*>(m_playerList), static_cast<Gui::Core::ListCtrl*>(m_micOrderList),
          static_cast<Gui::Core::ListCtrl*>(m_managerList)}) {
      if (Item* old = rowOf(*list, playerId)) {
        Item row = *old;
        row.images = {image};
        list->setItem(old->index, row, true);
      }
    }
  }
  // Kept even when no row was found or no image could be made, for stampImage to use when a row is
  // built later. A stamp without a picture thus changes no row shown now, but later rows come
  // without one.
  m_userImages[playerId] = stamp;
}

void CGuiFormRoomControl::clearUserImage(int playerId, int which) {
  // The order fixes the meaning of `which`: 1 the queue, 2 the users, 3 the managers. 0 means all
  // three and also forgets the kept picture.
  Gui::Core::ListCtrl* const lists[] = {m_micOrderList, m_playerList, m_managerList};
  for (int n = 1; n <= 3; ++n) {
    if (which != 0 && which != n) continue;
    Gui::Core::ListCtrl& list = *lists[n - 1];
    if (Item* old = rowOf(list, playerId)) {
      Item row = *old;
      row.images = {CEGUI::String()};
      list.setItem(old->index, row, true);
    }
  }
  if (which == 0) m_userImages.erase(playerId);
}

void CGuiFormRoomControl::setUserCount(int count) {
  if (CEGUI::Window* button = panelChild("SheetCtrl/SheetButton2"))
    button->setText(Ci::CUtility::fmtAsCeguiString("用户 %d", count));
}

// Turning it on shows nothing by itself; the mark then follows from onTick. Turning it off hides
// the mark at once, without waiting for a tick.
void CGuiFormRoomControl::setUserBusy(bool busy) {
  m_userWait.setBusy(busy);
  if (!busy) setUserWaiting(false);
}

void CGuiFormRoomControl::setUserWaiting(bool visible) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/SheetCtrl/SheetButton2", visible);
}

// Works like setUserBusy, but for the mark over the user list.
void CGuiFormRoomControl::setBusy(bool busy) {
  m_wait.setBusy(busy);
  if (!busy) setWaiting(false);
}

void CGuiFormRoomControl::setWaiting(bool visible) {
  if (m_playerList->isAttached()) Gui::CWaitMarks::show(m_playerList->getWindowName(), visible);
}

// Off: the sheet buttons, the search box and its button disabled, the masks over the rows.
void CGuiFormRoomControl::setAllEnabled(bool enabled) {
  for (const char* button : {"SheetCtrl/SheetButton1", "SheetCtrl/SheetButton2", "SheetCtrl/SheetButton3"})
    setEnabledOf(panelChild(button), enabled);
  // The masks are the reverse of the controls: Mask1 to Mask6 are visible exactly when the rest is
  // disabled. They are children of the user list, so nothing happens to them while that list is
  // unattached.
  for (int n = 1; n <= kMasks; ++n) setShown(userListChild("Mask" + std::to_string(n)), !enabled);
  setEnabledOf(userListChild("Edit1"), enabled);
  setEnabledOf(userListChild("Button1"), enabled);
}

void CGuiFormRoomControl::disableAll() { setAllEnabled(false); }

void CGuiFormRoomControl::enableAll() { setAllEnabled(true); }

void CGuiFormRoomControl::setUserSheetEnabled(bool enabled) {
  // Touches only the user tab; the search box and the masks stay as they are.
  setEnabledOf(panelChild("SheetCtrl/SheetButton2"), enabled);
}

// Mind the sense of the flag: true hides the mask, false shows it. The masks count from 1.
void CGuiFormRoomControl::setMaskVisible(int n, bool hidden) {
  setShown(userListChild("Mask" + std::to_string(n)), !hidden);
}

void CGuiFormRoomControl::notifyOpen() {
  if (m_listener) m_listener->onOpen();
}

void CGuiFormRoomControl::notifyClose() {
  if (m_listener) m_listener->onClose();
}

// The rows that userRow builds carry a single number, the player id.
void CGuiFormRoomControl::sortMembers(int column) { m_managerList->sortByNumber(column, true); }
