/*
 * Keeps the client's listener in an atomic pointer, which threads can read or replace without a
 * lock, and builds the settings file's path.
 */
#include "roomlink/frame/Listener.h"

#include <atomic>

#include "oskit/Path.h"

namespace ac {

namespace {
std::atomic<Net::INetListener*> g_listener{nullptr};
}  // namespace

Net::INetListener* netListener() { return g_listener; }
void setNetListener(Net::INetListener* listener) { g_listener = listener; }

std::string settingsFile(const char* directory) {
  std::string dir = Os::toSlashes(directory ? directory : "");
  // An empty folder gets no slash, leaving a relative name instead of one at the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "err_msg.ini";
}

}  // namespace ac
