/*
 * Holds what the launcher does apart from drawing: a lock file that allows one launcher per
 * folder, and the core behind the window. The setters park status texts, bar values and button
 * states in maps, each map under its own mutex, and then call a wake callback; the take functions
 * empty those maps for a reader that applies them in its own thread. The rest edits the
 * full-screen setting, registers the listed libraries, starts the main program and opens the
 * register link. Threads that wait for a link opener share a small watch object with the core, so
 * one that outlives the core finds a null pointer.
 */
#include "vela_boot/LauncherCore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "BootFiles.h"
#include "oskit/Library.h"
#include "oskit/LinkOpener.h"
#include "oskit/Path.h"
#include "oskit/Spawn.h"
#include "oskit/Text.h"
#include "vela_boot/BootLog.h"

namespace {

// Gives null as soon as one level of Config/App/FullScreen is absent, so callers need a single
// check.
TiXmlElement* fullScreenElement(TiXmlDocument& doc) {
  TiXmlElement* config = doc.FirstChildElement("Config");
  TiXmlElement* app = config ? config->FirstChildElement("App") : nullptr;
  return app ? app->FirstChildElement("FullScreen") : nullptr;
}

}  // namespace

CInstanceLock::~CInstanceLock() { release(); }

namespace {

// Whether the open file is the one at the name.
bool fileAtName(int fd, const std::string& fsName) {
  struct stat opened {};
  struct stat named {};
  // Device and inode together identify a file, whereas the same name may by now belong to a newer
  // file.
  return ::fstat(fd, &opened) == 0 && ::stat(fsName.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

// Takes the lock without waiting; true means this object holds it until release(). An earlier lock
// is dropped first, so a repeated call does not leak its descriptor.
bool CInstanceLock::acquire(const std::string& folder) {
  release();
  std::string path = Os::toSlashes(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += std::string(kName) + ".lock";
  const std::string fsName = Boot::fsPath(path);
  // A holder that leaves removes the file: a lock taken on a file no longer at its name
  // is worth nothing, so the file is opened again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // O_CLOEXEC keeps the descriptor out of programs started later. An inherited copy would keep
    // the folder locked after a launcher that died without unlocking.
    const int fd = ::open(fsName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      Boot::log("cannot open the launcher's lock file " + path);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    // Example: A holds the lock and B opens the same file; A unlinks it and unlocks; B now locks a
    // file without a name. A third launcher could create and lock a new file, and two would run.
    // The comparison sends B round the loop again.
    if (fileAtName(fd, fsName)) {
      m_fd = fd;
      m_path = fsName;
      return true;
    }
    ::close(fd);
  }
  Boot::log("cannot hold the launcher's lock file " + path);
  return false;
}

// Returns at once when nothing is held, which lets acquire() and the destructor call it freely.
// Unlinking after the unlock would let another launcher take the lock in between and then lose its
// file's name.
void CInstanceLock::release() {
  if (m_fd < 0) return;
  // Removed while still locked, and only while it is still this lock's file.
  if (fileAtName(m_fd, m_path)) ::unlink(m_path.c_str());
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

CLauncherCore::CLauncherCore(std::string programFolder)
    : m_programFolder(Os::toSlashes(programFolder)), m_linkWatch(std::make_shared<LinkWatch>()) {
  m_linkWatch->core = this;
  // The relative parts are appended directly, so without the slash "bin/app" would become
  // "bin/app../../". An empty folder stays empty instead of turning into the root.
  if (!m_programFolder.empty() && m_programFolder.back() != '/') m_programFolder += '/';
  m_clientRoot = Boot::normalisedFolder(m_programFolder + "../../");
  m_configFolder = Boot::normalisedFolder(m_programFolder + "../../media/Sonara/config/");
  m_pictureFolder = Boot::normalisedFolder(m_programFolder + "../../media/Launcher/LauncherRes/");
}

// Clearing the pointer under the watch's lock leaves a waiting thread two outcomes: it finishes
// its setStatusText() call before the core goes, or it sees null. The watch itself lives on
// through the shared pointer.
CLauncherCore::~CLauncherCore() {
  std::lock_guard<std::mutex> hold(m_linkWatch->lock);
  m_linkWatch->core = nullptr;
}

void CLauncherCore::setWake(std::function<void()> wake) {
  std::lock_guard<std::mutex> hold(m_wakeLock);
  m_wake = std::move(wake);
}

// The callback runs with m_wakeLock held, so once setWake(nullptr) has returned, no call of the
// old callback is in progress. The callback must not call setWake() itself, as that would lock the
// same mutex twice.
void CLauncherCore::wake() {
  std::lock_guard<std::mutex> hold(m_wakeLock);
  if (m_wake) m_wake();
}

// A second text for the same line replaces one not yet taken, so the reader sees the latest. The
// inner scope frees the text lock before the callback runs.
void CLauncherCore::setStatusText(int line, const std::string& text) {
  {
    std::lock_guard<std::mutex> hold(m_textLock);
    m_texts[line] = text;
  }
  wake();
}

void CLauncherCore::setProgress(int bar, float percent) {
  {
    std::lock_guard<std::mutex> hold(m_progressLock);
    m_progress[bar] = percent;
  }
  wake();
}

void CLauncherCore::enableControl(int control, bool on) {
  if (control < 0 || control > 6) return;
  {
    std::lock_guard<std::mutex> hold(m_enableLock);
    m_enables[control] = on;
  }
  wake();
}

// The three identification strings share one lock because registerLink() reads them together.
void CLauncherCore::setIntroducer(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_introducerLock);
  m_introducer = text;
}

void CLauncherCore::setSubIntroducer(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_introducerLock);
  m_subIntroducer = text;
}

void CLauncherCore::setMacAddress(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_introducerLock);
  m_mac = text;
}

// Swapping with an empty map keeps the lock short and hands each text out once. Numbers outside 0
// to kStatusLines - 1 are dropped here, so the caller can index its labels directly.
std::map<int, std::string> CLauncherCore::takeTexts() {
  std::map<int, std::string> taken;
  {
    std::lock_guard<std::mutex> hold(m_textLock);
    taken.swap(m_texts);
  }
  for (auto it = taken.begin(); it != taken.end();)
    it = it->first >= 0 && it->first < kStatusLines ? std::next(it) : taken.erase(it);
  return taken;
}

std::map<int, int> CLauncherCore::takeProgress() {
  std::map<int, float> pending;
  {
    std::lock_guard<std::mutex> hold(m_progressLock);
    pending.swap(m_progress);
  }
  std::map<int, int> taken;
  for (const auto& p : pending) {
    if (p.first < 0 || p.first >= kBars || !std::isfinite(p.second)) continue;
    const float v = std::trunc(p.second);
    // Converting a float beyond the range of int is undefined, so large values are cut to plus or
    // minus 1e9; NaN and infinities were skipped above. 78.9 arrives as 78.
    taken[p.first] = v > 1e9f ? 1000000000 : v < -1e9f ? -1000000000 : static_cast<int>(v);
  }
  return taken;
}

std::map<int, bool> CLauncherCore::takeEnables() {
  std::map<int, bool> taken;
  {
    std::lock_guard<std::mutex> hold(m_enableLock);
    taken.swap(m_enables);
  }
  // Only the upper bound is tested, since enableControl() already refuses negative numbers.
  for (auto it = taken.begin(); it != taken.end();) it = it->first < kControls ? std::next(it) : taken.erase(it);
  return taken;
}

// fullScreen keeps the caller's value when the file, element or attribute is absent, so the caller
// sets the default. Only a number equal to 1 means on. The loaded document is saved back, so a
// successful call also rewrites the file.
bool CLauncherCore::readFullScreen(bool& fullScreen) const {
  TiXmlDocument doc;
  const std::string path = getClientConfigPath();
  if (!Boot::loadXmlFile(path, doc)) {
    Boot::log("cannot load the client configuration " + path);
    return false;
  }
  if (TiXmlElement* e = fullScreenElement(doc)) {
    if (const char* value = e->Attribute("Value")) fullScreen = std::strtol(value, nullptr, 10) == 1;
  }
  Boot::saveXmlFile(doc, path);
  return true;
}

void CLauncherCore::writeFullScreen(bool fullScreen) const {
  TiXmlDocument doc;
  const std::string path = getClientConfigPath();
  if (!Boot::loadXmlFile(path, doc)) {
    Boot::log("cannot load the client configuration " + path + ", the full-screen setting is not written");
    return;
  }
  // A missing element is not created; the file is then saved without the setting.
  if (TiXmlElement* e = fullScreenElement(doc)) e->SetAttribute("Value", fullScreen ? "1" : "0");
  Boot::saveXmlFile(doc, path);
}

// Entries are independent: one without a name or with a refused path is skipped, and a failed
// registration does not stop the next.
void CLauncherCore::registerListedServers() const {
  TiXmlDocument doc;
  const std::string path = getRegListPath();
  if (!Boot::loadXmlFile(path, doc)) {
    Boot::log("cannot load the server list " + path);
    return;
  }
  const TiXmlElement* root = doc.FirstChildElement("root");
  if (!root) return;
  for (const TiXmlElement* e = root->FirstChildElement("file"); e; e = e->NextSiblingElement("file")) {
    const char* name = e->Attribute("name");
    if (!name) continue;
    // Names from the list stay inside the client folder.
    const std::optional<std::string> inside =
        Os::resolveInside(Boot::fsPath(m_clientRoot), Boot::fsPath(Os::toSlashes(name)));
    if (!inside) {
      Boot::log(std::string("reg.xml: \"") + name + "\" leaves the client folder, not registered");
      continue;
    }
    // resolveInside() worked on file-system names, while registerServer() applies fsPath() itself,
    // so the name is turned back first.
    registerServer(Boot::narrowName(*inside), true);
  }
}

// Calls the library's own register or unregister entry and reads the result as an HRESULT, where
// negative means failure. The library object must stay in scope until the call returns, because
// the entry's address is good only while the library is loaded.
bool CLauncherCore::registerServer(const std::string& path, bool reg) {
  Os::CLibrary library;
  if (!library.open(Boot::fsPath(path))) {
    Boot::log("cannot load " + path + ": " + library.lastError());
    return false;
  }
  using Entry = int32_t (*)();
  const Entry entry = library.function<Entry>(reg ? "DllRegisterServer" : "DllUnregisterServer");
  if (!entry) return false;
  return entry() >= 0;
}

bool CLauncherCore::startMainProgram() const {
  const std::string program = m_program.empty() ? m_programFolder + kProgram : m_program;
  std::string error;
  if (!Os::spawn(Boot::fsPath(program), {}, nullptr, &error)) {
    Boot::log("cannot start " + program + ": " + error);
    return false;
  }
  return true;
}

// The setting is written and the registrations are tried before the program starts, so that it can
// find both. A failed start is only logged, and the manager is stopped either way.
void CLauncherCore::enter(bool windowed, CMainMgr* manager) const {
  writeFullScreen(!windowed);
  registerListedServers();
  startMainProgram();
  if (manager) manager->Stop();
}

// An empty result means the finished link exceeds kMaxLink and there is nothing to open.
std::string CLauncherCore::registerLink(const std::string& registerUrl) {
  std::string link;
  {
    std::lock_guard<std::mutex> hold(m_introducerLock);
    link = registerUrl + "?introducer=" + m_introducer + "&subintro=" + m_subIntroducer + "&mac=" + m_mac;
  }
  if (link.size() > kMaxLink) {
    Boot::log("the register link is longer than 511 characters, not opened");
    return std::string();
  }
  return link;
}

// True means the opener was started, not that a page appeared; a later failure reaches the message
// line from the waiting thread.
bool CLauncherCore::openLink(const std::string& link) {
  const std::string noBrowser = std::string("无法打开浏览器，请在浏览器中访问：") + link;
  if (!Os::isWebLink(link)) {
    Boot::log("not an http or https address, not opened: " + link);
    return false;
  }
  const std::string utf8 = Os::gbkToUtf8(link);
  int pid = -1;
  std::string error;
  if (!Os::spawn(m_opener, {utf8.empty() ? link : utf8}, &pid, &error)) {
    Boot::log(error + ", not opened: " + link);
    setStatusText(kMessageLine, noBrowser);
    return false;
  }
  // The opener may wait for the browser it starts: its end is awaited aside.
  std::thread([pid, watch = m_linkWatch, noBrowser, opener = m_opener] {
    // The thread captures copies and the watch but not this, because the core may be gone before
    // the opener ends.
    const int code = Os::waitProcess(pid);
    if (code == 0) return;
    Boot::log(opener + " ended with " + std::to_string(code) + ", no browser opened the register page");
    std::lock_guard<std::mutex> hold(watch->lock);
    if (watch->core) watch->core->setStatusText(kMessageLine, noBrowser);
  }).detach();
  return true;
}
