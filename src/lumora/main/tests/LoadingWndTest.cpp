/*
 * Runs the loading window on a real test display and judges it by screen grabs and by its own
 * state. Both tests start it, poll for a bounded time, then call stop() and join() before they
 * look at the final state. They are skipped when there is no display.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Screen.h"
#include "lumora/main/LoadingWnd.h"
#include "oskit/testing/TestDisplay.h"

namespace {

const std::string kPictures = std::string(LUMORA_STAGE) + "/media/Sonara/loading/";

// Matches a bright yellow pixel: strong red and green, with blue clearly lower.
bool isDot(uint32_t p) { return Shot::red(p) > 200 && Shot::green(p) > 170 && Shot::blue(p) < 150; }

TEST(LoadingWndScreen, ShowsThePictureAndTheDots) {
  if (!Shot::useTestDisplay()) GTEST_SKIP() << "no display: set DISPLAY or VELA_TEST_DISPLAY";
  Os::Testing::initThreads();
  LoadingWnd window;
  LoadingWnd::Params params;
  params.background = kPictures + "bk.png";
  params.dot = kPictures + "dot.png";
  window.start(params);

  // The first dot shows after a second; wait for it, bounded.
  Shot::Image shot;
  bool dotShown = false;
  // At most 100 waits of 100 ms, so about 10 seconds plus the time for the grabs.
  for (int i = 0; i < 100 && !dotShown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(Shot::grabRoot(shot));
    dotShown = isDot(shot.at(LoadingWnd::kDotX[0] + 8, LoadingWnd::kDotY + 8));
  }
  EXPECT_TRUE(dotShown);
  EXPECT_TRUE(window.drawing());
  EXPECT_GT(shot.litShare(), 0.5);
  // Dots fill from the left: a later place never shows one before the first.
  EXPECT_FALSE(isDot(shot.at(LoadingWnd::kDotX[3] + 8, LoadingWnd::kDotY + 8)) &&
               !isDot(shot.at(LoadingWnd::kDotX[0] + 8, LoadingWnd::kDotY + 8)));

  window.stop();
  window.join();
  EXPECT_FALSE(window.running());
  EXPECT_GT(window.framesDrawn(), 0);
}

TEST(LoadingWndScreen, MissingPicturesStillEndWhenStopped) {
  if (!Shot::useTestDisplay()) GTEST_SKIP() << "no display: set DISPLAY or VELA_TEST_DISPLAY";
  Os::Testing::initThreads();
  LoadingWnd window;
  LoadingWnd::Params params;
  params.background = "/nonexistent/bk.png";
  params.dot = "/nonexistent/dot.png";
  window.start(params);
  // Ends at the first drawn frame, when drawing stops, or after 100 waits of 50 ms.
  for (int i = 0; i < 100 && window.framesDrawn() == 0 && window.drawing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  window.stop();
  window.join();
  EXPECT_FALSE(window.running());
}

}  // namespace
