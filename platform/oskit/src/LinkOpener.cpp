/*
 * Passes a web link to the given opener program as its single argument, and refuses links that do
 * not start with http or https.
 */
#include "oskit/LinkOpener.h"

#include <strings.h>

#include "oskit/Spawn.h"
#include "oskit/Text.h"

namespace Os {
namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

bool isWebLink(const std::string& link) {
  return startsWithNoCase(link, "http://") || startsWithNoCase(link, "https://");
}

bool openLink(const std::string& link, const std::string& opener, std::string* error) {
  if (!isWebLink(link)) {
    if (error) *error = "not an http or https address";
    return false;
  }
  const std::string utf8 = gbkToUtf8(link);
  // When the conversion from GBK gives nothing, the link goes out as it came.
  return spawn(opener, {utf8.empty() ? link : utf8}, nullptr, error);
}

}  // namespace Os
