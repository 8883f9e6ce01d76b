#pragma once
// What the game states need of the program that runs them: its folders, its settings and
// its main window. The program registers itself at start-up and clears it before it goes; a test
// may register its own. Without a host the states leave the window alone. Main thread.
#include <atomic>
#include <cstdint>
#include <string>

class CFrameMedia;
struct _tFrameConfig;
namespace Ci {
class CCoreApp;
}
namespace Gui {
struct _tGuiFrameStats;
}

class IStateHost {
 public:
  virtual ~IStateHost() = default;

  // The table of data folders and file names.
  virtual const CFrameMedia& media() const = 0;
  // Ends the loading window and shows the main window.
  virtual void showMainWindow() = 0;
  // Asks the main window to close.
  virtual void close() = 0;
  // True: the main window's close ends the program without asking the states.
  virtual void setCloseDirectly(bool on) = 0;
  // Set once the client's services exist.
  virtual void setServicesCreated(bool on) = 0;
  // The "OpenSoundEffect" setting.
  virtual bool isSoundEffectOn() const = 0;
  // The current frame limit; setting 0 or less switches it off (a 1 ms render timer);
  // reset restores the configured one.
  virtual int frameLimit() const = 0;
  virtual void setFrameLimit(int fps) = 0;
  virtual void resetFrameLimit() = 0;
  // The render window's frame statistics; false while there is no render window.
  virtual bool frameStats(Gui::_tGuiFrameStats& stats) const = 0;

  // The settings read at start-up (servers, web pages, "AutoLobby"); null when there are none.
  virtual const _tFrameConfig* config() const { return nullptr; }
  // The client version from "version.dat"; 0 when unknown.
  virtual uint32_t clientVersion() const { return 0; }
  // The introducer's "Name", "SubName" and "MacAddr" from "Introducer.ini".
  struct Introducer {
    std::string name;
    std::string subName;
    std::string macAddr;
  };
  virtual Introducer introducer() const { return Introducer(); }
  // The frame as the engine application the scene is made on; null without one.
  virtual Ci::CCoreApp* coreApp() { return nullptr; }
  // The "FullScreen" setting.
  virtual bool isFullScreen() const { return false; }
  // The frame's cursor index (0 to 4), read when the frame sets the mouse cursor.
  virtual int* cursorIndex() { return nullptr; }
  // The program's exit status.
  virtual void setExitCode(int code) { (void)code; }
  // The lyric display setting "KtvMode" (true: two lines); the configuration file is
  // written at once.
  virtual void setKtvMode(bool on) { (void)on; }
};

namespace StateHost {

inline std::atomic<IStateHost*> g_host{nullptr};

// The registered host; null when none is.
inline IStateHost* get() { return g_host.load(); }
// Null clears.
inline void set(IStateHost* host) { g_host.store(host); }
// Clears only when `host` is the one held.
inline void release(IStateHost* host) { g_host.compare_exchange_strong(host, nullptr); }

}  // namespace StateHost
