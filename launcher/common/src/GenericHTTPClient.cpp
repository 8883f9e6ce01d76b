/*
 * Runs one blocking HTTP exchange at a time and keeps its outcome in the object. Parameters
 * gathered by addParam() stay in m_params until clearParams(), and request() turns them into a
 * form text or a multipart body according to the method. request() takes the URL apart, passes a
 * rebuilt one to Os::CInternet::exchange() and collects the reply in the fixed buffer m_body,
 * whose content lasts until a later request() zeroes it.
 */
#include "common/GenericHTTPClient.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "oskit/Internet.h"
#include "oskit/Text.h"

namespace {

// Extension (lower case, no dot) to media type, from Debian's media-types list.
const std::map<std::string, std::string>& mediaTypes() {
  static std::map<std::string, std::string> types;
  static std::once_flag once;
  // The table is filled once, on first use, even when several threads ask together. If the file
  // cannot be read the table stays empty and getContentType() gives its default type. An extension
  // listed twice keeps its first type, because emplace() does not replace.
  std::call_once(once, [] {
    std::ifstream in("/etc/mime.types");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string type, ext;
      if (!(words >> type)) continue;
      while (words >> ext) {
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        types.emplace(ext, type);
      }
    }
  });
  return types;
}

// Cuts the text to size - 1 bytes to leave room for the terminator: a field of 4 bytes takes "abc"
// from "abcdef". The size must be at least 1, since 0 - 1 would wrap around.
void copyField(char* field, size_t size, const std::string& text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

GenericHTTPClient::GenericHTTPClient() : m_body(kBodyCapacity, '\0') {}

GenericHTTPClient::~GenericHTTPClient() = default;

// For a file parameter the value is a path, which buildMultipartBody() opens only when request()
// runs. Names and values longer than their fields are cut.
void GenericHTTPClient::addParam(const std::string& name, const std::string& value, bool file) {
  _tParam p;
  copyField(p.name, sizeof p.name, name);
  copyField(p.value, sizeof p.value, value);
  p.kind = file ? 2 : 1;
  m_params.push_back(p);
}

void GenericHTTPClient::addIntParam(const std::string& name, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  addParam(name, text, false);
}

void GenericHTTPClient::clearParams() { m_params.clear(); }

std::string GenericHTTPClient::formText() const {
  std::string text;
  for (size_t i = 0; i < m_params.size(); ++i) {
    if (i) text += '&';
    text += m_params[i].name;
    text += '=';
    text += m_params[i].value;
  }
  return text;
}

size_t GenericHTTPClient::getFormText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  const std::string text = formText();
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

void GenericHTTPClient::parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port,
                                 std::string& object) {
  scheme.clear();
  host.clear();
  object.clear();
  const size_t colon = url.find(':');
  size_t hostStart = 0;
  if (colon != std::string::npos && colon + 1 < url.size() && url[colon + 1] == '/') {
    scheme = url.substr(0, colon);
    hostStart = std::min(colon + 3, url.size());
  } else {
    scheme = "http";
  }
  const size_t slash = url.find('/', hostStart);
  const std::string hostPart =
      url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
  const size_t portColon = hostPart.find(':');
  if (portColon != std::string::npos) {
    host = hostPart.substr(0, portColon);
    // atoi() gives 0 when no number follows the colon, and request() then refuses the address.
    port = std::atoi(hostPart.c_str() + portColon + 1);
  } else {
    host = hostPart;
    port = scheme == "https" ? 443 : 80;
  }
  if (slash != std::string::npos) object = url.substr(slash);
}

std::string GenericHTTPClient::getContentType(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto& types = mediaTypes();
    const auto it = types.find(ext);
    if (!ext.empty() && it != types.end()) return it->second;
  }
  return "application/octet-stream";
}

// The body grows in a local string and is swapped in at the end, so m_multipart holds a whole body
// or, after the result -1, nothing.
long GenericHTTPClient::buildMultipartBody(const std::string& boundary) {
  std::string body;
  for (const _tParam& p : m_params) {
    if (p.kind == 2) {
      std::ifstream file(Os::gbkToUtf8(p.value), std::ios::binary);
      if (!file) {
        m_multipart.clear();
        return -1;
      }
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"; filename=\"" + p.value +
              "\"\r\nContent-Type: " + getContentType(p.value) + "\r\n\r\n";
      char piece[3072];
      // The last read comes up short and fails, yet gcount() still counts its bytes: a file of
      // 5000 bytes arrives as 3072, then 1928, then 0, which ends the loop.
      while (file.read(piece, sizeof piece) || file.gcount() > 0)
        body.append(piece, static_cast<size_t>(file.gcount()));
      body += "\r\n";
    } else {
      body +=
          "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"\r\n\r\n" + p.value + "\r\n";
    }
  }
  body += "--" + boundary + "--\r";
  m_multipart.swap(body);
  return static_cast<long>(m_multipart.size());
}

bool GenericHTTPClient::request(const std::string& url, int method, const std::string& agent) {
  std::string scheme, host, object;
  int port = 0;
  parseUrl(url, scheme, host, port, object);
  m_headers.clear();
  m_lastError.clear();
  if (host.empty() || port <= 0 || port > 65535) {
    m_lastError = "bad address";
    return false;
  }

  Os::CInternetRequest req;
  req.url = (scheme == "https" ? "https://" : "http://") + host + ":" + std::to_string(port) +
            (object.empty() ? "/" : object);
  req.agent = agent;
  req.http10 = true;
  req.headers.push_back("Accept: */*");
  if (method == kMethodPost) {
    req.method = "POST";
    req.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    req.body = formText();
  } else if (method == kMethodMultipart) {
    if (buildMultipartBody(kBoundary) < 0) {
      m_lastError = "a file parameter cannot be read";
      return false;
    }
    req.method = "POST";
    req.headers.push_back(std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    req.body.swap(m_multipart);
  }

  // Zeroing the whole buffer puts a terminator behind the new body and keeps the rest of a longer
  // earlier reply from showing after it.
  std::memset(m_body.data(), 0, m_body.size());
  m_bodyLength = 0;
  bool tooLong = false;
  Os::CInternetReply reply;
  const bool done = Os::CInternet::exchange(req, reply, [this, &tooLong](const char* data, size_t n) {
    // One byte stays reserved for the terminator. A piece that does not fit is refused whole, and
    // tooLong lets the code below tell this stop from a failure of the exchange itself.
    if (m_bodyLength + n > kBodyCapacity - 1) {
      tooLong = true;
      return false;
    }
    std::memcpy(m_body.data() + m_bodyLength, data, n);
    m_bodyLength += n;
    return true;
  });
  // Copied before the result is checked, so the headers can also be read after a failed exchange.
  m_headers = reply.rawHeaders;
  if (!done) {
    m_lastError = tooLong ? "reply body too long" : reply.error;
    return false;
  }
  if (m_bodyLength == 0) {
    m_lastError = "empty reply body";
    return false;
  }
  return true;
}
