#pragma once
// Notification-area icon through libayatana-appindicator3, loaded when first needed.
// Without a reachable session bus (or display) it writes one trace line and does nothing.
#include <memory>
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

// True when DBUS_SESSION_BUS_ADDRESS is set and one of its unix addresses accepts a
// connection (other transports are taken as reachable).
OSKIT_API bool sessionBusReachable();

class OSKIT_API CTrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Shows the icon (a file path) with a tooltip in GBK. Replaces an icon already shown.
  // False when no icon can be shown.
  bool create(const std::string& id, const std::string& iconPath, const std::string& tooltipGbk);
  void destroy();
  bool isShown() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Os
