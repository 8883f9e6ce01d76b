// The process entry of the client.
#include <csignal>

#include "lumora/frame/CrashDumpListener.h"
#include "lumora/main/CFrameApp.h"
#include "oskit/MainWindow.h"
#include "stagecore/CrashDump.h"

namespace {
void onTerminate(int) { CFrameApp::requestClose(); }
}  // namespace

int main() {
  // The loading window draws from its own thread over its own connection.
  Os::CDisplayLink::initThreads();

  CDumpListener dumpListener;
  Ci::CMiniDump::setup(&dumpListener);

  // A terminal's interrupt or a termination request ends the program as a confirmed exit.
  struct sigaction action = {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  CFrameApp* app = new CFrameApp();
  app->Run();
  const int code = app->exitCode();
  delete app;
  return code;
}
