/*
 * Keeps tray icons in a table keyed by window and callback message, and serves add, modify and
 * delete commands on them. Results are 1 for success and 0 for failure.
 */
#include "stagecore/TrayIcon.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "oskit/TrayIcon.h"

namespace Ci {

namespace {

typedef std::pair<CTrayIcon::Window, unsigned int> Key;

// Icons shown, by window and callback message; used on the window's thread only.
std::map<Key, std::unique_ptr<Os::CTrayIcon>>& icons() {
  static std::map<Key, std::unique_ptr<Os::CTrayIcon>> table;
  return table;
}

bool show(Os::CTrayIcon& icon, const Key& key, const char* iconPath) {
  // Counts as success without creating anything, so an add keeps its entry and a modify leaves the
  // current picture.
  if (!iconPath) return true;  // an entry without a picture
  // Window 5 with message 1024 gives an id ending in "5-1024", distinct for each key.
  const std::string id = "vela-tray-" + std::to_string(key.first) + "-" + std::to_string(key.second);
  return icon.create(id, iconPath, std::string());
}

}  // namespace

CTrayIcon::~CTrayIcon() = default;

int CTrayIcon::add(Window window, unsigned int callbackMessage, const char* iconPath, const wchar_t*,
                   uint32_t command) {
  const Key key(window, callbackMessage);
  auto it = icons().find(key);
  switch (command) {
    case eAdd: {
      if (it != icons().end()) return 0;
      auto icon = std::make_unique<Os::CTrayIcon>();
      // The icon enters the table only once it is shown; a failed add leaves no entry and can be
      // repeated.
      if (!show(*icon, key, iconPath)) return 0;
      icons()[key] = std::move(icon);
      return 1;
    }
    case eModify:
      if (it == icons().end()) return 0;
      return show(*it->second, key, iconPath) ? 1 : 0;
    case eDelete:
      if (it == icons().end()) return 0;
      it->second->destroy();
      icons().erase(it);
      return 1;
    default: return 0;
  }
}

// Shares the delete branch of add, which uses neither the path nor the text.
int CTrayIcon::remove(Window window, unsigned int callbackMessage) {
  return add(window, callbackMessage, nullptr, nullptr, eDelete);
}

int CTrayIcon::showPopupMenu(Window, const wchar_t*, int32_t, int32_t, int32_t, void*) { return 0; }

}  // namespace Ci
