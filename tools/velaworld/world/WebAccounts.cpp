// The account pages a browser opens from the client (registration, password reset, play
// time), the password change of the web services on the passwords' MD5 digests, and the
// room-icon upload with the icons it keeps in the data folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "velaworld/world/Secrets.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The refusal texts of pageRegister and pageReset spell out these limits by hand (21, 63, 6 to
// 32), so a changed limit needs its sentence changed with it.
constexpr size_t kMaxAccount = 21;
constexpr size_t kMaxNick = 63;
constexpr size_t kMinPassword = 6;
constexpr size_t kMaxPassword = 32;
// 256,000 bytes, applied to the upload and again when an icon is read back. The multipart form
// adds bytes around the icon, so this must stay well below the body limit of takeHttp, which
// otherwise answers 413 before the upload code runs.
constexpr size_t kMaxIcon = 250 * 1024;
const char kIconFolder[] = "/roomlogo";

// Turns text into something a page shows literally: "a&b" comes out with the entity for the
// ampersand. It goes through the input once, so the ampersand of an entity just written is not
// escaped a second time.
std::string html(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escapes the title but inserts the content as it stands, since that carries markup. A caller that
// puts form input into the content must pass it through html() first, as pageRegister does with
// the account name.
std::string page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html(title) + "</title></head><body><h1>" +
         html(title) + "</h1>\n" + content + "</body></html>\n";
}

// None of the three arguments is escaped, so pass fixed literals only. The name must match the key
// the page's handler later asks FormValue for.
std::string field(const char* label, const char* name, const char* type) {
  return std::string("<p><label>") + label + " <input name=\"" + name + "\" type=\"" + type + "\"></label></p>\n";
}

// The cast to unsigned char matters: isalnum is undefined for a negative char, which bytes from
// 0x80 up become where char is signed.
bool accountName(const std::string& name) {
  if (name.empty() || name.size() > kMaxAccount) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool goodPassword(const std::string& password) {
  return password.size() >= kMinPassword && password.size() <= kMaxPassword;
}

// Accepts 32 hex digits in either case; callers lower the text first so that digests compare equal
// however the client wrote them.
bool md5Text(const std::string& text) {
  if (text.size() != 32) return false;
  for (const char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The icon's file extension from its file name, when it is one of the pictures taken.
std::string iconKind(const std::string& fileName) {
  // Takes what follows the last dot, so "a.b.PNG" gives "png". A name without a dot, or with
  // another ending, gives an empty string, which callers read as a refusal.
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : lower(fileName.substr(dot + 1));
  for (const char* kind : {"png", "jpg", "jpeg", "bmp", "gif", "tga"})
    if (ext == kind) return ext;
  return std::string();
}

// The file part "filedata" of a multipart body: its file name and its bytes.
bool filePart(const std::string& body, std::string& fileName, std::string& bytes) {
  // The body's first line is itself the delimiter, so the boundary is taken from there and the
  // Content-Type header is not needed.
  const size_t lineEnd = body.find("\r\n");
  if (body.compare(0, 2, "--") != 0 || lineEnd == std::string::npos) return false;
  // The line break before a delimiter belongs to the delimiter. Including it keeps those two bytes
  // out of the file, and lets an empty file end exactly where its content would begin.
  const std::string boundary = "\r\n" + body.substr(0, lineEnd);
  const size_t part = body.find("name=\"filedata\"");
  if (part == std::string::npos) return false;
  const size_t nameAt = body.find("filename=\"", part);
  const size_t headEnd = body.find("\r\n\r\n", part);
  // The file name has to lie in this part's own head; one found past the blank line would come
  // from the file's bytes or a later part.
  if (nameAt == std::string::npos || headEnd == std::string::npos || nameAt > headEnd) return false;
  // 10 is the length of filename=" with its opening quote, so the search starts at the name's
  // first character.
  const size_t nameEnd = body.find('"', nameAt + 10);
  if (nameEnd == std::string::npos || nameEnd > headEnd) return false;
  fileName = body.substr(nameAt + 10, nameEnd - nameAt - 10);
  const size_t end = body.find(boundary, headEnd + 4);
  if (end == std::string::npos) return false;
  bytes = body.substr(headEnd + 4, end - headEnd - 4);
  return true;
}

}  // namespace

// A plain request gets the empty form; a post is checked and, when refused, gets the form again
// under the reason. Checks run in order and the first failure is the one shown.
std::string World::pageRegister(bool post, const FormFields& form) {
  const std::string form_ = "<form method=\"post\">\n" + field("Account", "account", "text") +
                            field("Nickname", "nick", "text") + field("Password", "password", "password") +
                            field("Password again", "password2", "password") +
                            "<p><button type=\"submit\">Register</button></p></form>\n";
  if (!post) return page("Register", form_);
  const std::string account = FormValue(form, "account");
  const std::string nick = FormValue(form, "nick");
  const std::string password = FormValue(form, "password");
  const char* refused = nullptr;
  if (!accountName(account))
    refused = "An account is 1 to 21 letters, digits or underscores.";
  else if (nick.size() > kMaxNick)
    refused = "A nickname is at most 63 bytes.";
  else if (!goodPassword(password))
    refused = "A password is 6 to 32 characters.";
  else if (password != FormValue(form, "password2"))
    refused = "The two passwords differ.";
  int32_t idx = 0;
  // The store is asked only after the other checks pass, so a refused form creates nothing. An
  // index of 0 means no account was added; an empty nickname falls back to the account name.
  if (!refused && (idx = m_store->addAccount(account, password, nick.empty() ? account : nick)) == 0)
    refused = "That account is taken.";
  if (refused) {
    m_log.line(format("registration refused: %s", refused));
    return page("Register", "<p>" + html(refused) + "</p>\n" + form_);
  }
  m_log.line(format("registered %s (%d)", account.c_str(), idx));
  return page("Registered", "<p>The account " + html(account) + " is ready: log in with it in the client.</p>\n");
}

// Changes a password given the current one in plain text, whereas webModifyPassword works on
// digests. An unknown account and a wrong password share one message, so the answer does not tell
// which it was.
std::string World::pageReset(bool post, const FormFields& form) {
  const std::string form_ = "<form method=\"post\">\n" + field("Account", "account", "text") +
                            field("Current password", "password", "password") +
                            field("New password", "newpassword", "password") +
                            "<p><button type=\"submit\">Change</button></p></form>\n";
  if (!post) return page("Password", form_);
  const std::optional<Account> account = m_store->accountByName(FormValue(form, "account"));
  const std::string fresh = FormValue(form, "newpassword");
  const char* refused = nullptr;
  if (!account || !m_store->checkPassword(account->idx, FormValue(form, "password")))
    refused = "Unknown account or wrong password.";
  else if (!goodPassword(fresh))
    refused = "A password is 6 to 32 characters.";
  if (refused) {
    m_log.line(format("password reset refused: %s", refused));
    return page("Password", "<p>" + html(refused) + "</p>\n" + form_);
  }
  // The account is known to exist here: its absence is one of the refusals that returned above.
  m_store->setPassword(account->idx, fresh);
  m_log.line(format("password of %s (%d) changed", account->name.c_str(), account->idx));
  return page("Password", "<p>The password is changed.</p>\n");
}

std::string World::pagePlayTime() {
  return page("Play time", "<p>This world keeps no play-time limit: every account counts as certified.</p>\n");
}

// Fixed text with no form input, so nothing is escaped. The u8 literals keep the bytes in UTF-8,
// the charset page() declares.
std::string World::pageNews() {
  return page(u8"本机社区世界",
              u8"<p>本机的社区世界正在运行：它是这台电脑上的游戏服务器，大厅、房间、歌曲、商店和好友都由它提供，"
              u8"不需要连接互联网。</p>\n<p>登录：账号 singer1、singer2 或 singer3，密码在 "
              u8"build/stage/world/seeded-accounts.txt 里，每个账号后面写着它的密码（世界第一次启动时生成）。</p>\n");
}

// Answers a bare code: 0 changed, 1 no such account, 2 wrong old password, 3 a digest that is not
// 32 hex digits, 4 a new password that is empty. Only digests arrive, so the length rule of
// goodPassword cannot be applied; the empty password is recognised by its known digest.
std::string World::webModifyPassword(const FormFields& form) {
  const std::string user = FormValue(form, "UserId");
  int64_t idx = 0;
  std::optional<Account> account = m_store->accountByName(user);
  // The name is tried first, so an account named "12" wins over the account with index 12. The
  // bound keeps the cast to int32_t from changing the number.
  if (!account && decimalText(user, idx) && idx <= 0x7FFFFFFF) account = m_store->accountByIdx(int32_t(idx));
  const std::string old = lower(FormValue(form, "OldPwd"));
  const std::string fresh = lower(FormValue(form, "NewPwd"));
  const char* answer = "0";
  if (!account)
    answer = "1";
  else if (!md5Text(old) || !md5Text(fresh))
    answer = "3";
  else if (!m_store->checkPasswordDigest(account->idx, old))
    answer = "2";
  else if (fresh == passwordDigest(""))
    answer = "4";
  if (std::string(answer) != "0") {
    m_log.line(format("password change refused (%s)", answer));
    return answer;
  }
  m_store->setPasswordDigest(account->idx, fresh);
  m_log.line(format("password of %s (%d) changed", account->name.c_str(), account->idx));
  return answer;
}

// Answers "0" when the icon is kept and "1" for a refusal or a failed write; the reason goes to
// the log only. The token must belong to the room's owner, which is settled before the body is
// parsed.
std::string World::uploadRoomLogo(const FormFields& query, const std::string& body) {
  int64_t id = 0;
  const int32_t owner = m_store->webTokenOwner(FormValue(query, "token"));
  // The range check comes before the cast: without it 4294967297 would wrap to room 1.
  const std::optional<Room> room =
      decimalText(FormValue(query, "roomid"), id) && id <= 0xFFFFFFFF ? m_store->room(uint32_t(id)) : std::nullopt;
  std::string fileName, bytes;
  const char* refused = nullptr;
  if (!owner || !room || room->owner != owner)
    refused = "not the room owner's token";
  else if (!filePart(body, fileName, bytes))
    refused = "no file part";
  else if (bytes.empty() || bytes.size() > kMaxIcon)
    refused = "no icon or one over 250 KiB";
  else if (iconKind(fileName).empty())
    refused = "not a picture";
  if (refused) {
    m_log.line(format("room icon upload refused: %s", refused));
    return "1";
  }
  // The file's name is the room's id and the picture's kind only: nothing of the upload's
  // own name reaches the path.
  const std::string folder = m_config.dataFolder + kIconFolder;
  ::mkdir(folder.c_str(), 0755);
  // The kind is in lower case, so "Logo.PNG" for room 12 is kept as "12.png", the spelling
  // roomLogoFile insists on.
  const std::string name = std::to_string(room->id) + "." + iconKind(fileName);
  const std::string path = folder + "/" + name;
  // The bytes go to a side file that is then renamed over the icon, so a download sees the old
  // icon or the new one but not half of one. roomLogoFile does not accept the ".part" ending.
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  // close stands first so that the descriptor is released even after a failed write; its own error
  // also counts as a failure.
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    m_log.line(format("room icon of room %u not written", room->id));
    return "1";
  }
  m_log.line(format("room icon of room %u kept as %s", room->id, name.c_str()));
  return "0";
}

bool World::roomLogoFile(const std::string& name, std::string& bytes) {
  // Only the names the upload gives: digits, a dot and a picture kind.
  const size_t dot = name.find('.');
  // Ten digits are enough for the largest room id, 4294967295. Comparing the kind with everything
  // after the first dot refuses "12.PNG" and "12.a.png".
  if (dot == 0 || dot == std::string::npos || dot > 10 || iconKind(name) != name.substr(dot + 1)) return false;
  for (size_t i = 0; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  const int fd = ::open((m_config.dataFolder + kIconFolder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[16384];
  bytes.clear();
  // n ends at 0 only at the end of the file. A read error, or data still coming once the size
  // limit is passed, leaves it nonzero and the call reports failure.
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && bytes.size() <= kMaxIcon) bytes.append(buf, size_t(n));
  ::close(fd);
  return n == 0;
}

}  // namespace velaworld
