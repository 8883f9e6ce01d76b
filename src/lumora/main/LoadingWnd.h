#pragma once
// The loading window: a 1024x768 picture with a row of up to four dots, drawn by its own
// thread in its own SDL window while the main thread starts the client.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class LoadingWnd {
 public:
  struct Params {
    int x = 0;
    int y = 0;
    int width = 1024;
    int height = 768;
    std::string background;  // image files
    std::string dot;
    bool toolWindow = true;  // no taskbar entry (windowed mode)
  };

  // The dot animation: the count shown and the tick of its last change (0 until the
  // first frame).
  struct Dots {
    int count = 0;
    uint32_t changed = 0;
    bool started = false;
  };
  // The dots of the frame drawn at `nowMs`: one more each 1000 ms, back to 0 after 4.
  static int advanceDots(Dots& dots, uint32_t nowMs);
  static const int kDotX[4];
  static const int kDotY = 712;

  LoadingWnd() = default;
  virtual ~LoadingWnd();
  LoadingWnd(const LoadingWnd&) = delete;
  LoadingWnd& operator=(const LoadingWnd&) = delete;

  // Centres the window on the screen (or over the full-screen main window) and starts the
  // thread. `mediaFolder` holds the two pictures.
  void start(int screenWidth, int screenHeight, bool fullScreen, const std::string& mediaFolder);
  void start(const Params& params);
  // Clears the run flag; the thread closes its window within about 100 ms.
  void stop() { m_run.store(0); }
  bool running() const { return m_run.load() != 0; }
  // Waits for the thread after stop().
  void join();
  // Frames drawn so far (read by tests).
  int framesDrawn() const { return m_frames.load(); }
  // False once the thread found it could not draw (no display, no pictures).
  bool drawing() const { return m_drawing.load(); }

 private:
  void _threadProc(Params params);

  std::atomic<int> m_run{0};
  std::atomic<int> m_frames{0};
  std::atomic<bool> m_drawing{true};
  std::thread m_thread;
  Dots m_dots;
};
