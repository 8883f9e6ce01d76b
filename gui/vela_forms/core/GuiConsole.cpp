/*
 * Runs a text console whose windows are looked up by name for each use, so a destroyed window
 * gives null instead of a stale pointer. create() loads and names the frame and subscribes the
 * event handlers. A submitted line passes from evSubmit into the history, the output pane and the
 * queue; processCommands() later empties the queue into the listener. Typing refreshes completion
 * and help through evTextChanged, which m_completing holds back while Tab walks through the list.
 */
#include "vela_forms/core/GuiConsole.h"

#include <algorithm>

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"

namespace Compat = Ci::CeguiCompat;

namespace {

const char* const kParts[] = {"/Output", "/Input", "/AutoComplete", "/Helptips"};
const std::wstring kNone;

CEGUI::Window* named(const CEGUI::String& name) {
  if (name.empty() || !CEGUI::WindowManager::getSingletonPtr() || !Compat::isWindowPresent(name)) return nullptr;
  return Compat::getWindow(name);
}

// A help key's command: the text before its first "[".
std::wstring commandOf(const std::wstring& key) { return key.substr(0, key.find(L'[')); }

bool startsWith(const std::wstring& text, const std::wstring& head) { return text.compare(0, head.size(), head) == 0; }

}  // namespace

CGuiConsole::CGuiConsole() = default;

CGuiConsole::~CGuiConsole() {
  releaseConnections();
  m_queue.clear();
  m_help.clear();
  m_history.clear();
}

// The subscribers hold a raw pointer to this console; without the disconnect a window that
// outlives it would call into a destroyed object.
void CGuiConsole::releaseConnections() {
  for (CEGUI::Event::Connection& c : m_connections)
    if (c.isValid()) c->disconnect();
  m_connections.clear();
}

void CGuiConsole::cleanUp() {
  releaseConnections();
  m_frame = CEGUI::String();
  m_queue.clear();
  m_help.clear();
  m_history.clear();
  m_cursor = 0;
}

CEGUI::Window* CGuiConsole::part(const char* suffix) const {
  // Without a frame name the suffix alone would be looked up, which could match an unrelated
  // window.
  if (m_frame.empty()) return nullptr;
  return named(m_frame + suffix);
}

// The previous frame name and queue are dropped first, so any failure leaves a console without a
// frame, on which show, hide and print do nothing. History and command help survive.
bool CGuiConsole::create(const std::string& name) {
  releaseConnections();
  m_frame = CEGUI::String();
  m_queue.clear();
  const CEGUI::String wanted = Ci::CUtility::mbc2CeguiString(name);
  if (named(wanted) || !CEGUI::WindowManager::getSingletonPtr()) return false;
  CEGUI::Window* frame = Compat::loadWindowLayout("Console.layout", "");
  if (!frame) {
    Gui::Core::guiLog(1, "CGuiConsole::create() Console.layout not loaded");
    return false;
  }
  if (CEGUI::Window* root = named("Root")) root->addChild(frame);
  // The parts move with the frame's new name: "<layout name>/Output" becomes "<name>/Output".
  if (!Compat::renameWindow(frame, wanted)) {
    Gui::Core::guiLog(1, "CGuiConsole::create() cannot name the console " + name);
    CEGUI::WindowManager::getSingleton().destroyWindow(frame);
    return false;
  }
  // part() builds on m_frame, so it is set before the first part is fetched and only after the
  // rename has given the parts their new names.
  m_frame = wanted;
  frame->setAlwaysOnTop(true);
  frame->moveToFront();
  frame->show();
  if (auto* output = dynamic_cast<CEGUI::MultiLineEditbox*>(part("/Output"))) {
    output->setReadOnly(true);
    output->setText("");
    output->setCaretIndex(0);
  }
  if (CEGUI::Window* input = part("/Input")) input->setText("");
  if (CEGUI::Window* list = part("/AutoComplete")) list->hide();
  if (CEGUI::Window* help = part("/Helptips")) help->hide();

  // Subscribing comes last, so the show() and setText() calls above do not trigger this console's
  // own handlers.
  auto keep = [this](const CEGUI::Event::Connection& c) { m_connections.push_back(c); };
  keep(frame->subscribeEvent(CEGUI::Window::EventMouseMove, CEGUI::Event::Subscriber(&CGuiConsole::evResize, this)));
  keep(frame->subscribeEvent(CEGUI::Window::EventShown, CEGUI::Event::Subscriber(&CGuiConsole::evShown, this)));
  if (CEGUI::Window* input = part("/Input")) {
    keep(input->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                               CEGUI::Event::Subscriber(&CGuiConsole::evSubmit, this)));
    keep(input->subscribeEvent(CEGUI::Window::EventKeyDown, CEGUI::Event::Subscriber(&CGuiConsole::evKeyDown, this)));
    keep(input->subscribeEvent(CEGUI::Window::EventTextChanged,
                               CEGUI::Event::Subscriber(&CGuiConsole::evTextChanged, this)));
  }
  return true;
}

bool CGuiConsole::isVisible() {
  CEGUI::Window* frame = named(m_frame);
  return frame && frame->isVisible();
}

void CGuiConsole::show() {
  if (CEGUI::Window* frame = named(m_frame)) frame->show();
}

void CGuiConsole::hide() {
  if (CEGUI::Window* frame = named(m_frame)) frame->hide();
}

void CGuiConsole::print(std::wstring text) {
  auto* output = dynamic_cast<CEGUI::MultiLineEditbox*>(part("/Output"));
  if (!output) return;
  // An empty pane holds the one line end the edit box always keeps.
  const CEGUI::String before = output->getText() == "\n" ? CEGUI::String() : output->getText();
  // Printing "a" and then "b" gives "a\nb\n"; each text brings its own line end.
  output->setText(before + Ci::CUtility::wc2CeguiString(text) + "\n");
  // The scrollbar limits a position past the end to its last one, so 9999 shows the newest line
  // while the scroll range stays below that.
  if (CEGUI::Scrollbar* bar = output->getVertScrollbar()) bar->setScrollPosition(9999);
}

bool CGuiConsole::popCommand(std::wstring& command) {
  if (m_queue.empty()) return false;
  command = m_queue.front();
  m_queue.erase(m_queue.begin());
  return true;
}

void CGuiConsole::setCommandHelp(std::wstring command, std::wstring help) { m_help[command] = help; }
void CGuiConsole::clearCommandHelp() { m_help.clear(); }

void CGuiConsole::clearHistory() {
  m_history.clear();
  m_cursor = 0;
}

void CGuiConsole::processCommands(float) {
  std::wstring command;
  while (popCommand(command)) {
    if (!m_listener) continue;
    std::string gbk;
    Co::CUtility::wc2mbc(command.c_str(), gbk);
    m_listener->onCommand(gbk);
  }
}

// ---- history --------------------------------------------------------------------------

void CGuiConsole::addHistory(const std::wstring& line) {
  // A repeated line moves to the end instead of appearing twice: a, b, c and then a gives b, c, a.
  // The cursor lands one past the newest entry, so the first step up returns a.
  auto same = std::find(m_history.begin(), m_history.end(), line);
  if (same != m_history.end()) m_history.erase(same);
  m_history.push_back(line);
  m_cursor = static_cast<int>(m_history.size());
}

const std::wstring& CGuiConsole::historyUp() {
  // The cursor ranges from -1 to size(), and both ends give the empty string. With b, c, a it goes
  // up from 3 through 2, 1 and 0 to -1; a step down from there returns b.
  m_cursor = std::max(-1, m_cursor - 1);
  return m_cursor >= 0 && m_cursor < static_cast<int>(m_history.size()) ? m_history[m_cursor] : kNone;
}

const std::wstring& CGuiConsole::historyDown() {
  m_cursor = std::min(static_cast<int>(m_history.size()), m_cursor + 1);
  return m_cursor >= 0 && m_cursor < static_cast<int>(m_history.size()) ? m_history[m_cursor] : kNone;
}

// ---- events ------------------------------------------------------------------------------

void CGuiConsole::putIntoInput(const CEGUI::String& text) {
  auto* input = dynamic_cast<CEGUI::Editbox*>(part("/Input"));
  if (!input) return;
  input->setText(text);
  input->setCaretIndex(text.length());
}

bool CGuiConsole::evResize(const CEGUI::EventArgs& args) {
  CEGUI::Window* frame = named(m_frame);
  if (!frame) return false;
  CEGUI::MouseCursor& cursor = frame->getGUIContext().getMouseCursor();
  if (const CEGUI::Image* image = Compat::findImage("set:Skin2 image:FrameBottom")) cursor.setImage(image);
  const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
  if (!(mouse.sysKeys & CEGUI::LeftMouse)) return false;
  // Scale 0 makes the height plain pixels: a cursor at y 240 gives a frame 240 pixels high, ending
  // at the cursor when its top is at 0.
  frame->setHeight(CEGUI::UDim(0, cursor.getPosition().d_y));
  return true;
}

bool CGuiConsole::evShown(const CEGUI::EventArgs&) {
  putIntoInput("");
  if (CEGUI::Window* input = part("/Input")) input->activate();
  return false;
}

bool CGuiConsole::evSubmit(const CEGUI::EventArgs&) {
  CEGUI::Window* input = part("/Input");
  if (!input) return false;
  const std::wstring line = Ci::CUtility::CeguiString2wc(input->getText());
  input->setText("");
  if (!line.empty()) {
    addHistory(line);
    print(L">>" + line);
    m_queue.push_back(line);
  }
  return false;
}

bool CGuiConsole::evKeyDown(const CEGUI::EventArgs& args) {
  const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
  switch (key.scancode) {
    case CEGUI::Key::Tab: {
      auto* list = dynamic_cast<CEGUI::Listbox*>(part("/AutoComplete"));
      if (!list || list->getItemCount() == 0) return true;
      // Set before the input text changes, because evTextChanged would otherwise empty the list in
      // the middle of the cycle and destroy the item whose text is being used.
      m_completing = true;
      size_t next = 0;
      if (CEGUI::ListboxItem* selected = list->getFirstSelectedItem()) {
        // Wraps round: with three entries and the last, index 2, selected, (2 + 1) % 3 selects
        // index 0.
        next = (list->getItemIndex(selected) + 1) % list->getItemCount();
        selected->setSelected(false);
      }
      CEGUI::ListboxItem* item = list->getListboxItemFromIndex(next);
      list->setItemSelectState(item, true);
      const CEGUI::String& text = item->getText();
      const CEGUI::String::size_type bracket = text.find('[');
      putIntoInput(bracket == CEGUI::String::npos ? text : text.substr(0, bracket));
      if (CEGUI::Window* input = part("/Input")) input->activate();
      return true;
    }
    case CEGUI::Key::ArrowUp:
      m_completing = false;
      putIntoInput(Ci::CUtility::wc2CeguiString(historyUp()));
      return false;
    case CEGUI::Key::ArrowDown:
      m_completing = false;
      putIntoInput(Ci::CUtility::wc2CeguiString(historyDown()));
      return false;
    default: m_completing = false; return false;
  }
}

bool CGuiConsole::evTextChanged(const CEGUI::EventArgs&) {
  if (m_completing) return false;
  auto* list = dynamic_cast<CEGUI::Listbox*>(part("/AutoComplete"));
  CEGUI::Window* help = part("/Helptips");
  CEGUI::Window* input = part("/Input");
  if (list) {
    list->resetList();
    list->hide();
  }
  if (help) {
    help->setText("");
    help->hide();
  }
  if (!input) return false;
  const std::wstring typed = Ci::CUtility::CeguiString2wc(input->getText());
  // Every command starts with the empty text, so without this return clearing the input would list
  // them all.
  if (typed.empty()) return false;
  if (m_autoComplete && list) {
    float widest = 0, height = 0;
    for (const auto& entry : m_help) {
      const std::wstring command = commandOf(entry.first);
      // Matches in both directions: "ki" finds "kick", and "kick bob" keeps "kick" listed while
      // its arguments are typed.
      if (!startsWith(command, typed) && !startsWith(typed, command)) continue;
      auto* item = new CEGUI::ListboxTextItem(Ci::CUtility::wc2CeguiString(entry.first));
      list->addItem(item);
      const CEGUI::Sizef size = item->getPixelSize();
      widest = std::max(widest, size.d_width);
      height += size.d_height;
    }
    if (list->getItemCount() > 0) {
      // The margins and limits give three entries of 16 pixels a height of 53, while ten would be
      // cut to 120. The offset -h from the parent's bottom edge puts the list's lower edge there.
      const float w = std::min(300.0f, widest + 30);
      const float h = std::min(120.0f, height + 5);
      list->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
      list->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(1, -h)));
      list->show();
    }
  }
  if (m_helpTips && help) {
    // The lookup takes the whole key, with any bracketed part, so a tip appears only on an exact
    // match.
    auto it = m_help.find(typed);
    if (it != m_help.end() && !it->second.empty()) {
      help->setText(Ci::CUtility::wc2CeguiString(it->second));
      help->show();
    }
  }
  return false;
}
