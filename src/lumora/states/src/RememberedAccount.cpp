/*
 * Keeps the login form's last entry in a small XML file: account, password, kind and line. save
 * seals the password through the secret store and replaces the file; load reads the fields back by
 * position and hands the stored password to openPassword, which tries the secret store first and
 * then the older hexadecimal form. The order in which save adds the four children is therefore
 * part of the file format.
 */
#include "lumora/states/RememberedAccount.h"

#include <tinyxml.h>

#include <cstdlib>
#include <fstream>

#include "basekit/XmlText.h"
#include "lumora/frame/ChannelLog.h"
#include "oskit/AtomicFile.h"
#include "oskit/SecretStore.h"

namespace RememberedAccount {
namespace {

const size_t kOldKeySize = 37;
const size_t kOldValueLimit = 255;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int decimal(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }

// The value of a hexadecimal digit, -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// TinyXML's InsertEndChild stores a copy, so the local element may go out of scope afterwards.
void addChild(TiXmlElement& user, const char* name, const char* attribute, const std::string& value) {
  TiXmlElement element(name);
  element.SetAttribute(attribute, value.c_str());
  user.InsertEndChild(element);
}

// The line is left alone, so a failed load keeps the choice the caller already had.
void clear(Entry& entry) {
  entry.account.clear();
  entry.password.clear();
  entry.kind = 0;
}

}  // namespace

// A text of blanks alone makes both ends meet and yields an empty string.
std::string trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool save(const std::string& path, const Entry& entry) {
  std::string password;
  // Other kinds write an empty password, which load accepts as "none stored". A sealing failure is
  // logged, but the account, kind and line are still saved.
  if (entry.kind == 2 || entry.kind == 3) {
    std::string error;
    if (!Os::sealSecret(kKeyFolder, entry.password, password, &error))
      Frame::gameLog().error("The password is not remembered: " + error);
  }
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  TiXmlElement root("UserInfo");
  TiXmlElement user("User");
  addChild(user, "UserName", "Usr", trim(entry.account));
  addChild(user, "PassWord", "Pwd", password);
  addChild(user, "Status", "Flag", std::to_string(entry.kind));
  addChild(user, "NetSelect", "Net", std::to_string(entry.line));
  // Because insertion copies, the user element must be complete before it goes into the root, and
  // the root before it goes into the document.
  root.InsertEndChild(user);
  doc.InsertEndChild(root);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  std::string error;
  if (Os::replaceFile(path, printer.Str(), &error)) return true;
  Frame::gameLog().error("The remembered account is not saved: " + error);
  return false;
}

bool exists(const std::string& path) { return std::ifstream(path, std::ios::binary).is_open(); }

void load(const std::string& path, const std::string& oldKey, Entry& entry) {
  // GBK texts: read byte by byte, never as UTF-8 sequences.
  std::string text;
  TiXmlDocument doc;
  if (!Co::readXmlFile(path, text) || !Co::parseXmlText(std::move(text), doc, TIXML_ENCODING_LEGACY, path)) {
    clear(entry);
    return;
  }
  // By position: the document's first element, its first element, that one's first four.
  const TiXmlElement* root = doc.FirstChildElement();
  const TiXmlElement* user = root ? root->FirstChildElement() : nullptr;
  const TiXmlElement* fields[4] = {user ? user->FirstChildElement() : nullptr, nullptr, nullptr, nullptr};
  for (int i = 1; i < 4; ++i) fields[i] = fields[i - 1] ? fields[i - 1]->NextSiblingElement() : nullptr;
  // The chain of siblings stops at the first gap, so a null fourth field covers every shorter or
  // missing structure.
  if (!fields[3]) {
    clear(entry);
    return;
  }
  const char* account = fields[0]->Attribute("Usr");
  entry.account = account ? account : "";
  const char* stored = fields[1]->Attribute("Pwd");
  entry.password = stored && *stored ? openPassword(stored, oldKey) : std::string();
  // A password that is stored but cannot be read discards the account as well; an empty one is no
  // error.
  if (stored && *stored && entry.password.empty()) {
    clear(entry);
    return;
  }
  entry.kind = decimal(fields[2]->Attribute("Flag"));
  if (const char* line = fields[3]->Attribute("Net")) entry.line = decimal(line);
}

std::string openPassword(const std::string& stored, const std::string& oldKey) {
  std::string plain;
  if (Os::openSecret(kKeyFolder, stored, plain)) return plain;
  return readOlderForm(stored, oldKey);
}

// Each pair of hexadecimal digits is one byte, XORed with the key, which repeats after 37
// characters. For example, "41" is 0x41; with a blank (0x20) at that place of the key it becomes
// 0x61, "a". A zero result ends the text.
std::string readOlderForm(const std::string& stored, const std::string& key) {
  if (stored.size() % 2 != 0) return std::string();
  // The length is even at this point, so the longest accepted value has 254 digits, or 127
  // characters.
  if (stored.size() > kOldValueLimit) {
    Frame::gameLog().error("A remembered password of the older form is too long; it is not read.");
    return std::string();
  }
  if (key.size() != kOldKeySize) return std::string();
  std::string plain;
  for (size_t i = 0; i < stored.size() / 2; ++i) {
    const int byte = (hexDigit(stored[2 * i]) * 16) | hexDigit(stored[2 * i + 1]);
    const char c = static_cast<char>((byte & 0xFF) ^ static_cast<unsigned char>(key[i % kOldKeySize]));
    if (c == '\0') break;
    plain += c;
  }
  return plain;
}

}  // namespace RememberedAccount
