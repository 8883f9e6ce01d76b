/*
 * Runs the room chat: incoming messages are put together piece by piece in one of three views, and
 * send reports an outgoing one to the listener, which takes the text from the input. Chat partners
 * are kept as time-stamped entries in m_targets and as rows of a drop-down list, and the selected
 * id decides whom a message goes to. The everyone row is special, as it comes and goes with the
 * chosen sheet. Widgets are looked up by name at each use, so a missing one usually turns a call
 * into a no-op.
 */
#include "vela_forms/forms/social_shop/FormChat.h"

#include <ctime>

#include "gui/IGuiMgr.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CCiCoreUiExSingleEdit.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/forms/social_shop/ChatWidgets.h"

namespace {

using Ci::CUtility;

const char* const kEveryoneText = "所有人";
const char* const kEditName = "chat_edit";
const char* const kEditHolder = "FormMessagePanel/ChatMsgEdit";
const char* const kTargetList = "FormMessagePanel/Listbox1";
const char* const kSelectionBrush = "set:Skin2 image:ImageSelectionBrush";
const int kMaxRows = 300;
const int kMaxText = 150;
const int kMaxImages = 3;
// The list box's height beyond its rows'.
const float kListMargin = 12.0f;

// The views in sheet order: interface number, window, parent, scrollbar and chat type.
const struct ViewPlace {
  // The number callers pass in, which differs from the array index: channel 2 is the public view
  // at index 0. The array index is the sheet's index.
  int channel;
  const char* window;
  const char* parent;
  const char* scrollbar;
  // Goes out as the channel of a sent message; it is one more than the interface number, so the
  // private view's 0 becomes 1.
  int chatType;
} kViews[] = {
    {2, "chat_public_chat", "PublicMessageListCtrl", "chat_public_chat_vertical_scrollbar", 3},
    {0, "chat_private_chat", "PrivateMessageListCtrl", "chat_private_chat_vertical_scrollbar", 1},
    {1, "chat_club_chat", "ClubMessageListCtrl", "chat_club_chat_vertical_scrollbar", 2},
};
enum Sheet { kPublicSheet = 0, kPrivateSheet = 1, kClubSheet = 2 };

// The tips of showSendError by kind: message and anchor.
const struct {
  const char* message;
  const char* anchor;
} kSendErrors[] = {
    {"您输入的消息内容不能为空！", "/Background3"},
    {"30秒内不允许发送相同消息！", "/Background3"},
    {"请首先选择聊天对象！", "/Button1"},
    {"大厅中无法公聊！", "/Button1"},
};
// These values are indices into kSendErrors, so both have to change together. Row 1 is not raised
// by the form itself but can be asked for through showSendError.
enum SendError { kEmptyMessage = 0, kNoTarget = 2, kNoPublicChat = 3 };

const ViewPlace* viewPlace(int channel) {
  for (const ViewPlace& place : kViews)
    if (place.channel == channel) return &place;
  return nullptr;
}

// The view of an interface number; none for other numbers.
Gui::ChatViewRef viewRef(int channel) {
  const ViewPlace* place = viewPlace(channel);
  return Gui::ChatViewRef(place ? place->window : nullptr);
}

// CEGUI keeps item ids unsigned; this cast undoes the one in placeRow, so a negative id compares
// equal again.
int rowId(const CEGUI::ListboxItem* item) { return static_cast<int>(item->getID()); }

}  // namespace

CGuiFormChat::CGuiFormChat() : m_sheets(new Gui::Core::SheetCtrl()), m_self(std::make_shared<CGuiFormChat*>(this)) {}

// The callbacks' copies of m_self share one slot, so a single write here makes each of them find
// null from now on.
CGuiFormChat::~CGuiFormChat() {
  *m_self = nullptr;
  delete m_sheets;
}

void CGuiFormChat::setListener(void* listener) { m_listener = static_cast<IGuiChat::IListener*>(listener); }

void CGuiFormChat::setClock(Clock clock) { m_clock = std::move(clock); }

// An empty clock falls back to the wall clock. Stamps are only compared with each other, so whole
// seconds are enough.
int64_t CGuiFormChat::now() const { return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr)); }

// ---- window ---------------------------------------------------------------------------------

void CGuiFormChat::onAttached() {
  Gui::Core::Form::onAttached();
  const CEGUI::String sheetName = m_windowName + "/SheetCtrl";
  if (findCeguiWindow(sheetName)) m_sheets->attachByName(sheetName);
  // Clearing first keeps a second attach from doubling the sheets. They are added in the order of
  // kViews because getSelected is later used as an index into it.
  m_sheets->clearSheets();
  for (const ViewPlace& place : kViews) m_sheets->addSheet(place.parent);
  m_sheets->selectSheet(kPublicSheet);
  subscribeNamed(kTargetList, CEGUI::Window::EventMouseClick, &CGuiFormChat::evTargetClicked, this);
  subscribeNamed(kTargetList, CEGUI::Window::EventDeactivated, &CGuiFormChat::evTargetDeactivated, this);
  if (CEGUI::Listbox* list = targetList()) list->setTextParsingEnabled(true);
  for (int n = 1; n <= 3; ++n)
    subscribeNamed(sheetName + "/SheetButton" + CEGUI::PropertyHelper<int>::toString(n),
                   CEGUI::Window::EventMouseButtonDown, &CGuiFormChat::evSheetButtonDown, this);
}

void CGuiFormChat::onDetached() {
  m_sheets->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormChat::onZOrderRefreshed() { m_sheets->refreshZOrder(); }

void CGuiFormChat::onTimer(float elapsed) {
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->update(elapsed);
  // Time is gathered even while nothing blinks; setNewMessageFlag sets it back to zero, so the
  // first picture comes a full interval after the flag is raised.
  m_blinkTime += elapsed;
  if (!m_newMessage || m_blinkTime <= 0.2f) return;
  m_blinkTime = 0;
  // The frame alternates between 1 and 2: from 1 it goes to 2, and from 2 it reaches 3 and is set
  // back to 1.
  if (++m_blinkFrame == 3) m_blinkFrame = 1;
  setImage(0, CUtility::fmtAsCeguiString("set:Skin2 image:Message%d", m_blinkFrame));
}

void CGuiFormChat::onButton(int index) {
  switch (index) {
    case 0:
      if (CEGUI::Listbox* list = targetList()) {
        if (list->isVisible()) {
          list->hide();
        } else {
          list->show();
          // The list has to be active for a click elsewhere to deactivate it, which is what makes
          // evTargetDeactivated hide it.
          list->activate();
        }
      }
      break;
    case 1:
      if (m_listener) m_listener->onClickedBtnFaces();
      if (m_mgr) m_mgr->getFaces();
      Gui::showPopupAbove("FormMessageFaces", m_windowName + "/Button3");
      break;
    case 2:
      if (m_listener) m_listener->onClickedBtnSpeaker();
      break;
    case 3:
      if (m_listener) m_listener->onClickedBtnPhrase();
      if (m_mgr) m_mgr->getPhrase();
      Gui::showPopupAbove("FormPhraseListPanel", m_windowName + "/Button4");
      break;
    case 4:
      // Only the view on the selected sheet is emptied; the sheet index is turned into the
      // interface number first.
      if (Ci::CCiCoreUiExShow* shown = view(kViews[m_sheets->getSelected()].channel)) shown->clean();
      break;
    case 5:
      if (m_mgr) m_mgr->getChatSet();
      Gui::showPopupAbove("FormMessageSetPanel", m_windowName + "/Button5");
      break;
    case 6:
      if (IGuiEmail* mail = m_mgr ? m_mgr->getEmail() : nullptr) mail->show();
      break;
    case 7: send(); break;
    case 8:
      if (IGuiGiftStat* stat = m_mgr ? m_mgr->getGiftStat() : nullptr) stat->show();
      break;
    default: break;
  }
}

// ---- views ----------------------------------------------------------------------------------

Ci::CCiCoreUiExShow* CGuiFormChat::view(int channel) const { return viewRef(channel).get(); }

void CGuiFormChat::createViews(Ci::CUiMgr* uiMgr) {
  m_uiMgr = uiMgr;
  std::shared_ptr<CGuiFormChat*> self = m_self;
  // The link callback holds the shared slot rather than this, since the view can outlive the form;
  // a click after that finds null and does nothing.
  auto onLink = [self](std::string link) {
    CGuiFormChat* form = *self;
    if (form && form->m_listener) form->m_listener->onClickedLink(link);
  };
  for (const ViewPlace& place : kViews) Gui::createChatView(uiMgr, place.window, place.parent, place.scrollbar, onLink);
  for (int channel : {0, 1, 2})
    if (Ci::CCiCoreUiExShow* shown = view(channel)) shown->setMaxRow(kMaxRows);
}

void CGuiFormChat::insertBeginRow(int channel) { viewRef(channel).beginRow(); }

void CGuiFormChat::insertLink(int channel, const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, const std::string& text5, const std::string& text6) {
  viewRef(channel).link(text1, text2, text3, text4, text5, text6);
}

void CGuiFormChat::insertImage(int channel, const std::string& imageset, const std::string& image) {
  viewRef(channel).image(imageset, image);
}

void CGuiFormChat::insertImageAni(int channel, const std::string& imageset, const std::string& image,
                                  const std::string& frames) {
  viewRef(channel).imageAni(imageset, image, frames);
}

void CGuiFormChat::insertText(int channel, const std::string& text, const std::string& font,
                              const std::string& colour) {
  viewRef(channel).text(text, font, colour);
}

void CGuiFormChat::insertEndRow(int channel) { viewRef(channel).endRow(); }
void CGuiFormChat::clean(int channel) { viewRef(channel).clean(); }
void CGuiFormChat::cleanFirst(int channel) { viewRef(channel).cleanFirst(); }

// Gives the sheet index (0 public, 1 private, 2 club), which is not the interface number the
// insert methods take (2 public, 0 private, 1 club).
int CGuiFormChat::getChannel() { return m_sheets->getSelected(); }

// ---- input ----------------------------------------------------------------------------------

Ci::CCiCoreUiExSingleEdit* CGuiFormChat::edit() const {
  return dynamic_cast<Ci::CCiCoreUiExSingleEdit*>(findCeguiWindow(kEditName));
}

void CGuiFormChat::createEdit(Ci::CUiMgr* uiMgr) {
  m_uiMgr = uiMgr;
  Ci::CCiCoreUiExSingleEdit* input = nullptr;
  // A failed creation is logged and leaves the chat without an input; the other input methods test
  // for that and do nothing or return empty text.
  try {
    input = dynamic_cast<Ci::CCiCoreUiExSingleEdit*>(
        Gui::findOrCreateWidget(Ci::CCiCoreUiExSingleEdit::WidgetTypeName, kEditName, kEditHolder));
  } catch (const CEGUI::Exception& e) {
    Gui::Core::guiLog(1, "the chat input cannot be made: " + CUtility::CeguiString2mbc(e.getMessage()));
  }
  if (!input) return;
  input->init(uiMgr);
  input->setFont(std::to_string(m_font.size), m_font.font, m_font.colour);
  // The caret has its own try block, so a missing picture costs only the caret and the limits and
  // the key handler below are still set.
  try {
    input->setCursorImage("Skin2", "ICursor2");
  } catch (const CEGUI::Exception& e) {
    Gui::Core::guiLog(1, "the chat input has no caret: " + CUtility::CeguiString2mbc(e.getMessage()));
  }
  input->setMaxImageNumber(kMaxImages);
  input->setMaxTextNumber(kMaxText);
  std::shared_ptr<CGuiFormChat*> self = m_self;
  input->setKeyDownCallBack([self](CEGUI::Key::Scan key) {
    if (CGuiFormChat* form = *self) form->onEditKey(key);
  });
}

void CGuiFormChat::onEditKey(CEGUI::Key::Scan key) {
  if (key == CEGUI::Key::Return || key == CEGUI::Key::NumpadEnter) send();
}

void CGuiFormChat::setFont(const Gui::_tChatFont& font) {
  // Remembered even when there is no input yet, because createEdit applies m_font to the widget it
  // makes.
  m_font = font;
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->setFont(std::to_string(font.size), font.font, font.colour);
}

const std::string& CGuiFormChat::getFontColour() { return m_font.colour; }

void CGuiFormChat::setFontColour(const std::string& colour) {
  m_font.colour = colour;
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->setFontColour(colour);
}

void CGuiFormChat::insertEditImage(const std::string& imageset, const std::string& image, const std::string& file) {
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->insertImage(imageset, image, file);
}

void CGuiFormChat::insertEditImageAni(const std::string& imageset, const std::string& image,
                                      const std::string& frames) {
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->insertImageAni(imageset, image, frames);
}

// A phrase chosen into an empty input goes out at once.
void CGuiFormChat::insertEditText(const std::string& text) {
  Ci::CCiCoreUiExSingleEdit* input = edit();
  if (!input) return;
  // Has to be read before the insertion, after which the input would no longer count as empty.
  // With text already there the phrase is only added and the user sends it.
  const bool empty = input->isEmpty();
  input->insertText(text);
  if (empty) send();
}

std::string CGuiFormChat::getEditText() {
  Ci::CCiCoreUiExSingleEdit* input = edit();
  return input ? input->getNetProtocolMsg() : std::string();
}

std::string CGuiFormChat::getEditPlainText() {
  Ci::CCiCoreUiExSingleEdit* input = edit();
  return input ? input->getShowContentForFilter() : std::string();
}

void CGuiFormChat::setEditText(const std::string& text) {
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->replaceLawlessWord(text);
}

void CGuiFormChat::cleanEdit() {
  if (Ci::CCiCoreUiExSingleEdit* input = edit()) input->clean();
}

void CGuiFormChat::setEditAction(int /*ignored*/) {
  Ci::CCiCoreUiExSingleEdit* input = edit();
  if (input && !input->isEditActive()) input->setEditAction();
}

// The window neither reads nor writes the message: the client takes it from the input.
void CGuiFormChat::send() {
  // The stamp moves before the checks, so even a refused attempt makes the partner recent and less
  // likely to be dropped by placeRow.
  auto entry = m_targets.find(m_selectedId);
  if (entry != m_targets.end()) entry->second.stamp = now();
  Ci::CCiCoreUiExSingleEdit* input = edit();
  if (m_selectedId == kNobody || !input || input->isEmpty()) {
    // A missing partner is reported ahead of an empty input, so with both the user is first told
    // to choose a partner. A missing input widget counts as an empty message.
    showSendError(m_selectedId == kNobody ? kNoTarget : kEmptyMessage);
    setEditAction(0);
    return;
  }
  Gui::_tGuiChatInfo chat;
  chat.type = 1;
  chat.targetId = m_selectedId;
  chat.target = m_selectedName;
  // The selected sheet picks the type through kViews; on the club sheet, index 2, it is 2, and on
  // the public sheet, index 0, it is 3.
  chat.channel = kViews[m_sheets->getSelected()].chatType;
  // The input is emptied only when the listener returns false; on true, or without a listener, the
  // text stays for another try.
  if (m_listener && !m_listener->onSendChat(chat)) input->clean();
}

void CGuiFormChat::showSendError(unsigned kind) {
  // As kind is unsigned, this one comparison also catches a negative number passed by a caller.
  if (kind >= sizeof(kSendErrors) / sizeof(kSendErrors[0])) return;
  showTip(kSendErrors[kind].message, kSendErrors[kind].anchor);
}

void CGuiFormChat::showTip(const char* message, const char* anchor) {
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(CUtility::CeguiString2mbc(m_windowName + anchor), message, "", 3.0f, 1312);
}

// ---- state pictures ---------------------------------------------------------------------------

void CGuiFormChat::setNewMessageFlag(bool shown) {
  // Switching off removes the picture at once; switching on leaves the first picture to onTimer.
  if (!shown) setImage(0, "");
  m_blinkTime = 0;
  m_newMessage = shown;
}

void CGuiFormChat::setMailCount(int count, int /*ignored*/) {
  // Picture 1 stands for no mail, also for a negative count, and picture 0 for one or more; the
  // button shows the count as given.
  setDynamicImage(0, count <= 0 ? 1 : 0);
  setButtonText(6, CEGUI::PropertyHelper<int>::toString(count));
}

void CGuiFormChat::setEnabled(bool enabled) {
  if (CEGUI::Window* window = getCeguiWindow()) window->setEnabled(enabled);
}

// ---- targets --------------------------------------------------------------------------------

CEGUI::Listbox* CGuiFormChat::targetList() const { return dynamic_cast<CEGUI::Listbox*>(findCeguiWindow(kTargetList)); }

CEGUI::ListboxItem* CGuiFormChat::findRow(int id) const {
  CEGUI::Listbox* list = targetList();
  // Without a list the count is 0, so the loop never touches the null pointer.
  const size_t count = list ? list->getItemCount() : 0;
  for (size_t i = 0; i < count; ++i) {
    CEGUI::ListboxItem* item = list->getListboxItemFromIndex(i);
    if (rowId(item) == id) return item;
  }
  return nullptr;
}

void CGuiFormChat::placeRow(int id, const std::string& text) {
  CEGUI::Listbox* list = targetList();
  if (!list) return;
  // A known id only gets a new text: its row keeps its place, and no partner is dropped for it.
  if (CEGUI::ListboxItem* row = findRow(id)) {
    row->setText(CUtility::mbc2CeguiString(text));
    list->handleUpdatedItemData();
    return;
  }
  CEGUI::ListboxTextItem* row = Gui::Core::plainTextItem(CUtility::mbc2CeguiString(text), static_cast<CEGUI::uint>(id));
  if (const CEGUI::Image* brush = Ci::CeguiCompat::findImage(kSelectionBrush)) row->setSelectionBrushImage(brush);
  if (id == kEveryone) {
    list->addItem(row);
  } else {
    // The limit counts rows before the insertion. With an entry for everyone and 11 rows shown,
    // one more partner first drops an old one; without that entry this happens at 10 rows.
    const size_t capacity = m_targets.count(kEveryone) ? 11 : 10;
    if (list->getItemCount() >= capacity) {
      // The partner written to longest ago makes room; never everyone, nor the one placed.
      const Target* oldest = nullptr;
      int oldestId = kNobody;
      for (const auto& entry : m_targets) {
        if (entry.first == kEveryone || entry.first == id) continue;
        // With stamps 100, 90 and 95 the partner at 90 goes. The strict comparison keeps the first
        // of equal stamps, which in the map's order is the smallest id.
        if (!oldest || entry.second.stamp < oldest->stamp) {
          oldest = &entry.second;
          oldestId = entry.first;
        }
      }
      // The id is passed from a local copy because removeTarget takes a reference and reads it
      // again after erasing the map entry. The pointer oldest is dead after this call.
      if (oldest) removeTarget(oldestId);
    }
    // A null position inserts at the top, so the newest partner comes first, whereas addItem puts
    // the everyone row at the end.
    list->insertItem(row, nullptr);
  }
  refitList();
}

void CGuiFormChat::refitList() {
  CEGUI::Listbox* list = targetList();
  if (!list) return;
  float rows = 0;
  for (size_t i = 0; i < list->getItemCount(); ++i) rows += list->getListboxItemFromIndex(i)->getPixelSize().d_height;
  CEGUI::URect area = list->getArea();
  // Only the top edge moves. Three rows of 16 pixels make 48, plus 12 is 60, so the top lies 60
  // pixels above the bottom edge and the list grows upwards.
  area.d_min.d_y = area.d_max.d_y - CEGUI::UDim(0, rows + kListMargin);
  list->setArea(area);
}

void CGuiFormChat::setSelected(int id, const std::string& name) {
  m_selectedId = id;
  m_selectedName = name;
  setText(0, CUtility::mbc2CeguiString(name));
}

void CGuiFormChat::addTarget(const int& id, const std::string& name) {
  if (id == kEveryone) {
    placeRow(kEveryone, kEveryoneText);
    // With nobody selected, everyone becomes the choice and also gets an entry in m_targets;
    // placeRow alone adds just the row. The name passed in is not used for this id.
    if (m_selectedId == kNobody) addAndSelectTarget(kEveryone, kEveryoneText);
    return;
  }
  // Adding a known partner again replaces the name and renews the stamp. The entry is made first,
  // and placeRow spares this id when it looks for one to drop.
  m_targets[id] = Target{name, now()};
  placeRow(id, name);
}

void CGuiFormChat::renameTarget(const int& id, const std::string& name) {
  auto entry = m_targets.find(id);
  // An unknown id is ignored, so renaming never adds a partner. The stamp is left alone, so a
  // rename does not count as recent use.
  if (entry == m_targets.end()) return;
  placeRow(id, name);
  // placeRow can take other partners out of m_targets, so the entry is looked up afresh.
  entry = m_targets.find(id);
  if (entry != m_targets.end()) entry->second.name = name;
}

void CGuiFormChat::removeTarget(const int& id) {
  if (CEGUI::Listbox* list = targetList()) {
    while (CEGUI::ListboxItem* row = findRow(id)) list->removeItem(row);
  }
  m_targets.erase(id);
  // Losing the selected partner leaves nobody selected, and send then asks for a partner instead
  // of using a stale id.
  if (id == m_selectedId) setSelected(kNobody, std::string());
}

// Only the everyone row decides whether public chat may be chosen.
bool CGuiFormChat::setTargetEnabled(const int& id, const bool& enabled) {
  bool found = false;
  if (CEGUI::Listbox* list = targetList()) {
    for (size_t i = 0; i < list->getItemCount(); ++i) {
      CEGUI::ListboxItem* row = list->getListboxItemFromIndex(i);
      if (rowId(row) != id) continue;
      row->setDisabled(!enabled);
      found = true;
    }
    list->handleUpdatedItemData();
  }
  // Disabling the selected partner clears the choice even when the list has no row for it, so
  // nothing can be sent to a disabled target.
  if (id == m_selectedId && !enabled) setSelected(kNobody, std::string());
  if (id == kEveryone) m_publicAllowed = enabled;
  return found;
}

void CGuiFormChat::addAndSelectTarget(const int& id, const std::string& name) {
  // The selection moves first, so if placeRow drops the formerly selected partner, removeTarget no
  // longer matches it and the new choice stays.
  setSelected(id, name);
  m_targets[id] = Target{name, now()};
  placeRow(id, name);
}

void CGuiFormChat::resetTarget(bool selectEveryone) {
  if (CEGUI::Listbox* list = targetList()) list->resetList();
  refitList();
  m_targets.clear();
  addAndSelectTarget(kEveryone, selectEveryone ? std::string() : std::string(kEveryoneText));
}

bool CGuiFormChat::evTargetClicked(const CEGUI::EventArgs& /*args*/) {
  CEGUI::Listbox* list = targetList();
  if (!list) return true;
  CEGUI::ListboxItem* row = list->getFirstSelectedItem();
  // The everyone row is refused while public chat is off; the earlier selection stays as it was
  // and the tip explains why.
  if (row && rowId(row) == kEveryone && !m_publicAllowed) {
    list->hide();
    showSendError(kNoPublicChat);
    return true;
  }
  // A click that selects no row only closes the list. Choosing a partner renews the stamp, just as
  // writing to one does.
  if (row) {
    const std::string text = CUtility::CeguiString2mbc(row->getText());
    setSelected(rowId(row), text);
    auto entry = m_targets.find(rowId(row));
    if (entry != m_targets.end()) entry->second.stamp = now();
  }
  list->hide();
  return true;
}

bool CGuiFormChat::evTargetDeactivated(const CEGUI::EventArgs& /*args*/) {
  if (CEGUI::Listbox* list = targetList()) list->hide();
  return true;
}

// The sheet control switches the sheet; the private sheet has no everyone row.
bool CGuiFormChat::evSheetButtonDown(const CEGUI::EventArgs& args) {
  const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
  if (mouse.button != CEGUI::LeftButton) return true;
  const CEGUI::String name = Ci::CeguiCompat::windowName(mouse.window);
  // Button 2 belongs to the private sheet, the second entry of kViews; button names count from 1
  // and sheet indices from 0.
  const bool isPrivate = name == m_windowName + "/SheetCtrl/SheetButton2";
  // The row is put back before it is enabled or disabled, since coming from the private sheet it
  // is missing and setTargetEnabled would find nothing to change.
  addTarget(kEveryone, std::string());
  // For the private sheet this turns public chat off and clears a selection of everyone, including
  // one that addTarget has just made because nobody was selected. The row itself is taken out
  // afterwards.
  setTargetEnabled(kEveryone, !isPrivate);
  if (isPrivate) {
    if (CEGUI::Listbox* list = targetList()) {
      while (CEGUI::ListboxItem* row = findRow(kEveryone)) list->removeItem(row);
    }
  }
  return true;
}
