#pragma once
// Web pages the states open in the desktop's browser: only http and https addresses,
// handed to the opener program as its one argument, never through a shell.
#include <string>

namespace WebPages {

// Opens the address; false, with a log line, when it is not a web address or the opener
// does not start. Not waited for.
bool open(const std::string& address);

// The opener program (Os::kLinkOpener unless set); an empty path restores it.
void setOpener(const std::string& program);

}  // namespace WebPages
