/*
 * Shows one page of songs and turns row buttons and double clicks into listener calls chosen by
 * the song's state. Rows are built in buildRow from a song and the two list flags, while m_songs
 * keeps the unshortened songs so that rows can be rebuilt when a flag changes. m_total counts the
 * songs of all pages, not just the listed ones, and updatePageText derives the page count from it.
 * turnTo only asks for a page; its songs come in through load.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlStorageList.h"

#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/SongListOwner.h"

namespace {

// The state doubles as progress in thousandths: 0 is not saved, -1 failed, 1000 saved, and other
// values offer "取消".
const int kSaved = 1000;
const int kFailed = -1;
const size_t kNameLength = 8;

CEGUI::String gbk(const char* text) { return Ci::CUtility::mbc2CeguiString(text); }

// The caption of a row's first button by the song's state.
const char* actionCaption(int state) {
  switch (state) {
    case 0: return "保存";
    case kSaved: return "点唱";
    case kFailed: return "重试";
    default: return "取消";
  }
}

CEGUI::String bracketed(const std::wstring& text) {
  std::string narrow;
  Co::CUtility::wc2mbc(text.c_str(), narrow);
  return gbk((std::string("（") + Co::CUtility::divideString(narrow, 0, 13, 3) + "）").c_str());
}

}  // namespace

void CGuiCtrlStorageListCtrl::ItemCtrl::onButton(int index) {
  auto* list = static_cast<CGuiCtrlStorageListCtrl*>(m_list);
  const auto* row = dynamic_cast<const CGuiCtrlStorageListCtrl::Item*>(m_item);
  if (!list || !row) return;
  if (index == 0) list->act(*row, false);
  if (index == 1) list->deleteSong(*row);
}

CGuiCtrlStorageListCtrl::CGuiCtrlStorageListCtrl(ISongListOwner* form) : m_form(form) {}

// Detaching here lets virtual calls made on the way still reach this class; from a base destructor
// they no longer would.
CGuiCtrlStorageListCtrl::~CGuiCtrlStorageListCtrl() { Gui::Core::Window::detach(); }

void CGuiCtrlStorageListCtrl::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlStorageListCtrl::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlStorageListCtrl::createItemCtrl(int row) { return new ItemCtrl(row); }

// ---- rows -------------------------------------------------------------------------------

CGuiCtrlStorageListCtrl::Item CGuiCtrlStorageListCtrl::buildRow(const Gui::_tUISongInfo& song) const {
  Item row;
  row.song = song;
  // Only the row's copy is shortened. m_songs must keep the full name, or each rebuild would
  // shorten an already shortened one.
  if (row.song.name.size() >= kNameLength) row.song.name = row.song.name.substr(0, kNameLength) + L"...";
  row.orderDisabled = m_orderDisabled;
  row.deleteHidden = m_deleteHidden;
  const int state = song.state;
  const bool saved = state == kSaved;
  row.texts = {Ci::CUtility::wc2CeguiString(row.song.name), Ci::CUtility::wc2CeguiString(song.text2),
               Ci::CUtility::wc2CeguiString(song.text3), bracketed(song.text4)};
  row.buttonTexts = {gbk(actionCaption(state)), gbk("删除")};
  // State 250 gives 0.25. The bar shows for 3..999 only, so states 1 and 2 offer "取消" without a
  // bar.
  row.progress = {state / 1000.0};
  row.progressVisible = {state > 2 && state < kSaved};
  row.numbers = {song.id};
  // Ordering is blocked only for a saved song, whose first button is then hidden too; saving,
  // retrying and cancelling stay possible. Deleting works on saved songs only.
  row.buttonsDisabled = {saved && m_orderDisabled, !saved};
  row.buttonsVisible = {!(saved && m_orderDisabled), !m_deleteHidden};
  return row;
}

void CGuiCtrlStorageListCtrl::load(int total, const Gui::_tUISongInfoList& songs) {
  clear();
  m_songs.clear();
  m_total = total;
  for (int id : songs.order) {
    auto it = songs.songs.find(id);
    // The order list decides the sequence; an id without a song record is skipped.
    if (it == songs.songs.end()) continue;
    addItem(buildRow(it->second), false);
    m_songs[id] = it->second;
  }
  refresh();
  updatePageText();
}

bool CGuiCtrlStorageListCtrl::update(const Gui::_tUISongInfo& song) {
  const std::vector<Gui::Core::ListCtrl::Item*> same = findItems(song.id);
  if (same.empty()) return false;
  setItem(same.front()->index, buildRow(song), true);
  // The stored copy has to follow the row, or the next rebuildAll would bring the old state back.
  m_songs[song.id] = song;
  return true;
}

void CGuiCtrlStorageListCtrl::remove(int songId) {
  const std::vector<Gui::Core::ListCtrl::Item*> same = findItems(songId);
  // A song that is not listed leaves the total unchanged, even if it belongs to another page.
  if (same.empty()) return;
  --m_total;
  removeItem(same.front()->index);
  m_songs.erase(songId);
  refresh();
  updatePageText();
}

void CGuiCtrlStorageListCtrl::addOrUpdate(const Gui::_tUISongInfo& song) {
  if (!update(song)) {
    addItem(buildRow(song), true);
    m_songs[song.id] = song;
    ++m_total;
  }
  updatePageText();
}

void CGuiCtrlStorageListCtrl::rebuildAll() {
  // The flags are fixed into a row when it is built, so changing one means building every known
  // row again.
  for (int i = 0; i < getItemCount(); ++i) {
    const Gui::Core::ListCtrl::Item* row = getItem(i);
    if (row->numbers.empty()) continue;
    auto it = m_songs.find(row->numbers[0]);
    if (it != m_songs.end()) setItem(i, buildRow(it->second), false);
  }
  redraw(0);
}

void CGuiCtrlStorageListCtrl::setOrderDisabled(bool disabled) {
  m_orderDisabled = disabled;
  rebuildAll();
}

void CGuiCtrlStorageListCtrl::setDeleteHidden(bool hidden) {
  m_deleteHidden = hidden;
  rebuildAll();
}

// ---- actions ----------------------------------------------------------------------------

void CGuiCtrlStorageListCtrl::act(const Item& row, bool doubleClick) {
  IGuiSong::IListener* listener = m_form ? m_form->listener() : nullptr;
  if (!listener) return;
  const int id = row.song.id;
  const int state = row.song.state;
  if (state == 0 || state == kFailed) {
    listener->onSaveSong(id);
  } else if (state == kSaved) {
    // The button is hidden in this case but a double click still gets here, so it is stopped by
    // the flag stored in the row.
    if (doubleClick && row.orderDisabled) return;
    // m_form is not null here, since the listener came from it. The row is not read after a
    // listener call, because the listener may change the list and with it the row behind the
    // reference.
    if (listener->onOrderSong(id) == 1) m_form->tipOnWindow("文件不存在或者文件错误。", 1.5f, 256);
  } else {
    listener->onCancelSave(id);
  }
}

void CGuiCtrlStorageListCtrl::deleteSong(const Item& row) {
  if (IGuiSong::IListener* listener = m_form ? m_form->listener() : nullptr) listener->onDeleteSong(row.song.id);
}

void CGuiCtrlStorageListCtrl::onItemDoubleClicked(int index) {
  setSelected(index);
  if (const auto* row = dynamic_cast<const Item*>(getItem(index))) act(*row, true);
}

// ---- paging -----------------------------------------------------------------------------

void CGuiCtrlStorageListCtrl::updatePageText() {
  // Rounds up: 28 songs make 2 pages, 29 make 3. An empty list still counts as one page, shown as
  // "1/1".
  m_pageCount = m_total / PageSize + (m_total % PageSize > 0 ? 1 : 0);
  if (m_pageCount <= 0) m_pageCount = 1;
  // A current page that no longer exists falls back to the first page, not to the last.
  if (m_currentPage < 1 || m_currentPage > m_pageCount) m_currentPage = 1;
  if (m_form) m_form->setPageText(1, Ci::CUtility::fmtAsCeguiString("%d/%d", m_currentPage, m_pageCount));
}

void CGuiCtrlStorageListCtrl::turnTo(int page) {
  if (page == m_currentPage || page <= 0) return;
  // A page past the end becomes the last one. The range is zero-based with the end excluded by the
  // next page's start: page 2 asks for 14 and 28, page 3 for 28 and 42.
  if (page > m_pageCount) page = m_pageCount;
  // Set before the request, so a load that answers within the call already writes the new page
  // number.
  m_currentPage = page;
  IGuiSong::IListener* listener = m_form ? m_form->listener() : nullptr;
  if (listener) listener->onRequestSongPage(m_form->listKind(), (page - 1) * PageSize, page * PageSize);
}
