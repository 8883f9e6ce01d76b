// velaworld: the authentication, channel-list, lobby and room servers on this machine.
// The ports come from the network configuration of the runnable tree; the state is kept
// in the data folder. Ends on SIGINT or SIGTERM.
#include <tinyxml.h>
#include <unistd.h>

#include <sys/stat.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "velaworld/world/World.h"

namespace {

// readlink writes no terminator, so the returned length bounds the string. A program at
// /a/bin/velaworld gives /a/bin. When the link cannot be read, "." makes the default paths in main
// relative to the working directory.
std::string programFolder() {
  char path[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

// The whole text must be one decimal number: "80x" fails because parsing stops at the x, and -1
// and 65536 fail the range test. On failure out keeps its value. Zero passes, so callers that
// cannot use it test for it themselves.
bool u16Arg(const char* text, uint16_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 65535) return false;
  out = uint16_t(v);
  return true;
}

// The auth and lobby-list ports of netconfig.xml; false when it cannot be read.
bool readPorts(const std::string& file, velaworld::WorldConfig& config) {
  TiXmlDocument doc;
  if (!doc.LoadFile(file.c_str())) return false;
  const TiXmlElement* net = doc.RootElement() ? doc.RootElement()->FirstChildElement("Net") : nullptr;
  // Up to here config is untouched, so a false return leaves its defaults for main to go on with.
  if (!net) return false;
  int port = 0;
  const TiXmlElement* auth = net->FirstChildElement("Auth");
  const TiXmlElement* list = net->FirstChildElement("Lobbylist");
  // A missing, unreadable or out-of-range port is skipped, not an error: the value already in
  // config stands.
  if (auth && auth->QueryIntAttribute("Port", &port) == TIXML_SUCCESS && port > 0 && port < 65536)
    config.authPort = uint16_t(port);
  if (list && list->QueryIntAttribute("Port", &port) == TIXML_SUCCESS && port > 0 && port < 65536)
    config.channelPort = uint16_t(port);
  // The web services: each address's path, and the port of their addresses.
  const TiXmlElement* web = doc.RootElement()->FirstChildElement("Web");
  // Without a web section the loop starts at null and does nothing.
  for (const TiXmlElement* e = web ? web->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
    if (std::string(e->Value()) == "RoomLogoSave" && e->Attribute("ObjectName")) {
      const std::string object = e->Attribute("ObjectName");
      // The query is cut off and a leading slash ensured, so "logo/save?id=1" is stored as
      // "/logo/save" and an empty path as "/".
      const std::string path = object.substr(0, object.find('?'));
      config.webPaths["RoomLogoSave"] = path.empty() || path[0] != '/' ? "/" + path : path;
      continue;
    }
    const char* addr = e->Attribute("Addr");
    const std::string text = addr ? addr : "";
    const std::string lead = "http://";
    // An element without an address has empty text here and is passed over like one with another
    // scheme.
    if (text.compare(0, lead.size(), lead) != 0) continue;
    const size_t slash = text.find('/', lead.size());
    const std::string host =
        text.substr(lead.size(), slash == std::string::npos ? std::string::npos : slash - lead.size());
    config.webPaths[e->Value()] = slash == std::string::npos ? "/" : text.substr(slash);
    const size_t colon = host.rfind(':');
    uint16_t webPort = 80;
    // Every http address adds its path, but the port is taken from the LoginShop entry alone. If
    // that names no port, config.webPort stays as it was.
    if (colon != std::string::npos && u16Arg(host.substr(colon + 1).c_str(), webPort) && webPort > 0 &&
        std::string(e->Value()) == "LoginShop")
      config.webPort = webPort;
  }
  return true;
}

void usage() {
  std::fprintf(stderr,
               "usage: velaworld [--data FOLDER] [--config NETCONFIG.XML] [--gifts SHOP_GIFT.XML] [--goods GOODS.XML]\n"
               "                 [--auth-port N] [--channel-port N] [--web-port N] [--mission-gift GOODS]\n"
               "                 [--ask-log ACCOUNT]...\n"
               "  The ports default to those of the network configuration (Auth 6102, Lobbylist 30000,\n"
               "  the port of the web section's addresses);\n"
               "  gifts and goods are charged by the shop's catalogues of the runnable tree;\n"
               "  the last newbie mission gives the goods named (default: the catalogue's first);\n"
               "  an account named with --ask-log is asked to upload its client's log at each lobby login.\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = programFolder();
  velaworld::WorldConfig config;
  config.dataFolder = folder + "/../../world";
  std::string netconfig = folder + "/../../media/Sonara/config/netconfig.xml";
  config.giftCatalog = folder + "/../../media/Sonara/config/shop_gift.xml";
  config.goodsCatalog = folder + "/../../media/Sonara/userdata/config/goods.xml";
  config.contentFolder = folder + "/../../media/Sonara";
  // Port 0 is accepted on the command line, so separate flags, not a zero value, tell whether a
  // port was given.
  uint16_t authPort = 0, channelPort = 0, webPort = 0, gift = 0;
  bool authGiven = false, channelGiven = false, webGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null for the last argument, so an option that lacks its value matches no branch below and
    // ends in the usage text.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--data" && value) {
      config.dataFolder = value;
      ++i;
    } else if (arg == "--config" && value) {
      netconfig = value;
      ++i;
    } else if (arg == "--gifts" && value) {
      config.giftCatalog = value;
      ++i;
    } else if (arg == "--goods" && value) {
      config.goodsCatalog = value;
      // The number is parsed inside the condition: a malformed or zero one fails the branch and
      // falls through to usage, with exit status 2.
      ++i;
    } else if (arg == "--mission-gift" && value && u16Arg(value, gift) && gift > 0) {
      config.missionGift = gift;
      ++i;
    } else if (arg == "--ask-log" && value && *value) {
      // May be repeated; each use adds one account to the set.
      config.askLogAccounts.insert(value);
      ++i;
    } else if (arg == "--auth-port" && value && u16Arg(value, authPort)) {
      authGiven = true;
      ++i;
    } else if (arg == "--channel-port" && value && u16Arg(value, channelPort)) {
      channelGiven = true;
      ++i;
    } else if (arg == "--web-port" && value && u16Arg(value, webPort)) {
      webGiven = true;
      ++i;
    } else {
      usage();
      return 2;
    }
  }
  // Read only after the arguments, since --config may name another file. A failure is reported but
  // does not stop the program.
  if (!readPorts(netconfig, config)) std::fprintf(stderr, "velaworld: %s not read; default ports\n", netconfig.c_str());
  // Applied after the configuration file, so that ports from the command line win over those in
  // it.
  if (authGiven) config.authPort = authPort;
  if (channelGiven) config.channelPort = channelPort;
  if (webGiven) config.webPort = webPort;
  ::mkdir(config.dataFolder.c_str(), 0700);

  // SIGINT and SIGTERM end the world; they are taken by sigwait on this thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the world starts, because new threads inherit this mask. Otherwise a signal
  // could be delivered to one of them and end the process at once, without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  velaworld::World world(config);
  if (!world.start()) return 1;
  int signal = 0;
  // Holds the main thread until one of the two signals is pending; one that arrived during start
  // is still taken here.
  sigwait(&stopSignals, &signal);
  world.log().line("stopping");
  world.stop();
  return 0;
}
