#include "BootFiles.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "oskit/AtomicFile.h"
#include "oskit/Text.h"
#include "vela_boot/BootLog.h"

namespace Boot {

namespace {

bool parseXml(std::string text, TiXmlDocument& doc) {
  text.append(4, '\0');
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc.Error();
}

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string fsPath(const std::string& narrow) {
  if (isAscii(narrow)) return narrow;
  const std::string utf8 = Os::gbkToUtf8(narrow);
  return utf8.empty() ? narrow : utf8;
}

std::string narrowName(const std::string& fsName) {
  if (isAscii(fsName)) return fsName;
  const std::string gbk = Os::utf8ToGbk(fsName);
  return gbk.empty() ? fsName : gbk;
}

bool loadXmlFile(const std::string& path, TiXmlDocument& doc) {
  std::ifstream in(fsPath(path), std::ios::binary);
  if (!in) return false;
  return parseXml(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), doc);
}

bool saveXmlFile(const TiXmlDocument& doc, const std::string& path) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* mem = open_memstream(&buf, &size);
  if (!mem) return false;
  const bool printed = doc.SaveFile(mem);
  const bool closed = std::fclose(mem) == 0;
  const std::string text(buf ? buf : "", buf ? size : 0);
  std::free(buf);
  std::string error;
  TiXmlDocument check;
  bool ok = printed && closed;
  if (ok && !parseXml(text, check)) {
    ok = false;
    error = std::string("the saved text would not read again (") + check.ErrorDesc() + ")";
  }
  ok = ok && Os::replaceFile(fsPath(path), text, &error);
  if (!ok) log("cannot save " + path + (error.empty() ? std::string() : ": " + error));
  return ok;
}

}  // namespace Boot
