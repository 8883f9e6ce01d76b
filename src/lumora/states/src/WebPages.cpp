/*
 * Opens web addresses through a replaceable opener program shared by the whole process, and logs
 * an error when opening fails.
 */
#include "lumora/states/WebPages.h"

#include "lumora/frame/ChannelLog.h"
#include "oskit/LinkOpener.h"

namespace WebPages {
namespace {

std::string& opener() {
  static std::string g_opener = Os::kLinkOpener;
  return g_opener;
}

}  // namespace

bool open(const std::string& address) {
  std::string error;
  if (Os::openLink(address, opener(), &error)) return true;
  Frame::gameLog().error("The page " + address + " is not opened: " + error);
  return false;
}

// An empty name restores the default opener.
void setOpener(const std::string& program) { opener() = program.empty() ? std::string(Os::kLinkOpener) : program; }

}  // namespace WebPages
