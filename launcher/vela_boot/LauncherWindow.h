#pragma once
// The launcher's window: a borderless frame shaped by its background picture, with the
// embedded page, four picture buttons, four status texts, two progress bars and the
// windowed-mode box; and the application that shows it once per machine user.
#include <signal.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/evtloopsrc.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

#include "vela_boot/ImageControls.h"
#include "vela_boot/LauncherCore.h"

// The embedded page, behind what the window needs of it.
class ILauncherPage {
 public:
  virtual ~ILauncherPage();
  // The child window that shows the page; owned by the frame.
  virtual wxWindow* window() = 0;
  virtual void navigate(const std::string& url) = 0;  // UTF-8
};

// Makes the page's control as a child of `parent`.
using LauncherPageFactory =
    std::function<std::unique_ptr<ILauncherPage>(wxWindow* parent, const wxPoint& pos, const wxSize& size)>;

// The toolkit's web view.
std::unique_ptr<ILauncherPage> createWebPage(wxWindow* parent, const wxPoint& pos, const wxSize& size);

struct tLauncherWindowSetup {
  std::string programFolder = getProgramFolder();
  LauncherPageFactory page = createWebPage;
  tMainMgrOptions manager;
};

class LauncherWindow : public wxFrame, public ILauncherWindow {
 public:
  enum { kRegisterId = 0, kEnterId = 1, kMinimizeId = 2, kCloseId = 3 };
  static constexpr size_t kMaxNaviUrl = 255;
  // The status line that also shows the launcher's log lines, such as why an action failed.
  static constexpr int kMessageLine = CLauncherCore::kMessageLine;

  explicit LauncherWindow(tLauncherWindowSetup setup = tLauncherWindowSetup());
  ~LauncherWindow() override;

  // ILauncherWindow, from the update manager's thread.
  void setStatusText(int line, const std::string& text) override { m_core.setStatusText(line, text); }
  void setProgress(int bar, float percent) override { m_core.setProgress(bar, percent); }
  void enableControl(int control, bool on) override { m_core.enableControl(control, on); }
  std::string getConfigPath() override { return m_core.getConfigPath(); }
  void setIntroducer(const std::string& text) override { m_core.setIntroducer(text); }
  void setSubIntroducer(const std::string& text) override { m_core.setSubIntroducer(text); }
  void setMacAddress(const std::string& text) override { m_core.setMacAddress(text); }

  std::string getClientConfigPath() const { return m_core.getClientConfigPath(); }
  std::string getRegListPath() const { return m_core.getRegListPath(); }

  CMainMgr* manager() { return m_manager.get(); }
  CLauncherCore& core() { return m_core; }
  ILauncherPage* page() { return m_page.get(); }
  // Controls by the table of enableControl: 0 close, 1 minimise, 2 register, 3 enter.
  ImageButton* control(int index) const;
  wxStaticTextEx* statusText(int line) const { return line >= 0 && line < 4 ? m_texts[line] : nullptr; }
  ProgressBar* progressBar(int bar) const { return bar >= 0 && bar < 2 ? m_bars[bar] : nullptr; }
  ImageCheckBox* windowedBox() const { return m_windowed; }
  const wxBitmap& background() const { return m_background; }

  // Where each control sits, by the table of createControls.
  struct Place {
    wxWindow* window;
    wxPoint pos;
    wxSize size;  // wxDefaultSize: its own
  };
  std::vector<Place> places() const;

  // Stops the update manager and asks the window to close, as the close button does.
  void requestClose();

  // The restore after a minimise: background, size, shape and places again.
  void onRestore();
  void applyShape();

 private:
  void createControls();
  void placeControls();
  wxBitmap picture(const char* name) const;

  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onMotion(wxMouseEvent& event);
  void onPaint(wxPaintEvent& event);
  void onRegister(wxCommandEvent& event);
  void onEnter(wxCommandEvent& event);
  void onMinimize(wxCommandEvent& event);
  void onClose(wxCommandEvent& event);
  void onIdle(wxIdleEvent& event);
  void onIconize(wxIconizeEvent& event);

  CLauncherCore m_core;
  wxBitmap m_background;
  wxPoint m_dragOffset{0, 0};
  std::unique_ptr<ILauncherPage> m_page;
  ImageButton* m_close = nullptr;
  ImageButton* m_minimize = nullptr;
  ImageButton* m_register = nullptr;
  ImageButton* m_enter = nullptr;
  wxStaticTextEx* m_texts[4] = {};
  ProgressBar* m_bars[2] = {};
  ImageCheckBox* m_windowed = nullptr;
  std::unique_ptr<CMainMgr> m_manager;

  wxDECLARE_EVENT_TABLE();
};

// SIGTERM and SIGINT close the window as its close button does, while the object lives.
// The handler only writes to a pipe; the event loop reads it and closes the window.
class CloseOnSignals : public wxEventLoopSourceHandler {
 public:
  explicit CloseOnSignals(LauncherWindow* window);
  ~CloseOnSignals() override;
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

  bool installed() const { return m_source != nullptr; }

  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

 private:
  wxWeakRef<LauncherWindow> m_window;
  wxEventLoopSource* m_source = nullptr;
  struct sigaction m_previous[2] = {};
};

class LauncherApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

 private:
  CInstanceLock m_instance;
  std::unique_ptr<CloseOnSignals> m_signals;
};
