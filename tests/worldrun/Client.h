#pragma once
// One client of a whole run: its program on a virtual X server of its own, and the person
// at it, who clicks the windows of the layouts and reads the screen; and the steps every
// walk takes from the login window to the lobby.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutPlace.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace worldrun {

constexpr float kScreenWidth = 1024, kScreenHeight = 768;

// Where a window of a layout lies on the 1024x768 main window.
Rect place(const char* layout, const char* path);

struct Client {
  std::string name;
  XServer server;
  std::vector<std::string> env;
  Child program;
  std::unique_ptr<XScreen> screen;

  std::string out() const { return program.output(); }
  // Until the program printed `text` (false when it ended or `seconds` passed).
  bool waitOut(const std::string& text, int seconds);
  // Clicks the centre of a layout's window (a failure when the layout has none).
  void click(const char* layout, const char* path);
  Picture shot();
  double lit(const Rect& r) { return shot().litShare(int(r.left), int(r.top), int(r.right), int(r.bottom)); }
  // Into the folder LUMORA_SCREENSHOT_DIR names, when it does.
  void save(const std::string& file) { save(file, shot()); }
  void save(const std::string& file, const Picture& picture);
};

// Starts the client's X server and program (`<folder>/<name>.txt` its output): the
// runnable tree in `stage`, `env` added to the usual run's.
void startClient(Client& c, const std::string& name, const std::string& stage, const std::string& folder,
                 const std::vector<std::string>& env);
// Starts the client's program again on its display; its output in `outFile`.
void launchClient(Client& c, const std::string& stage, const std::string& outFile);

// The screens of the way in, where a walk may look before it goes on.
enum class WayIn { Login, LobbyList, Lobby };

// From the login window to the first lobby's practice-room list: the account and its
// password typed in, the world told of the login and of the lobby, until the list's
// create button shows. `at` is called on each screen of the way once it is there.
void logIn(Client& c, const World& world, const std::string& account, const std::string& password,
           const std::string& idx, const std::function<void(WayIn)>& at = {});

// A walk's fixture: the world in a folder of the test's own, a runnable tree of the built
// one that names the world's ports, its clients ended (then the world) after the case.
// Skipped where there is no Xvfb.
class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture(const std::string& tag, std::vector<Client*> clients) : m_dir(tag), m_clients(std::move(clients)) {}
  void SetUp() override;
  void TearDown() override;
  std::string stage() const { return m_dir.file("stage"); }
  // Starts a client of the tree; its files in the test's folder.
  void start(Client& c, const std::string& name, const std::vector<std::string>& env) {
    startClient(c, name, stage(), m_dir.path(), env);
  }

  testsupport::TempDir m_dir;
  World m_world;
  std::map<std::string, std::string> m_passwords;

 private:
  std::vector<Client*> m_clients;
};

}  // namespace worldrun
