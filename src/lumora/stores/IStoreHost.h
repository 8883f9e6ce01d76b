#pragma once
// What the stores need of the program that runs them: its data folders, its settings and
// its main window. The program registers itself at start-up and clears it before it goes;
// a test may register its own. Without a host the stores use no folders or settings.
#include <atomic>
#include <cstdint>

class CFrameMedia;
struct _tFrameConfig;

class IStoreHost {
 public:
  virtual ~IStoreHost() = default;

  // The table of data folders and file names; null when there is none. Called from any
  // thread (the stores' workers open their databases with it); it does not change while
  // the host is registered.
  virtual const CFrameMedia* media() const = 0;
  // The settings read at start-up (web addresses, the room-logo port, the shop's login
  // pauses, in seconds); null when there are none. Called from any thread (the updater's
  // thread makes its web client with them); the stores read only values that stay as
  // they were read while the host is registered.
  virtual const _tFrameConfig* config() const = 0;

  // The main window, asked on the main thread while a song is dragged. Positions and
  // sizes are in screen pixels.
  // True when the program runs full screen.
  virtual bool isFullScreen() const = 0;
  // The main window's X window id; 0 while it does not exist.
  virtual uintptr_t windowId() const = 0;
  // The top-left corner of the client area on the screen; false without a window.
  virtual bool windowPosition(int& x, int& y) const = 0;
  // The size of the client area; false without a window.
  virtual bool windowSize(int& width, int& height) const = 0;
  // Moves the window's top-left corner to the screen position.
  virtual void moveWindow(int x, int y) = 0;
  // Iconifies the main window.
  virtual void minimizeWindow() {}
};

namespace StoreHost {

inline std::atomic<IStoreHost*> g_host{nullptr};

// The registered host; null when none is. Any thread.
inline IStoreHost* get() { return g_host.load(); }
// Null clears.
inline void set(IStoreHost* host) { g_host.store(host); }
// Clears only when `host` is the one held.
inline void release(IStoreHost* host) { g_host.compare_exchange_strong(host, nullptr); }

// The registered host's folders and settings; null without a host.
inline const CFrameMedia* media() {
  IStoreHost* host = get();
  return host ? host->media() : nullptr;
}
inline const _tFrameConfig* config() {
  IStoreHost* host = get();
  return host ? host->config() : nullptr;
}

}  // namespace StoreHost
