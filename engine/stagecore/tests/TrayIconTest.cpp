#include "stagecore/TrayIcon.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using Ci::CTrayIcon;

class TrayIconTest : public ::testing::Test {
 protected:
  // No session bus: icons with a picture cannot be shown.
  void SetUp() override { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
};

TEST_F(TrayIconTest, Commands) {
  struct Step {
    CTrayIcon::Window window;
    unsigned int message;
    const char* icon;
    uint32_t command;
    int result;
  } steps[] = {
      {1, 100, nullptr, CTrayIcon::eDelete, 0},       // never added
      {1, 100, "/tmp/none.png", CTrayIcon::eAdd, 0},  // nothing can show it
      {1, 100, nullptr, CTrayIcon::eDelete, 0},       // so it was not kept
      {1, 100, nullptr, CTrayIcon::eModify, 0},
      {1, 100, nullptr, CTrayIcon::eAdd, 1},  // an entry without a picture
      {1, 100, nullptr, CTrayIcon::eAdd, 0},  // already there
      {1, 101, nullptr, CTrayIcon::eAdd, 1},  // another message, another entry
      {1, 100, nullptr, CTrayIcon::eModify, 1},
      {1, 100, "/tmp/none.png", CTrayIcon::eModify, 0},
      {1, 100, nullptr, 7, 0},  // no such command
      {1, 100, nullptr, CTrayIcon::eDelete, 1},
      {1, 100, nullptr, CTrayIcon::eDelete, 0},
  };
  int n = 0;
  for (const Step& s : steps)
    EXPECT_EQ(CTrayIcon::add(s.window, s.message, s.icon, L"tip", s.command), s.result) << "step " << n++;
  EXPECT_EQ(CTrayIcon::remove(1, 101), 1);
  EXPECT_EQ(CTrayIcon::remove(2, 101), 0);
}

TEST_F(TrayIconTest, NoMenuResources) {
  EXPECT_EQ(CTrayIcon::showPopupMenu(1, L"IDR_MENU", -1, 200, -1, nullptr), 0);
  EXPECT_EQ(CTrayIcon::showPopupMenu(1, L"IDR_MENU", -1, -1, 0, nullptr), 0);
}

}  // namespace
