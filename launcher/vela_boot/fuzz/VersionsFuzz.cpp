// The launcher's version list as the server answers it: any text is either no list or
// a list of packages whose download names stay inside the program folder's "Update/".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vela_boot/BootLog.h"
#include "vela_boot/MainMgr.h"
#include "vela_boot/VersionQuery.h"

namespace {

void quiet(const std::string&) {}

bool isPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
         c == ':' || c == '=' || c == '_';
}

bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Plain bytes and whole "%XX" escapes, within the launcher's 1024-byte buffer.
bool urlIsEncoded(const std::string& url) {
  if (url.size() >= 1024) return false;
  for (size_t i = 0; i < url.size(); ++i) {
    if (isPlain(static_cast<unsigned char>(url[i]))) continue;
    if (url[i] != '%' || i + 2 >= url.size() || !isUpperHex(url[i + 1]) || !isUpperHex(url[i + 2])) return false;
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Boot::setLogSink(quiet);
  static CMainMgr* const mgr = new CMainMgr("", "/nonexistent/vela-versions-fuzz/bin/release/");
  const std::string text = std::string(reinterpret_cast<const char*>(data), size) + "\r\n";
  std::vector<tVersionInfo> list;
  bool isList = false;
  const bool any = CVersionQuery::parse(text, list, &isList);
  if (any != !list.empty() || (!isList && any)) std::abort();
  const std::string update = mgr->programFolder() + "Update/";
  for (const tVersionInfo& info : list) {
    if (info.Url.empty() || !urlIsEncoded(info.Url)) std::abort();
    CMainMgr::isDigestText(info.SevMD5);
    tPackageFolders folders;
    if (!mgr->packageFolders(info, folders)) continue;
    for (const std::string* path : {&folders.folder, &folders.file, &folders.extract}) {
      if (path->compare(0, update.size(), update) != 0 || path->find("/../") != std::string::npos ||
          path->find('\0') != std::string::npos)
        std::abort();
    }
  }
  return 0;
}
