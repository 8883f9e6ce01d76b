/*
 * Converts between the launcher's GBK narrow text and the UTF-8 names of the file system, so that
 * callers of the folder and XML helpers pass narrow paths only.
 */
#include "BootFiles.h"

#include <tinyxml.h>

#include <filesystem>

#include "basekit/XmlText.h"
#include "oskit/Text.h"
#include "vela_boot/BootLog.h"

namespace Boot {

namespace {

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string fsPath(const std::string& narrow) {
  // ASCII reads the same in both encodings and skips the conversion; text that converts to nothing
  // is returned unchanged.
  if (isAscii(narrow)) return narrow;
  const std::string utf8 = Os::gbkToUtf8(narrow);
  return utf8.empty() ? narrow : utf8;
}

std::string narrowName(const std::string& fsName) {
  if (isAscii(fsName)) return fsName;
  const std::string gbk = Os::utf8ToGbk(fsName);
  return gbk.empty() ? fsName : gbk;
}

std::string normalisedFolder(const std::string& folder) {
  // Works on the text alone, without touching the disk: "a/b/../c" gives "a/c/".
  std::string out = narrowName(std::filesystem::path(fsPath(folder)).lexically_normal().generic_string());
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

bool loadXmlFile(const std::string& path, TiXmlDocument& doc) { return Co::loadXmlFile(fsPath(path), doc); }

bool saveXmlFile(const TiXmlDocument& doc, const std::string& path) {
  std::string error;
  const bool ok = Co::saveXmlFile(doc, fsPath(path), &error);
  if (!ok) log("cannot save " + path + (error.empty() ? std::string() : ": " + error));
  return ok;
}

}  // namespace Boot
