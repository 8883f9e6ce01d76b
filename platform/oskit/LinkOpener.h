#pragma once
// Opening web addresses in the desktop's browser: xdg-open with the address as its one
// argument, never through a shell, and only for http and https addresses.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

constexpr const char* kLinkOpener = "/usr/bin/xdg-open";

// Whether the (GBK) text begins with "http://" or "https://", in any letter case.
OSKIT_API bool isWebLink(const std::string& link);

// Starts `opener` with the address converted from GBK to UTF-8; not waited for. False
// with `error` for an address that is not a web link or when the opener cannot start.
OSKIT_API bool openLink(const std::string& link, const std::string& opener = kLinkOpener, std::string* error = nullptr);

}  // namespace Os
