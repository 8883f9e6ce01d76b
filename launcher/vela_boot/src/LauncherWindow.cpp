/*
 * Builds the shaped launcher window and ties it to the core and the update manager. Texts, bar
 * values and button states wait in the core until the idle handler copies them to the widgets, and
 * the core's wake callback asks for that idle pass. The application object takes the folder's lock
 * first, then makes the window and the signal watch, and starts the update run last. SIGTERM and
 * SIGINT travel through a pipe into the event loop and end in the same close path as the close
 * button.
 */
#include "vela_boot/LauncherWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/region.h>
#include <wx/webview.h>

#include <cerrno>

#include "BootFiles.h"
#include "oskit/Text.h"
#include "vela_boot/BootLog.h"

namespace {

// GBK text for the toolkit.
wxString wxText(const std::string& gbk) {
  // An empty result can mean a failed conversion, so the original bytes are then tried as UTF-8.
  const std::string utf8 = Os::gbkToUtf8(gbk);
  return wxString::FromUTF8(utf8.empty() ? gbk : utf8);
}

// Hides the web view behind ILauncherPage. The pointer does not own the view: wxWidgets deletes a
// child together with its parent window, so deleting it here would free it twice.
class WebViewPage : public ILauncherPage {
 public:
  explicit WebViewPage(wxWebView* view) : m_view(view) {}
  wxWindow* window() override { return m_view; }
  void navigate(const std::string& url) override { m_view->LoadURL(wxString::FromUTF8(url)); }

 private:
  wxWebView* m_view;
};

// The pipe from the signal handler to the event loop; -1 while none is installed.
int g_signalPipe[2] = {-1, -1};
// A signal's index here is also its index in m_previous, which the destructor uses to put the old
// actions back.
const int kQuitSignals[2] = {SIGTERM, SIGINT};

// Few functions may be called from a signal handler; write() is one of them, so the closing itself
// is left to OnReadWaiting(). errno is restored because the interrupted code may be about to read
// it. A byte lost to a full pipe does no harm, since the bytes already in it wake the loop.
void onQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (g_signalPipe[1] >= 0) (void)!::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

const wxPoint kWebPos(43, 165);
const wxSize kWebSize(765, 329);
const wxSize kBarSize(463, 20);

}  // namespace

ILauncherPage::~ILauncherPage() = default;

// Gives null when no web view can be made; the window tests m_page before each use and works
// without a page.
std::unique_ptr<ILauncherPage> createWebPage(wxWindow* parent, const wxPoint& pos, const wxSize& size) {
  wxWebView* view =
      wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, pos, size, wxWebViewBackendDefault, 0, "panel");
  if (!view) return nullptr;
  return std::make_unique<WebViewPage>(view);
}

wxBEGIN_EVENT_TABLE(LauncherWindow, wxFrame) EVT_LEFT_DOWN(LauncherWindow::onLeftDown)
    EVT_LEFT_UP(LauncherWindow::onLeftUp) EVT_MOTION(LauncherWindow::onMotion) EVT_PAINT(LauncherWindow::onPaint)
        EVT_BUTTON(LauncherWindow::kRegisterId, LauncherWindow::onRegister)
            EVT_BUTTON(LauncherWindow::kEnterId, LauncherWindow::onEnter)
                EVT_BUTTON(LauncherWindow::kMinimizeId, LauncherWindow::onMinimize)
                    EVT_BUTTON(LauncherWindow::kCloseId, LauncherWindow::onClose) EVT_IDLE(LauncherWindow::onIdle)
                        EVT_ICONIZE(LauncherWindow::onIconize) wxEND_EVENT_TABLE()

                            LauncherWindow::LauncherWindow(tLauncherWindowSetup setup)
    : wxFrame(nullptr, wxID_ANY, "Vivra", wxPoint(0, 0), wxSize(815, 600), wxFRAME_SHAPED | wxBORDER_SIMPLE, "frame"),
      m_core(setup.programFolder) {
  // Tells wxWidgets that onPaint() covers the background, so it is not erased beforehand, which
  // would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxBLACK);
  // wxWidgets expects a window that captures the mouse to handle losing it. Nothing needs undoing,
  // since the next press sets the drag offset anew.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  // The manager loads the settings, so the page's address is known before the page.
  m_manager = std::make_unique<CMainMgr>(this, m_core.programFolder(), setup.manager);
  if (setup.page) m_page = setup.page(this, kWebPos, kWebSize);
  // Navigates the page to the manager's address, so both members must be set by now.
  createControls();
  // The setters may run in the update thread, where widgets must not be touched. wxWakeUpIdle()
  // may be called from there, and onIdle() then does the work in the GUI thread.
  m_core.setWake([] { wxWakeUpIdle(); });
  Boot::setLogShow(this, [this](const std::string& line) { m_core.setStatusText(kMessageLine, line); });
}

// The wake callback goes first, so late changes ask for no more idle passes. Stop() then joins the
// update thread while the members it reports to still exist, and the log hook is removed after
// that, so lines logged during the stop still find a live core.
LauncherWindow::~LauncherWindow() {
  m_core.setWake(nullptr);
  if (m_manager) m_manager->Stop();
  Boot::clearLogShow(this);
}

// Gives an invalid bitmap when the file is missing or unreadable, and the window comes up without
// that picture. The stat() call lets the log tell the two cases apart, and wxLogNull silences the
// toolkit's own message about a bad image.
wxBitmap LauncherWindow::picture(const char* name) const {
  const std::string path = m_core.pictureFolder() + name;
  struct stat st {};
  if (::stat(Boot::fsPath(path).c_str(), &st) != 0) {
    Boot::log("no picture " + path);
    return wxBitmap();
  }
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(Boot::fsPath(path)), wxBITMAP_TYPE_PNG)) {
    Boot::log("cannot read the picture " + path);
    return wxBitmap();
  }
  return wxBitmap(image);
}

// These are the control numbers that come out of takeEnables(); a number without a button gives
// null, which onIdle() skips.
ImageButton* LauncherWindow::control(int index) const {
  switch (index) {
    case 0: return m_close;
    case 1: return m_minimize;
    case 2: return m_register;
    case 3: return m_enter;
    default: return nullptr;
  }
}

void LauncherWindow::applyShape() {
  if (!m_background.IsOk()) return;
  // Pixels of exactly white, as the tolerance is 0, are cut out of the window's outline.
  SetShape(wxRegion(m_background, *wxWHITE, 0));
}

void LauncherWindow::createControls() {
  m_background = picture("background.png");
  if (m_background.IsOk()) {
    SetSize(m_background.GetWidth(), m_background.GetHeight());
    applyShape();
  }

  // Makes a button with its state pictures. The normal picture also serves for the focus state, so
  // keyboard focus alone does not change the look. The window is the parent and deletes the
  // buttons.
  auto button = [this](int id, const wxPoint& pos, const char* normal, const char* hover, const char* pushed,
                       const char* disabled) {
    const wxBitmap normalPicture = picture(normal);
    auto* b = new ImageButton(this, id, normalPicture, pos, wxDefaultSize, 0, wxDefaultValidator, "button");
    b->SetBitmapDisabled(picture(disabled));
    b->SetBitmapCurrent(picture(hover));
    b->SetBitmapLabel(normalPicture);
    b->SetBitmapPressed(picture(pushed));
    b->SetBitmapFocus(normalPicture);
    return b;
  };
  m_close =
      button(kCloseId, wxPoint(788, 53), "closeNormal.png", "closeHover.png", "closePushed.png", "closeDisabled.png");
  m_minimize =
      button(kMinimizeId, wxPoint(761, 53), "minNormal.png", "minHover.png", "minPushed.png", "minDisabled.png");
  m_register =
      button(kRegisterId, wxPoint(641, 497), "regNormal.png", "regHover.png", "regPushed.png", "regDisabled.png");
  m_enter =
      button(kEnterId, wxPoint(641, 540), "enterNormal.png", "enterHover.png", "enterPushed.png", "enterDisabled.png");

  m_bars[0] = new ProgressBar(this, wxID_ANY, 100, picture("progressBk.png"), picture("progressFh.png"),
                              wxPoint(42, 523), kBarSize, wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
  m_bars[0]->SetValue(78);
  m_bars[1] =
      new ProgressBar(this, wxID_ANY, 100, wxPoint(42, 560), kBarSize, wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
  m_bars[1]->SetValue(100);

  // These texts, like the bar values above, stand until the core delivers others. The index is the
  // status line number, because onIdle() uses that number to pick the label.
  const struct {
    wxPoint pos;
    const char* text;
  } texts[4] = {{{42, 500}, "当前客户端版本：0.7v"},
                {{508, 525}, "更新完毕......"},
                {{42, 545}, "没有文件需要更新"},
                {{510, 562}, "100%"}};
  for (int i = 0; i < 4; ++i) {
    m_texts[i] = new wxStaticTextEx(this, wxID_ANY, wxString(), texts[i].pos, wxDefaultSize, 0, "staticText");
    m_texts[i]->SetLabel(wxText(texts[i].text));
  }

  m_windowed = new ImageCheckBox(this, wxID_ANY, picture("check0.png"), wxPoint(545, 562), wxDefaultSize, 0,
                                 wxDefaultValidator, "check");
  m_windowed->setHoverPicture(picture("check01.png"));
  m_windowed->setCheckedPicture(picture("check1.png"));

  for (wxStaticTextEx* text : m_texts) {
    text->SetForegroundColour(wxColour(0, 255, 0));
    text->SetBackgroundColour(wxColour(0, 0, 0));
  }

  // The starting value counts when the configuration cannot be read or lacks the setting: full
  // screen, so the windowed box stays unticked.
  bool fullScreen = true;
  m_core.readFullScreen(fullScreen);
  m_windowed->SetValue(!fullScreen);

  if (m_page) {
    const std::string url = m_manager->getNaviUrl();
    // The limit applies to the bytes of the stored address, before the conversion to UTF-8.
    if (url.size() > kMaxNaviUrl) {
      Boot::log("the NaviUrl is longer than 255 characters, the page is left empty");
    } else if (!url.empty()) {
      const std::string utf8 = Os::gbkToUtf8(url);
      m_page->navigate(utf8.empty() ? url : utf8);
    }
  }
}

// Repeats the positions used in createControls(), so a control that is moved must be changed in
// both places. wxDefaultSize marks a control whose size is left alone.
std::vector<LauncherWindow::Place> LauncherWindow::places() const {
  std::vector<Place> out;
  if (m_page && m_page->window()) out.push_back({m_page->window(), kWebPos, kWebSize});
  out.push_back({m_close, {788, 53}, wxDefaultSize});
  out.push_back({m_minimize, {761, 53}, wxDefaultSize});
  out.push_back({m_register, {641, 497}, wxDefaultSize});
  out.push_back({m_enter, {641, 540}, wxDefaultSize});
  out.push_back({m_bars[0], {42, 523}, kBarSize});
  out.push_back({m_bars[1], {42, 560}, kBarSize});
  out.push_back({m_texts[0], {42, 500}, wxDefaultSize});
  out.push_back({m_texts[1], {508, 525}, wxDefaultSize});
  out.push_back({m_texts[2], {42, 545}, wxDefaultSize});
  out.push_back({m_texts[3], {510, 562}, wxDefaultSize});
  out.push_back({m_windowed, {545, 562}, wxDefaultSize});
  return out;
}

void LauncherWindow::placeControls() {
  for (const Place& p : places()) {
    if (!p.window) continue;
    p.window->Move(p.pos);
    if (p.size != wxDefaultSize) p.window->SetSize(p.size);
  }
}

// Loads the background again, then sets size, outline and positions. If the picture cannot be
// read, the window keeps its present size and outline and the controls are still placed.
void LauncherWindow::onRestore() {
  m_background = picture("background.png");
  if (m_background.IsOk()) SetSize(m_background.GetWidth(), m_background.GetHeight());
  applyShape();
  placeControls();
  Refresh();
}

void LauncherWindow::onIconize(wxIconizeEvent& event) {
  // The event arrives both for minimising and for restoring; only the second needs the layout
  // again.
  if (!event.IsIconized()) onRestore();
  event.Skip();
}

void LauncherWindow::onPaint(wxPaintEvent&) {
  // A paint handler has to create this object even when there is nothing to draw, since it marks
  // the damaged area as painted.
  wxPaintDC dc(this);
  if (m_background.IsOk()) dc.DrawBitmap(m_background, 0, 0, true);
}

// The window has no title bar, so it is dragged by its body. The offset runs from the window's
// corner to the pointer: pointer at (500, 300) and window at (400, 200) give (100, 100), and a
// move of the pointer to (520, 310) puts the window at (420, 210). The capture keeps motion events
// coming when the pointer leaves the window.
void LauncherWindow::onLeftDown(wxMouseEvent& event) {
  if (!HasCapture()) CaptureMouse();
  m_dragOffset = ClientToScreen(event.GetPosition()) - GetPosition();
}

void LauncherWindow::onMotion(wxMouseEvent& event) {
  if (event.Dragging() && event.LeftIsDown()) Move(ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void LauncherWindow::onLeftUp(wxMouseEvent&) {
  if (HasCapture()) ReleaseMouse();
}

// The take functions have already dropped numbers out of range, so texts and bars are indexed
// unchecked; kStatusLines and kBars must therefore not exceed the lengths of m_texts and m_bars.
void LauncherWindow::onIdle(wxIdleEvent& event) {
  for (const auto& t : m_core.takeTexts()) m_texts[t.first]->SetLabel(wxText(t.second));
  for (const auto& p : m_core.takeProgress()) m_bars[p.first]->SetValue(p.second);
  for (const auto& e : m_core.takeEnables())
    if (ImageButton* b = control(e.first)) b->Enable(e.second);
  event.Skip();
}

void LauncherWindow::onRegister(wxCommandEvent&) {
  const std::string link = m_core.registerLink(m_manager->getRegisterUrl());
  if (!link.empty()) m_core.openLink(link);
}

void LauncherWindow::onEnter(wxCommandEvent&) {
  // Disabled before the work starts, so a second click queued meanwhile does not start the client
  // again.
  m_enter->Disable();
  m_core.enter(m_windowed->GetValue(), m_manager.get());
  Close();
}

void LauncherWindow::onMinimize(wxCommandEvent&) { Iconize(true); }

void LauncherWindow::onClose(wxCommandEvent&) { requestClose(); }

// Stop() waits for the update thread, so the window closes only after the step in hand has ended.
void LauncherWindow::requestClose() {
  m_manager->Stop();
  Close();
}

// The pipe, the event source and g_signalPipe are all ready before the handlers are installed,
// because a signal may arrive right after. The destructor takes a null m_source to mean there is
// nothing to undo.
CloseOnSignals::CloseOnSignals(LauncherWindow* window) : m_window(window) {
  if (g_signalPipe[0] >= 0) {
    Boot::log("the quit signals are already watched");
    return;
  }
  int fds[2];
  // Both ends are non-blocking: the handler must not hang on a full pipe, and OnReadWaiting()
  // reads until nothing is left.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Boot::log("no pipe for the quit signals");
    return;
  }
  m_source = wxEventLoopBase::AddSourceForFD(fds[0], this, wxEVENT_SOURCE_INPUT);
  if (!m_source) {
    ::close(fds[0]);
    ::close(fds[1]);
    Boot::log("the event loop cannot watch the quit signals");
    return;
  }
  g_signalPipe[0] = fds[0];
  g_signalPipe[1] = fds[1];
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Lets system calls that can be restarted go on after the signal instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &action, &m_previous[i]);
}

// The old handlers come back first, so no new signal writes to a pipe that is being closed. The
// source leaves the event loop before its descriptor is closed.
CloseOnSignals::~CloseOnSignals() {
  if (!m_source) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &m_previous[i], nullptr);
  delete m_source;
  const int fds[2] = {g_signalPipe[0], g_signalPipe[1]};
  g_signalPipe[1] = -1;
  g_signalPipe[0] = -1;
  ::close(fds[1]);
  ::close(fds[0]);
}

void CloseOnSignals::OnReadWaiting() {
  char bytes[64];
  // Emptying the pipe merges several signals into one close and keeps the loop from waking again
  // for the same bytes.
  while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (m_window && !m_window->IsBeingDeleted()) m_window->requestClose();
  // The closed window is deleted, and the program ends, at the next idle pass: nothing
  // else may come to start one (a page's web view keeps the loop busy without it), and
  // the window would stay on the screen, holding the launcher's lock, until a click.
  wxWakeUpIdle();
}

bool LauncherApp::OnInit() {
  if (!m_instance.acquire(getProgramFolder())) {
    Boot::log("another launcher of this client is running, this one ends");
    return false;
  }
  wxInitAllImageHandlers();
  // wxWidgets deletes a closed top-level window itself, so this pointer must not be deleted
  // elsewhere.
  auto* window = new LauncherWindow();
  window->Show();
  window->Centre(wxBOTH);
  SetTopWindow(window);
  m_signals = std::make_unique<CloseOnSignals>(window);
  window->manager()->Start();
  return true;
}

// The signal watch goes before the lock, so by the time another launcher can start, this one no
// longer handles signals.
int LauncherApp::OnExit() {
  m_signals.reset();
  m_instance.release();
  return wxApp::OnExit();
}
