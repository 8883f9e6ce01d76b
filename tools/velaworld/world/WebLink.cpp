// The web services over HTTP: the shop login that gives a web token, the user
// information, and the mail boxes. One request a connection; the answer is the services'
// XML "string" element around a code or a JSON text.
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "oskit/Text.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The limits the refusals of takeHttp name.
constexpr size_t kMaxHead = 8192;
constexpr size_t kMaxBody = 300 * 1024;  // a room icon of up to 250 KiB with its form
// Longest mail title and content the boxes take, and the largest page.
constexpr size_t kMaxTitle = 1024;
// Title and content limits count bytes, not characters, and a text of exactly the limit still
// passes.
constexpr size_t kMaxContent = 32768;
constexpr int64_t kMaxPageSize = 100;

// Mail boxes.
constexpr int kInbox = 0;
constexpr int kSentBox = 1;
// No mail is kept for this box: webMailList answers it with one empty page without asking the
// store.
constexpr int kSystemBox = 2;

// Returns the text as a quoted JSON string. Bytes from 0x80 up pass unchanged, so UTF-8 input
// stays UTF-8; comparing as unsigned char keeps them from being taken for control characters.
std::string json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The mail services' three members around their data.
std::string envelope(const std::string& data) { return "{\"version\":\"1\",\"state\":\"0\",\"data\":" + data + "}"; }

std::string timeText(int64_t t) {
  // Zero stands for no time and gives an empty text instead of 1970-01-01 00:00:00. Other values
  // are written in UTC.
  if (t == 0) return std::string();
  const std::time_t when = std::time_t(t);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A decimal field within [low, high]; `fallback` when it is missing or not a number.
int64_t number(const FormFields& form, const char* name, int64_t low, int64_t high, int64_t fallback) {
  const std::string text = FormValue(form, name);
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // An empty text has to be tested separately, because strtoll stops at its end just as after a
  // good number. With limits 1 to 100 and fallback 10, "500" gives 100, "0" gives 1 and "5x" gives
  // 10.
  if (text.empty() || !end || *end) return fallback;
  return std::min<int64_t>(high, std::max<int64_t>(low, v));
}

const char* statusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
  }
  return "Error";
}

// The first byte a "Range: bytes=N-" header asks for; 0 without one.
int64_t rangeStart(const std::string& head) {
  // Header names may come in any case, so a lowered copy is searched. The leading line break in
  // the key ties the match to the start of a header line.
  std::string lowered = head;
  for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const std::string key = "\r\nrange: bytes=";
  const size_t at = lowered.find(key);
  if (at == std::string::npos) return 0;
  const size_t from = at + key.size();
  // Only the number before the dash counts: "bytes=500-" and "bytes=500-999" both give 500.
  const size_t dash = lowered.find('-', from);
  int64_t start = 0;
  if (dash == std::string::npos || !decimalText(lowered.substr(from, dash - from), start)) return 0;
  return start;
}

// The launcher's version list (the path of its built-in address) and the client's check
// of an update item.
constexpr const char* kVersionListPath = "/res/ReInfo.aspx";
constexpr const char* kItemVersionPath = "/res/UpdateInfo.aspx";

// The shipped network configuration's paths of the services the world serves.
const std::map<std::string, std::string>& shippedPaths() {
  // Built on the first call and shared afterwards. The keys are the service names that webPath
  // looks up and serveWeb branches on, so a new service needs an entry here and a branch there.
  static const std::map<std::string, std::string> paths = {
      {"LoginShop", "/shop/login"},    {"GetUserInfo", "/user/info"},      {"GetRcvMsgList", "/msg/received"},
      {"GetSendMsgList", "/msg/sent"}, {"GetSysMsgList", "/msg/system"},   {"GetMsg", "/msg/get"},
      {"SendMsg", "/msg/send"},        {"DeleteMsg", "/msg/delete"},       {"GetMsgNum", "/msg/count"},
      {"ModifyPwd", "/user/password"}, {"Register", "/user/register"},     {"PasswdReSet", "/user/reset"},
      {"PreventIndulge", "/playtime"}, {"RoomLogoSave", "/roomlogo.aspx"}, {"NaviUrl", "/launcher/news"},
  };
  return paths;
}

}  // namespace

// Queues a complete answer and marks the connection for closing. Dropping the remaining input
// enforces one request a connection, so nothing should be answered after this call.
void World::answerHttp(Connection& c, int status, const std::string& body, const char* type) {
  std::string head = format("HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
                            status, statusText(status), type, body.size());
  c.out.append(head);
  c.out.append(body);
  c.closing = true;
  c.in.clear();
}

// The link wakes the loop only once the rest of the body (up to 64 KiB of it) is there,
// not for every byte of a body sent a byte at a time.
void World::awaitBody(Connection& c) {
  // Call only while the request is incomplete: the sizes are unsigned, and a full buffer would
  // make the difference wrap. With 1200 bytes expected and 500 received, the mark becomes 700.
  const int rest = int(std::min<size_t>(c.requestSize - c.in.size(), 65536));
  ::setsockopt(c.fd, SOL_SOCKET, SO_RCVLOWAT, &rest, sizeof rest);
}

void World::takeHttp(Connection& c) {
  // The received bytes are searched once each for the head's end, and the request is
  // taken (copied once) when head and body are complete.
  if (c.requestSize && c.in.size() < c.requestSize) {
    awaitBody(c);
    return;
  }
  HttpHead head;
  HttpCut cut = HttpCut::kMore;
  // A requestSize of 0 means the head has not been cut yet. Once it is set, the head search is
  // skipped and only the byte count decides, as in the test above.
  if (!c.requestSize) {
    static const char kEnd[] = "\r\n\r\n";
    const auto from = c.in.begin() + static_cast<long>(c.headScanned);
    const auto end = std::search(from, c.in.end(), kEnd, kEnd + 4);
    if (end == c.in.end()) {
      // The last three bytes are searched again next time, because the four-byte end may be split
      // between two reads. After 100 bytes without an end the next search starts at 97.
      c.headScanned = c.in.size() < 3 ? 0 : c.in.size() - 3;
      // Below the limit there is nothing to answer yet. Above it the request is refused without
      // waiting for an end that may not come.
      if (c.in.size() <= kMaxHead) return;
      cut = HttpCut::kHeadTooLarge;
    } else {
      const std::string headText(c.in.begin(), end + 4);
      // Cutting the head alone finds a bad or too large body length before the body has been
      // received. A refusal here leaves requestSize at 0.
      cut = cutHttpRequest(headText, kMaxHead, kMaxBody, head);
      // The full size of the request, fixed once: a head of 200 bytes announcing a body of 1000
      // gives 1200.
      if (cut == HttpCut::kMore || cut == HttpCut::kReady) c.requestSize = head.bodyAt + head.bodyLength;
      // kMore is the usual result for a request with a body, since only the head was passed in. If
      // the whole body is already in the buffer, control falls through and the request is taken at
      // once.
      if (cut == HttpCut::kMore && c.in.size() < c.requestSize) {
        awaitBody(c);
        return;
      }
    }
  }
  // Bytes past the announced size are left out. For a request refused at its head the size is 0,
  // so this text is empty.
  const std::string text(c.in.begin(), c.in.begin() + static_cast<long>(std::min(c.in.size(), c.requestSize)));
  // Cuts again with the body present, which turns the earlier kMore into kReady. Without a size
  // the refusal found above must stand, hence the condition.
  if (c.requestSize) cut = cutHttpRequest(text, kMaxHead, kMaxBody, head);
  const char* refused = nullptr;
  int status = 400;
  switch (cut) {
    case HttpCut::kMore: return;
    case HttpCut::kReady: break;
    case HttpCut::kNoLine: refused = "no request line"; break;
    case HttpCut::kHeadTooLarge:
      refused = "a head over 8192 bytes";
      status = 431;
      break;
    case HttpCut::kBadLength: refused = "a content length that is no number"; break;
    case HttpCut::kBodyTooLarge:
      refused = "a body over 307200 bytes";
      status = 413;
      break;
  }
  if (refused) {
    m_log.line(format("web request of %s: %s; refused", c.address.c_str(), refused));
    answerHttp(c, status, "");
    return;
  }
  // Asked once for a complete, well-formed request and not at each arrival of bytes, since
  // unfinished and refused requests have returned by now.
  if (!allowRequest(c)) {
    answerHttp(c, 429, "");
    return;
  }
  const size_t query = head.target.find('?');
  const std::string path = head.target.substr(0, query);
  const bool post = head.method == "POST";
  const std::string queryText = query == std::string::npos ? std::string() : head.target.substr(query + 1);
  std::string fields = post ? text.substr(head.bodyAt, head.bodyLength) : std::string();
  std::string body;
  const char* type = "text/xml; charset=utf-8";
  try {
    // Comes before query and body are joined below: the body is a multipart form to be kept byte
    // for byte, while token and room id travel in the query. A GET to this path goes on to
    // serveWeb, which declines it.
    if (post && path == webPath("RoomLogoSave")) {
      answerHttp(c, 200, uploadRoomLogo(DecodeForm(queryText), fields), "text/plain");
      return;
    }
    const std::string content = "/content/";
    if (!post && path.compare(0, content.size(), content) == 0) {
      // The path is handed on still percent-encoded, as contentPath decodes it. Only the head is
      // searched for a range, so a body cannot supply one.
      answerDownload(c, path.substr(content.size()), rangeStart(text.substr(0, head.bodyAt)));
      return;
    }
    const std::string logos = "/roomlogo/";
    if (!post && path.compare(0, logos.size(), logos) == 0) {
      if (roomLogoFile(path.substr(logos.size()), body))
        answerHttp(c, 200, body, "application/octet-stream");
      else
        answerHttp(c, 404, "");
      return;
    }
    // Services read one form whichever way the fields came: a query "a=1" with a posted "b=2"
    // becomes "a=1&b=2".
    if (!queryText.empty()) fields = queryText + (fields.empty() ? "" : "&" + fields);
    // These two paths are fixed and compared before the configurable ones, so a service configured
    // onto either of them would not be reached.
    if (path == kVersionListPath || path == kItemVersionPath) {
      answerHttp(c, 200, path == kVersionListPath ? webVersionList() : webItemVersion(DecodeForm(fields)));
      return;
    }
    if (path == webPath("LoginShop")) {
      // Answers the connection itself, partly from a password callback, so this branch must return
      // without queuing another answer.
      webLoginShop(c, DecodeForm(fields));
      return;
    }
    if (!serveWeb(path, post, DecodeForm(fields), body, type)) {
      // The set remembers logged paths, so repeated requests for the same missing path write one
      // line. Cutting to 128 bytes bounds each entry and each log line.
      if (m_webNotServedLogged.insert(path.substr(0, 128)).second)
        m_log.line(format("not served: web %s", path.substr(0, 128).c_str()));
      answerHttp(c, 404, "");
      return;
    }
  } catch (const std::exception& e) {
    m_log.line(format("web %s failed: %s", path.substr(0, 128).c_str(), e.what()));
    // A service that throws costs its own request a 500; the exception does not travel on to the
    // caller.
    answerHttp(c, 500, "");
    return;
  }
  answerHttp(c, 200, body, type);
}

// A configured path wins over the shipped one, even when it is empty. An unknown service gives an
// empty string.
std::string World::webPath(const std::string& service) const {
  const auto given = m_config.webPaths.find(service);
  if (given != m_config.webPaths.end()) return given->second;
  const auto shipped = shippedPaths().find(service);
  return shipped == shippedPaths().end() ? std::string() : shipped->second;
}

// Returns false when no service answers the path, which takeHttp turns into a 404. Otherwise it
// fills the body, and changes the type only for the HTML pages; refusals of a service are still a
// true result with a code in the body.
bool World::serveWeb(const std::string& path, bool post, const FormFields& form, std::string& body, const char*& type) {
  std::string service;
  // The loop runs through to the end, so if two services are configured to one path, the later
  // name in the map's order wins.
  for (const auto& entry : shippedPaths())
    if (webPath(entry.first) == path) service = entry.first;
  if (service.empty() || service == "RoomLogoSave") return false;
  // Comes before the token check because the old password's digest is the proof of identity here.
  // The pages below likewise work without a token.
  if (service == "ModifyPwd") {
    body = WebAnswer(webModifyPassword(form));
    return true;
  }
  if (service == "Register" || service == "PasswdReSet" || service == "PreventIndulge" || service == "NaviUrl") {
    type = "text/html; charset=utf-8";
    body = service == "Register"      ? pageRegister(post, form)
           : service == "PasswdReSet" ? pageReset(post, form)
           : service == "NaviUrl"     ? pageNews()
                                      : pagePlayTime();
    return true;
  }
  // From here on the token decides whose mail is read or sent: the owner comes from the store, not
  // from a field of the form. Zero means the token is unknown.
  const int32_t owner = m_store->webTokenOwner(FormValue(form, "ntoken"));
  if (owner == 0) {
    m_log.line(format("web %s refused: unknown token", service.c_str()));
    body = WebAnswer("-1");
    return true;
  }
  // The last branch is meant for GetMsgNum, the one service left over. A service added to
  // shippedPaths without its own branch would be answered with a mail count.
  std::string answer;
  if (service == "GetUserInfo")
    answer = webUserInfo(owner, form);
  else if (service == "GetRcvMsgList")
    answer = webMailList(owner, form, kInbox);
  else if (service == "GetSendMsgList")
    answer = webMailList(owner, form, kSentBox);
  else if (service == "GetSysMsgList")
    answer = webMailList(owner, form, kSystemBox);
  else if (service == "GetMsg")
    answer = webGetMail(owner, form);
  else if (service == "SendMsg")
    answer = webSendMail(owner, form);
  else if (service == "DeleteMsg")
    answer = webDeleteMail(owner, form);
  else
    answer = webMailCount(owner);
  body = WebAnswer(answer);
  return true;
}

// An unknown account and a wrong digest give the same log line and the same "-1". On success the
// answer is a web token, which the services then expect as "ntoken" and the icon upload as
// "token".
void World::webLoginShop(Connection& c, const FormFields& form) {
  const std::optional<Account> account = m_store->accountByName(FormValue(form, "id"));
  if (!account) {
    m_log.line("web shop login refused: unknown account or wrong password");
    answerHttp(c, 200, WebAnswer("-1"));
    return;
  }
  // The client sends the password's MD5 digest, as to the account login.
  const int32_t idx = account->idx;
  const std::string name = account->name;
  // The callback holds copies of index and name and answers on the connection it is handed, so it
  // relies on no local of this call.
  checkPassword(c, idx, FormValue(form, "pwd"), [this, idx, name](Connection& link, bool matches) {
    if (!matches) {
      m_log.line("web shop login refused: unknown account or wrong password");
      answerHttp(link, 200, WebAnswer("-1"));
      return;
    }
    m_log.line(format("web shop login of %s (%d)", name.c_str(), idx));
    answerHttp(link, 200, WebAnswer(m_store->issueWebToken(idx)));
  });
}

// The caller's own index is unused; the account described is the one the form names. The id goes
// out as a JSON string, the two coin amounts as numbers.
std::string World::webUserInfo(int32_t, const FormFields& form) {
  int64_t idx = 0;
  const std::optional<Account> account = decimalText(FormValue(form, "idx"), idx) && idx <= 0x7FFFFFFF
                                             ? m_store->accountByIdx(int32_t(idx))
                                             : std::nullopt;
  if (!account) return "-2";
  // The service's texts are UTF-8; the world keeps the game's GBK.
  return "{\"Id\":" + json(std::to_string(account->idx)) + ",\"Name\":" + json(Os::gbkToUtf8(account->nick)) +
         ",\"GoldCoin\":" + std::to_string(account->gold) + ",\"SilverCoin\":" + std::to_string(account->silver) + "}";
}

std::string World::webMailList(int32_t owner, const FormFields& form, int box) {
  const int64_t pageSize = number(form, "pagesize", 1, kMaxPageSize, 10);
  const int64_t total = box == kSystemBox ? 0 : m_store->mailCount(owner, box == kInbox);
  // Rounds up, so 25 mails at 10 a page make 3 pages. An empty box still has one page, and the
  // page size is at least 1, which keeps the division valid.
  const int64_t pages = std::max<int64_t>(1, (total + pageSize - 1) / pageSize);
  // Clamped to the page count just found: asking for page 9 of 3 gives page 3, and the store is
  // asked to skip 20 mails.
  const int64_t page = number(form, "cpage", 1, pages, 1);
  std::string items;
  if (box != kSystemBox)
    for (const Mail& m : m_store->mails(owner, box == kInbox, (page - 1) * pageSize, pageSize)) {
      items += items.empty() ? "{" : ",{";
      items += "\"id\":" + json(std::to_string(m.id)) + ",\"title\":" + json(m.title) +
               ",\"ctime\":" + json(timeText(m.created));
      // A sent mail names its receiver; a received one names its sender and when it was read, an
      // empty text while that time is 0.
      if (box == kSentBox)
        items += ",\"receiver\":" + json(std::to_string(m.receiver));
      else
        items += ",\"rtime\":" + json(timeText(m.read)) + ",\"sender\":" + json(std::to_string(m.sender));
      items += "}";
    }
  return envelope("{\"totalpage\":" + std::to_string(pages) + ",\"curpage\":" + std::to_string(page) + ",\"items\":[" +
                  items + "]}");
}

std::string World::webGetMail(int32_t owner, const FormFields& form) {
  int64_t id = 0;
  const std::optional<Mail> m =
      decimalText(FormValue(form, "messageid"), id) ? m_store->readMail(owner, id) : std::nullopt;
  // A bad id and a mail the store does not return for this owner look the same to the client: an
  // envelope whose data is an empty string.
  if (!m) return envelope("\"\"");
  return envelope("{\"id\":" + json(std::to_string(m->id)) + ",\"title\":" + json(m->title) +
                  ",\"ctime\":" + json(timeText(m->created)) + ",\"receive\":" + json(std::to_string(m->receiver)) +
                  ",\"sender\":" + json(std::to_string(m->sender)) + ",\"content\":" + json(m->content) + "}");
}

std::string World::webSendMail(int32_t owner, const FormFields& form) {
  int64_t receiver = 0;
  // The range is tested before the cast and the account looked up last, so a number too large for
  // an index is not mistaken for another account.
  if (!decimalText(FormValue(form, "receiver_idx"), receiver) || receiver > 0x7FFFFFFF ||
      !m_store->accountByIdx(int32_t(receiver))) {
    m_log.line(format("mail of %d refused: no such receiver", owner));
    return "-2";
  }
  const std::string title = FormValue(form, "title");
  const std::string content = FormValue(form, "content");
  // Refusals are bare codes without the envelope: "-1" here, "-2" for the receiver. The log gets
  // the sizes, not the texts.
  if (title.size() > kMaxTitle || content.size() > kMaxContent) {
    m_log.line(format("mail of %d refused: a title of %zu or a content of %zu bytes over the limits", owner,
                      title.size(), content.size()));
    return "-1";
  }
  const int64_t id = m_store->sendMail(owner, int32_t(receiver), title, content);
  m_log.line(format("mail %lld from %d to %lld", static_cast<long long>(id), owner, static_cast<long long>(receiver)));
  return envelope("{\"id\":" + json(std::to_string(id)) + "}");
}

std::string World::webDeleteMail(int32_t owner, const FormFields& form) {
  int64_t id = 0;
  const bool deleted = decimalText(FormValue(form, "messageid"), id) && m_store->deleteMail(owner, id);
  // An empty object reports the deletion, an empty string that nothing was deleted, be it a
  // malformed id or the store declining it for this owner.
  return envelope(deleted ? "{}" : "\"\"");
}

std::string World::webMailCount(int32_t owner) {
  // "scount" is the same inbox total that webMailList divides into pages, read and unread
  // together.
  return envelope("{\"scount\":" + json(std::to_string(m_store->mailCount(owner, true))) +
                  ",\"notread\":" + json(std::to_string(m_store->unreadCount(owner))) + "}");
}

}  // namespace velaworld
