/*
 * Asks a server for the version list over HTTP and turns the XML answer into package records. A
 * query fetches the body under a lock, hands it to the parser and maps the outcome to a result
 * code: packages, nothing newer, or failure. The parser reports separately whether the text was a
 * version list at all, because a valid list without packages is not an error.
 */
#include "vela_boot/VersionQuery.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "common/GenericHTTPClient.h"
#include "oskit/Text.h"
#include "vela_boot/BootLog.h"

namespace {

// A number attribute in the "C" form: leading blanks, a sign and digits, the rest
// ignored; 0 when there are no digits, the nearest bound when out of range.
int32_t decimal(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  // Text such as "3000000000" becomes 2147483647 instead of wrapping to a negative number.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string encodedUrl(const char* url) {
  char buf[1024];
  const int n = urlEncode(url, static_cast<int>(std::char_traits<char>::length(url)), buf, sizeof buf);
  // A result of zero or less gives an empty string, and parse() leaves out a package whose Url is
  // empty.
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

int urlEncode(const char* text, int length, char* buffer, int size) {
  return Co::CUtility::urlEncode(text, length, buffer, size);
}

std::string utf8ToLocal(const std::string& utf8) { return utf8.empty() ? std::string() : Os::utf8ToGbk(utf8); }

CVersionQuery& CVersionQuery::instance() {
  static CVersionQuery query;
  return query;
}

CVersionQuery::CVersionQuery() : m_client(std::make_unique<GenericHTTPClient>()) {}

// Defined here because unique_ptr needs the complete client type to delete it.
CVersionQuery::~CVersionQuery() = default;

// Appends to the list without clearing it, and the result tells whether the list holds anything
// afterwards, entries from before the call included. A caller that needs to know about this text
// alone passes an empty list.
bool CVersionQuery::parse(const std::string& text, std::vector<tVersionInfo>& list, bool* isList) {
  if (isList) *isList = false;
  TiXmlDocument doc;
  if (!Co::parseXmlText(text, doc)) return !list.empty();
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "root") return !list.empty();
  if (isList) *isList = true;
  for (const TiXmlElement* version = root->FirstChildElement("version"); version;
       version = version->NextSiblingElement("version")) {
    // A new record for each version element, so nothing carries over from one version to the next.
    tVersionInfo record;
    if (const char* v = version->Attribute("VerID")) record.VerID = decimal(v);
    if (const char* v = version->Attribute("VerNum")) record.VerNum = v;
    // Attributes a package element leaves out keep what the one before it gave.
    for (const TiXmlElement* pkg = version->FirstChildElement(); pkg; pkg = pkg->NextSiblingElement()) {
      record.kind = pkg->Value();
      if (const char* v = pkg->Attribute("Ver")) record.Ver = decimal(v);
      if (const char* v = pkg->Attribute("PkgName")) record.PkgName = utf8ToLocal(v);
      if (const char* v = pkg->Attribute("SevMD5")) record.SevMD5 = v;
      if (const char* v = pkg->Attribute("UpTime")) record.UpTime = v;
      if (const char* v = pkg->Attribute("Url")) record.Url = encodedUrl(v);
      // The Url also carries over between packages, so one without its own is still listed when an
      // earlier sibling gave it.
      if (!record.Url.empty()) list.push_back(record);
    }
  }
  return !list.empty();
}

int CVersionQuery::query(const std::string& url, std::vector<tVersionInfo>& list) {
  // Held through the whole request, so a second caller waits until the first has its answer.
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_client) return kNoClient;
  if (!m_client->request(url, GenericHTTPClient::kMethodGet, kAgent)) {
    Boot::log("version list: request failed: " + url);
    return kFailed;
  }
  std::string body(m_client->getResponseBody(), m_client->getResponseLength());
  body += "\r\n";
  bool isList = false;
  const bool any = parse(body, list, &isList);
  // Tells a wrong answer, such as an HTML error page, from a valid list with no packages in it.
  if (!isList) {
    Boot::log("version list: the answer of " + url + " is not a version list");
    return kFailed;
  }
  return any ? kPackages : kNothingNewer;
}
