/*
 * Reads an XML list of update items and hands each accepted one to a callback, together with the
 * local version found in that item's own version file. Relative paths from the list are converted
 * from GBK to UTF-8 and resolved under the configuration folder, with an empty string standing for
 * a path that must not be used. readItemList relies on that convention to drop an item before its
 * version file is opened. Problems go to the optional error callback, and one refused item does
 * not end the list.
 */
#include "lumora/stores/UpdateItemList.h"

#include <tinyxml.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "basekit/XmlText.h"
#include "lumora/stores/StorageCommon.h"
#include "oskit/Path.h"
#include "oskit/Text.h"

namespace fs = std::filesystem;

namespace {

const char kLoadError[] = "Load setting xml is error:";

// "a" + "/" + "b" for relative parts, either of which may be empty.
std::string joinRelative(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "/" + b;
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

void say(const UpdateItemList::ErrorSink& error, const std::string& line) {
  if (error) error(line);
}

}  // namespace

namespace UpdateItemList {

// An empty result means refusal, so callers test for it before using the path. An empty relative
// path, "." or "./" yields the folder itself, while "/" or a path holding ".." goes on to
// Os::resolveInside.
std::string configPath(const std::string& folder, const std::string& relative) {
  if (folder.empty()) return std::string();
  const std::string rel = Os::toSlashes(Os::gbkToUtf8(relative));
  if (!relative.empty() && rel.empty()) return std::string();  // not GBK
  // Only "." parts: the folder itself.
  if (rel.find_first_not_of("./") == std::string::npos && rel.find("..") == std::string::npos &&
      (rel.empty() || rel[0] != '/'))
    return folder;
  const std::optional<std::string> inside = Os::resolveInside(folder, rel);
  return inside ? *inside : std::string();
}

std::string versionPath(const std::string& folder, const tUpdateItem& item) {
  return configPath(folder, joinRelative(item.unzippath, item.filename));
}

void readItemList(const std::string& path, const std::string& folder, const ItemSink& take, const ErrorSink& error) {
  TiXmlDocument doc;
  if (!isRegularFile(path)) {
    say(error, kLoadError + path);
    return;
  }
  // A parse error ends the list where it was found: the element it cut is not taken.
  const bool whole = Co::loadXmlFile(path, doc);
  if (!whole) say(error, kLoadError + path);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return;
  const TiXmlElement* last = nullptr;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) last = e;
  const TiXmlElement* first = root->FirstChildElement("Item");
  for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
    if (!whole && e == last) break;
    tUpdateItem item;
    item.type = leadingInt(e->Attribute("type"));
    if (const char* v = e->Attribute("url")) item.url = v;
    if (const char* v = e->Attribute("localpath")) item.localpath = v;
    if (const char* v = e->Attribute("unzippath")) item.unzippath = v;
    if (const char* v = e->Attribute("filename")) item.filename = v;
    // The folders and the version file of an item stay inside the configuration folder.
    if (configPath(folder, item.localpath).empty() || configPath(folder, item.unzippath).empty() ||
        item.filename.empty() || versionPath(folder, item).empty()) {
      say(error, "Update item path leaves the configuration folder: " + item.localpath + " " + item.unzippath + " " +
                     item.filename);
      continue;
    }
    item.localVersion = readItemVersion(versionPath(folder, item), error);
    if (take) take(item);
  }
}

// Version 0 covers several cases: a missing file and a failed parse are reported, while a document
// without a version element gives 0 silently.
int readItemVersion(const std::string& path, const ErrorSink& error) {
  if (!isRegularFile(path)) {
    say(error, kLoadError + path);
    return 0;
  }
  TiXmlDocument doc;
  if (!Co::loadXmlFile(path, doc)) {
    say(error, kLoadError + path);
    return 0;
  }
  const TiXmlElement* root = doc.RootElement();
  const TiXmlElement* version = root ? root->FirstChildElement("version") : nullptr;
  return version ? leadingInt(version->Attribute("property")) : 0;
}

}  // namespace UpdateItemList
