/*
 * Talks to the web service by form posts and turns its answers into structs and result codes. A
 * request clears the form, adds its fields, posts, and unwraps the answer with answerText; most
 * then parse that text as JSON and read it through the member helpers. The token kept by loginShop
 * or setToken goes out as ntoken with the goods, user and mail requests, so one of the two has to
 * come first. The version check differs: it needs no token and reads the raw body as XML. One HTTP
 * client holds both the form and the last answer, so requests on the same object must not overlap.
 */
#include "lumora/stores/CWebApiClient.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "basekit/CBase64.h"
#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "common/GenericHTTPClient.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/StorageCommon.h"
#include "lumora/stores/WebAnswer.h"

using nlohmann::json;

namespace {

using JsonAnswer = WebAnswer::Json;
using WebAnswer::parseJson;

// A missing name or a value that is no object gives one shared null, so lookups can be chained:
// with no "data", asking that null for "items" gives null again. The reference points into the
// object given, which must outlive it.
const json& member(const json& object, const char* name) {
  static const json null;
  if (!object.is_object()) return null;
  const auto it = object.find(name);
  return it == object.end() ? null : *it;
}

// Numbers are not turned into text: an id sent as 5 instead of "5" reads as empty.
std::string memberText(const json& object, const char* name) {
  const json& v = member(object, name);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// Values beyond the range are clamped, so 3000000000 gives 2147483647; a missing member or a text
// gives 0.
int32_t memberInt(const json& object, const char* name) {
  const json& v = member(object, name);
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  // Must be tested first: is_number_integer is true for unsigned values too, and one above the
  // int64_t range would come out negative there.
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    return n > static_cast<uint64_t>(hi) ? static_cast<int32_t>(hi) : static_cast<int32_t>(n);
  }
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    return static_cast<int32_t>(n < lo ? lo : n > hi ? hi : n);
  }
  if (v.is_number_float()) {
    // Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2. NaN and infinity leave before the
    // clamp, since NaN passes both comparisons and casting it is undefined.
    const double n = std::trunc(v.get<double>());
    if (!std::isfinite(n)) return 0;
    return static_cast<int32_t>(n < lo ? lo : n > hi ? hi : n);
  }
  return 0;
}

// Titles and mail contents arrive in Base64, as sendMsg sends them; other texts are read by
// memberText.
std::string base64Text(const json& object, const char* name) { return Co::CBase64::decode(memberText(object, name)); }

}  // namespace

tWebAddresses tWebAddresses::from(const _tFrameConfig& c) {
  tWebAddresses a;
  a.loginShop = c.strLoginShop;
  a.modifyPwd = c.strModifyPwd;
  a.payLoginPage = c.strPayLoginPage;
  a.getUserInfo = c.strGetUserInfo;
  a.goodsList = c.strGoodsList;
  a.getRcvMsgList = c.strGetRcvMsgList;
  a.getSendMsgList = c.strGetSendMsgList;
  a.getSysMsgList = c.strGetSysMsgList;
  a.getMsg = c.strGetMsg;
  a.sendMsg = c.strSendMsg;
  a.deleteMsg = c.strDeleteMsg;
  a.getMsgNum = c.strGetMsgNum;
  return a;
}

// The addresses are read from the configuration once, here; without a configuration they keep
// their defaults.
CWebApiClient::CWebApiClient() : m_http(new GenericHTTPClient()) {
  if (const _tFrameConfig* config = StoreHost::config()) m_addresses = tWebAddresses::from(*config);
}

CWebApiClient::CWebApiClient(const tWebAddresses& addresses)
    : m_http(new GenericHTTPClient()), m_addresses(addresses) {}

CWebApiClient::~CWebApiClient() = default;

// Escapes each byte that is not an ASCII letter or digit, "-" and "_" included: "a b-1" becomes
// "a%20b%2d1".
std::string CWebApiClient::percentEncode(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // A plain char may be signed; a byte such as 0xE4 would then be negative and index outside
    // kHex.
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The body is taken with its length, so a NUL byte in it does not cut it short.
bool CWebApiClient::answerText(std::string& text) const {
  return WebAnswer::elementText(std::string(m_http->getResponseBody(), m_http->getResponseLength()), text);
}

// The client is reused, so fields of the previous request would otherwise go out with this one.
void CWebApiClient::beginForm() { m_http->clearParams(); }

// With encoded set the value goes out as it is. Escaping must happen just once: "+" becomes "%2b",
// a second pass would make it "%252b".
void CWebApiClient::addField(const char* name, const std::string& value, bool encoded) {
  m_http->addParam(name, encoded ? value : percentEncode(value));
}

bool CWebApiClient::post(const std::string& url) {
  return m_http->request(url, GenericHTTPClient::kMethodPost, kAgent);
}

int CWebApiClient::loginShop() {
  beginForm();
  addField("id", m_account);
  addField("pwd", m_password);
  if (!post(m_addresses.loginShop)) return kFailed;
  std::string text;
  // An error page or a cut answer is no login.
  if (!answerText(text)) return kFailed;
  // Any other text is taken as the token itself. A failed or refused login leaves the earlier
  // token in place.
  if (text == "-1" || text == "-2") return kRefused;
  m_token = text;
  return kOk;
}

int CWebApiClient::setToken(const std::string& token) {
  m_token = token;
  return kOk;
}

// Returns the service's code as a number, "3" as 3; a text outside the table counts as a failed
// exchange.
int CWebApiClient::modifyPassword(const std::string& user, const std::string& oldDigest, const std::string& newDigest) {
  beginForm();
  addField("UserId", user);
  addField("OldPwd", oldDigest);
  addField("NewPwd", newDigest);
  // A failed exchange must not read as the service's "2", the wrong old password.
  if (!post(m_addresses.modifyPwd)) return kExchangeFailed;
  std::string text;
  if (!answerText(text)) return kExchangeFailed;
  // The whole text is compared, not parsed as a number, so an empty text cannot pass for 0 nor
  // "2x" for 2.
  static const char* const kCodes[] = {"0", "1", "2", "3", "4", "5"};
  for (int i = 0; i < 6; ++i)
    if (text == kCodes[i]) return i;
  return kExchangeFailed;
}

int CWebApiClient::loginPay(const std::string& user, const std::string& digest) {
  beginForm();
  addField("user", user);
  addField("pwd", digest);
  if (!post(m_addresses.payLoginPage)) return kExchangeFailed;
  std::string text;
  if (!answerText(text)) return kExchangeFailed;
  static const char* const kCodes[] = {"1", "2", "3", "4", "5"};
  // The table starts at "1", hence i + 1. An answer that was read but is not in the table gives 0,
  // apart from a failed exchange.
  for (int i = 0; i < 5; ++i)
    if (text == kCodes[i]) return i + 1;
  return 0;
}

// info is written only after the answer has parsed; members it lacks then become empty or 0
// without an error.
int CWebApiClient::getUserInfo(const std::string& index, tWebUserInfo& info) {
  beginForm();
  addField("ntoken", m_token);
  addField("idx", index);
  if (!post(m_addresses.getUserInfo)) return kFailed;
  std::string text;
  JsonAnswer answer;
  if (!answerText(text) || text.empty() || !parseJson(text, answer)) return kMalformed;
  const json& o = answer.value;
  info.id = memberText(o, "Id");
  Co::CUtility::utf2mbc(memberText(o, "Name").c_str(), info.name);
  info.goldCoins = memberInt(o, "GoldCoin");
  info.silverCoins = memberInt(o, "SilverCoin");
  return kOk;
}

// Asks for type "0" where getItemsByType passes the caller's type.
int CWebApiClient::getItems(tWebGoodsMap& out) { return goods("0", out); }

int CWebApiClient::getItemsByType(const std::string& type, tWebGoodsMap& out) { return goods(type, out); }

// Adds to the map without clearing it. The key is the decoded title, so of two items with one
// title the later typeid stays.
int CWebApiClient::goods(const std::string& type, tWebGoodsMap& out) {
  beginForm();
  addField("ntoken", m_token);
  addField("ftype", type);
  if (!post(m_addresses.goodsList)) return kFailed;
  std::string text;
  JsonAnswer answer;
  if (!answerText(text) || text.empty() || !parseJson(text, answer)) return kMalformed;
  // An answer without an items array is still kOk and adds nothing.
  const json& items = member(member(answer.value, "data"), "items");
  if (items.is_array()) {
    for (const json& item : items) out[base64Text(item, "title")] = memberText(item, "typeid");
  }
  return kOk;
}

// The shared body of the three mail lists: box decides which members fill a line, and a null
// category leaves out the "cat" field.
int CWebApiClient::mailList(MailBox box, const std::string& url, const std::string* category, const std::string& page,
                            const std::string& pageSize, tWebMailPage& out) {
  beginForm();
  addField("ntoken", m_token);
  if (category) addField("cat", *category);
  addField("cpage", page);
  addField("pagesize", pageSize);
  if (!post(url)) return kFailed;
  std::string text;
  JsonAnswer answer;
  // The mail answers must also have a member count of 3; getUserInfo and goods do not ask for
  // that.
  if (!answerText(text) || text.empty() || !parseJson(text, answer) || answer.members != 3) return kMalformed;
  const json& data = member(answer.value, "data");
  out.totalPages = memberInt(data, "totalpage");
  out.currentPage = memberInt(data, "curpage");
  const json& items = member(data, "items");
  // Lines are appended, so a page that is used again has to be emptied by the caller.
  if (items.is_array()) {
    for (const json& item : items) {
      tWebMailLine line;
      line.id = memberText(item, "id");
      line.title = base64Text(item, "title");
      line.createTime = memberText(item, "ctime");
      // The peer is the other side of the mail: the receiver for sent mail, the sender otherwise.
      // Sent lines get no read time.
      if (box == kSentBox) {
        line.peer = memberText(item, "receiver");
      } else {
        line.readTime = memberText(item, "rtime");
        line.peer = memberText(item, "sender");
      }
      out.lines.push_back(std::move(line));
    }
  }
  return kOk;
}

int CWebApiClient::getRcvMsgList(const std::string& category, const std::string& page, const std::string& pageSize,
                                 tWebMailPage& out) {
  return mailList(kInbox, m_addresses.getRcvMsgList, &category, page, pageSize, out);
}

int CWebApiClient::getSendMsgList(const std::string& page, const std::string& pageSize, tWebMailPage& out) {
  return mailList(kSentBox, m_addresses.getSendMsgList, nullptr, page, pageSize, out);
}

int CWebApiClient::getSysMsgList(const std::string& category, const std::string& page, const std::string& pageSize,
                                 tWebMailPage& out) {
  return mailList(kSystemBox, m_addresses.getSysMsgList, &category, page, pageSize, out);
}

int CWebApiClient::getMsg(const std::string& mailId, tWebMail& mail) {
  beginForm();
  addField("ntoken", m_token);
  addField("messageid", mailId);
  if (!post(m_addresses.getMsg)) return kFailed;
  std::string text;
  JsonAnswer answer;
  if (!answerText(text) || text.empty() || !parseJson(text, answer) || answer.members != 3) return kMalformed;
  const json& data = member(answer.value, "data");
  // Without a data object mail stays as it was and the result is still kOk.
  if (data.is_object()) {
    mail.id = memberText(data, "id");
    mail.title = base64Text(data, "title");
    mail.createTime = memberText(data, "ctime");
    // The member is "receive" here but "receiver" in the sent list.
    mail.receiver = memberText(data, "receive");
    mail.sender = memberText(data, "sender");
    mail.content = base64Text(data, "content");
  }
  return kOk;
}

int CWebApiClient::sendMsg(const std::string& title, const std::string& content, const std::string& receiverIndex) {
  beginForm();
  addField("ntoken", m_token);
  addField("receiver_idx", receiverIndex);
  // Base64 can hold "+", "/" and "=", which have a meaning in a form, so it is escaped here and
  // passed as already encoded.
  addField("title", percentEncode(Co::CBase64::encode(title)), true);
  addField("content", percentEncode(Co::CBase64::encode(content)), true);
  if (!post(m_addresses.sendMsg)) return kFailed;
  std::string text;
  if (!answerText(text) || text.empty()) return kMalformed;
  // Tested before the JSON checks, which would not tell this refusal from a malformed answer.
  if (text == "-2") return kNoReceiver;
  JsonAnswer answer;
  if (!parseJson(text, answer) || answer.members != 3) return kMalformed;
  return kOk;
}

int CWebApiClient::deleteMsg(int type, const std::string& mailId) {
  beginForm();
  addField("ntoken", m_token);
  addField("messageid", mailId);
  m_http->addIntParam("type", type);
  if (!post(m_addresses.deleteMsg)) return kFailed;
  std::string text;
  JsonAnswer answer;
  if (!answerText(text) || text.empty() || !parseJson(text, answer) || answer.members != 3) return kMalformed;
  return kOk;
}

int CWebApiClient::getMsgNum(std::string& count, std::string& unread) {
  beginForm();
  addField("ntoken", m_token);
  if (!post(m_addresses.getMsgNum)) return kFailed;
  std::string text;
  JsonAnswer answer;
  if (!answerText(text) || text.empty() || !parseJson(text, answer) || answer.members != 3) return kMalformed;
  const json& data = member(answer.value, "data");
  // Stricter than getMsg: without a data object there are no counts to return, so the call fails
  // and both outputs stay unchanged.
  if (!data.is_object()) return kMalformed;
  count = memberText(data, "scount");
  unread = memberText(data, "notread");
  return kOk;
}

// Returns 0 only when the service names a version other than the local one, older ones included:
// local 5 and remote 4 give 0. The same version or any failure gives -1 and leaves the outputs
// alone.
int CWebApiClient::checkVersion(const std::string& urlFormat, int localVersion, int& remoteVersion,
                                std::string& downloadUrl, std::string& digest) {
  beginForm();
  // The url comes from a file: its "%d" is replaced, nothing else in it is a format.
  std::string url = urlFormat;
  const size_t mark = url.find("%d");
  // Only the first mark is replaced: "ver=%d" with local version 12 becomes "ver=12".
  if (mark != std::string::npos) url.replace(mark, 2, std::to_string(localVersion));
  if (url.size() > kMaxCheckUrl) url.resize(kMaxCheckUrl);
  if (!post(url)) return -1;
  std::string body(m_http->getResponseBody(), m_http->getResponseLength());
  body += "\r\n";
  int version = 0;
  std::string address, md5;
  if (!parseVersion(body, version, address, md5) || version == localVersion) return -1;
  remoteVersion = version;
  downloadUrl = address;
  digest = md5;
  return 0;
}

// Reads the first child element of root, whatever its name. A missing version counts as 0, a
// missing url or md5 as empty text.
bool CWebApiClient::parseVersion(const std::string& answer, int& version, std::string& url, std::string& digest) {
  TiXmlDocument doc;
  if (!Co::parseXmlText(answer, doc)) return false;
  const TiXmlElement* root = doc.RootElement();
  if (!root || root->ValueStr() != "root") return false;
  const TiXmlElement* item = root->FirstChildElement();
  if (!item) return false;
  version = leadingInt(item->Attribute("version"));
  const char* address = item->Attribute("url");
  url = address ? address : "";
  const char* md5 = item->Attribute("md5");
  digest = md5 ? md5 : "";
  return true;
}
