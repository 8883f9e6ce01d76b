/*
 * Turns friend records into list rows and passes clicks, row buttons and search text on to the
 * window's listener. setFriend gives each row its player id, lobby and room as numbers in that
 * order; the row's button and the tooltip read them back by position, so the layout must stay the
 * same in all three places. A search runs through onEditChanged, which also switches the search
 * button's images, and onButton reaches the same path by emptying the box.
 */
#include "vela_forms/forms/social_shop/CtrlFriendlist.h"

#include <cstdio>

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

namespace {

const char* const kSearchHint = "请输入好友昵称或号码";
const char* const kOffline = "离线";
const char* const kCountButton = "FormFriendMenuPanel/Button1";
const char* const kClearImages[] = {"set:Skin2 image:BtnClearNormal", "set:Skin2 image:BtnClearHover",
                                    "set:Skin2 image:BtnClearPushed"};
const char* const kSearchImages[] = {"set:Skin2 image:BtnSearchNormal", "set:Skin2 image:BtnSearchHover",
                                     "set:Skin2 image:BtnSearchPushed"};
const char* const kImageProperties[] = {"NormalImage", "HoverImage", "PushedImage"};

// A lobby or room name as the row's button shows it.
std::string cut(const std::string& name) { return Co::CUtility::divideString(name, 0, 9, 3); }

}  // namespace

// ---- rows ----------------------------------------------------------------------------------------

CGuiCtrlFriendlist::ItemCtrl::ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}

// The buttons of a row are not told apart. Lobby and room are read at positions 1 and 2, so a row
// with fewer than three numbers is ignored. An offline friend's row is reported as well, with a
// lobby below 1.
void CGuiCtrlFriendlist::ItemCtrl::onButton(int) {
  auto* list = dynamic_cast<CGuiCtrlFriendRows*>(getList());
  IGuiFriendList::IListener* listener = list ? list->listener() : nullptr;
  if (!listener || !m_item || m_item->numbers.size() < 3) return;
  listener->onFriendRowButton(m_item->numbers[1], m_item->numbers[2]);
}

// ---- list ----------------------------------------------------------------------------------------

CGuiCtrlFriendlist::CGuiCtrlFriendlist(CGuiFriendListOwner* owner) : CGuiCtrlFriendRows(owner, kSearchHint) {}

// Detaching here, while this class is still whole, lets virtual calls made on the way reach its
// own overrides; in a base destructor they would no longer do so.
CGuiCtrlFriendlist::~CGuiCtrlFriendlist() { ListCtrl::detach(); }

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlFriendlist::createItemCtrl(int row) { return new ItemCtrl(row); }

void CGuiCtrlFriendlist::setFriend(const Gui::_tGuiFriendInfo& info) {
  // Lobby numbers start at 1; 0 or less means the friend is offline.
  const bool online = info.lobby >= 1;
  Item item;
  item.texts = {nameWithId(info.name, info.id), Ci::CUtility::mbc2CeguiString(info.name)};
  const std::string location = info.lobbyName + " " + info.roomName;
  // The first text is the shortened caption, or the offline word; the second keeps the uncut
  // location for onItemEnter.
  item.buttonTexts = {Ci::CUtility::mbc2CeguiString(online ? cut(info.lobbyName) + " " + cut(info.roomName) : kOffline),
                      Ci::CUtility::mbc2CeguiString(location)};
  item.numbers = {info.id, info.lobby, info.room};
  item.dynamicImages = {info.flag ? 1 : 0};
  const std::vector<Item*> found = findItems(info.id);
  if (!found.empty()) {
    // The index is taken before the removal, because the found row must not be used afterwards.
    const int index = found.front()->index;
    // An online update moves the row to the top: with rows A, B, C an update of C gives C, A, B.
    // An offline update rewrites the row where it stands.
    if (online) {
      removeItem(index);
      insertItem(0, item);
    } else {
      setItem(index, item, true);
    }
    return;
  }
  // A friend not yet listed goes to the top when online and to the end when offline.
  if (online)
    insertItem(0, item);
  else
    addItem(item, true);
}

void CGuiCtrlFriendlist::removeFriend(int playerId) { removePlayer(playerId); }

void CGuiCtrlFriendlist::setCount(int online, int total) {
  CEGUI::Window* button = findCeguiWindow(kCountButton);
  if (!button) return;
  char caption[64];
  // snprintf keeps the caption, with its end mark, inside the 64 bytes.
  std::snprintf(caption, sizeof caption, "好友列表【%d/%d】", online, total);
  button->setText(Ci::CUtility::mbc2CeguiString(caption));
}

void CGuiCtrlFriendlist::onItemClicked(int index) {
  if (!getItem(index)) return;
  // The row is selected before the listener hears of it, so a listener that looks at the list
  // finds the new selection.
  setSelected(index);
  if (IGuiFriendList::IListener* l = listener()) l->onChatTo(playerAt(index));
}

void CGuiCtrlFriendlist::onItemRightDown(int index) {
  if (!getItem(index)) return;
  if (IGuiFriendList::IListener* l = listener()) l->onFriendMenu(playerAt(index));
}

// The whole location as the tooltip of the row's location button.
void CGuiCtrlFriendlist::onItemEnter(int index) {
  const Item* item = getItem(index);
  if (!item) return;
  askCard(index);
  // Offline rows get no location tooltip, though the card was already asked for above.
  if (item->numbers.size() < 2 || item->numbers[1] < 1 || item->buttonTexts.size() < 2) return;
  // Row windows are numbered from 1 on the screen, not by list index: item 7 with first visible
  // item 5 sits in Item3.
  const int row = index - m_firstVisible + 1;
  if (CEGUI::Window* button =
          findCeguiWindow(m_windowName + "/Item" + CEGUI::PropertyHelper<int>::toString(row) + "/Button1"))
    button->setTooltipText(item->buttonTexts[1]);
}

void CGuiCtrlFriendlist::setSearchButtonImages(bool clear) {
  CEGUI::Window* button = findCeguiWindow(m_windowName + "/Button1");
  if (!button) return;
  const char* const* images = clear ? kClearImages : kSearchImages;
  // CEGUI throws on a property that a window lacks, so each image is set only if the button knows
  // the property and the image exists.
  for (int i = 0; i < 3; ++i)
    if (button->isPropertyPresent(kImageProperties[i]) && Ci::CeguiCompat::findImage(images[i]))
      Ci::CeguiCompat::setProperty(button, kImageProperties[i], images[i]);
}

// Empties the box and gives it the focus; the change reports an empty search.
void CGuiCtrlFriendlist::onButton(int index) {
  if (index == 0) setEditText(0, CEGUI::String(), true);
}

void CGuiCtrlFriendlist::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // The hint standing in the box is not a search: the button goes back to its search look and the
  // listener hears nothing.
  if (gbk == hint()) {
    setSearchButtonImages(false);
    return;
  }
  // Any typed text turns the button into a clear button; empty text turns it back and is still
  // reported, which lets the listener end a search.
  setSearchButtonImages(!gbk.empty());
  if (IGuiFriendList::IListener* l = listener()) l->onSearch(gbk);
}

void CGuiCtrlFriendlist::onEditAccepted(int index, const CEGUI::String& text) {
  if (index != 0) return;
  if (IGuiFriendList::IListener* l = listener()) l->onSearch(Ci::CUtility::CeguiString2mbc(text));
}
