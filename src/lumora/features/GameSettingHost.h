#pragma once
// What the per-user settings need of the program that runs them: the media table, the
// frame configuration they read and write, and the frame limit. The program registers
// itself at start-up and clears it before it goes; a test may register its own. Without
// a host the settings use no files and change no frame values. Main thread.
#include <atomic>

class CFrameMedia;
struct _tFrameConfig;

class IGameSettingHost {
 public:
  virtual ~IGameSettingHost() = default;

  // Null when there is none.
  virtual const CFrameMedia* media() const = 0;
  // Null when there is none; the frame writes it back to its configuration file.
  virtual _tFrameConfig* config() = 0;
  // The frames per second the render timer keeps to.
  virtual void setFrameLimit(int fps) = 0;
};

namespace GameSettingHost {

inline std::atomic<IGameSettingHost*> g_host{nullptr};

// The registered host; null when none is.
inline IGameSettingHost* get() { return g_host.load(); }
// Null clears.
inline void set(IGameSettingHost* host) { g_host.store(host); }
// Clears only when `host` is the one held.
inline void release(IGameSettingHost* host) { g_host.compare_exchange_strong(host, nullptr); }

}  // namespace GameSettingHost
