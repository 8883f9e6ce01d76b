// The process entry of the client.
#include <X11/Xlib.h>

#include <csignal>
#include <clocale>
#include <locale>

#include "lumora/frame/CrashDumpListener.h"
#include "lumora/main/CFrameApp.h"
#include "stagecore/CrashDump.h"

namespace {
void onTerminate(int) { CFrameApp::requestClose(); }
}  // namespace

int main() {
  // The loading window draws from its own thread over its own connection.
  XInitThreads();

  CDumpListener dumpListener;
  Ci::CMiniDump::setup(&dumpListener);

  // Narrow text is GBK.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string previousLocale = previous ? previous : "C";
  if (!std::setlocale(LC_CTYPE, "zh_CN.GBK")) std::setlocale(LC_CTYPE, "C.UTF-8");

  // A terminal's interrupt or a termination request closes the main window.
  struct sigaction action = {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  CFrameApp* app = new CFrameApp();
  app->Run();
  const int code = app->exitCode();
  delete app;

  std::setlocale(LC_CTYPE, previousLocale.c_str());
  return code;
}
