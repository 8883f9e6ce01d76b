/*
 * Runs the client's update as a state machine: read the local version, resolve the servers, ask
 * for newer versions, then download and install one package after another, and finish. Start()
 * sets the first state and, if the options say so, a thread whose ticks each run one step, pause,
 * and show the download's state. Steps choose the next state themselves, and a failed query or
 * package leads to the finished state with the Enter button disabled. Stop() may interrupt the
 * pause but waits for a step in hand.
 */
#include "vela_boot/UpdateRun.h"

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "BootFiles.h"
#include "basekit/CMD5.h"
#include "common/LauncherPaths.h"
#include "fetch/HttpDownloader.h"
#include "oskit/Clock.h"
#include "vela_boot/BootLog.h"

namespace {

const char* const kVersionPrefix = "当前客户端版本为：";
const char* const kDownloadFailed = "下载失败！";

bool isFolder(const std::string& narrow) {
  struct stat st {};
  return ::stat(Boot::fsPath(narrow).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ILauncherWindow::~ILauncherWindow() = default;
IUpdateHost::~IUpdateHost() = default;

CUpdateRun::CUpdateRun(IUpdateHost& host, CVersionFile& versions) : m_host(host), m_versions(versions) {}

CUpdateRun::~CUpdateRun() { Stop(); }

// Belongs before Start(), because the thread reads the window and the options without a lock. An
// empty candidate list gets the built-in file server, so the pinger has at least one.
void CUpdateRun::setWindow(ILauncherWindow* window, Options options) {
  m_window = window;
  m_options = std::move(options);
  if (m_options.candidates.empty()) m_options.candidates.push_back(VELA_BOOT_FILE_SERVER);
  m_pinger.setCandidates(m_options.candidates);
}

// Accepts both letter cases. The characters are read as unsigned because isxdigit() is undefined
// for negative values.
bool CUpdateRun::isDigestText(const std::string& digest) {
  if (digest.size() != 32) return false;
  for (unsigned char c : digest)
    if (!std::isxdigit(c)) return false;
  return true;
}

// Hashes in blocks of 64 KiB, so the package need not fit in memory. A malformed digest or an
// unreadable file counts as no match.
bool CUpdateRun::fileMatchesDigest(const std::string& path, const std::string& digest) {
  if (!isDigestText(digest)) return false;
  std::ifstream in(Boot::fsPath(path), std::ios::binary);
  if (!in) return false;
  Co::CMD5 md5;
  std::vector<char> buffer(65536);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read reaches the end and fails the stream, yet may have delivered bytes; gcount()
    // tells how many still need hashing.
    const std::streamsize n = in.gcount();
    if (n > 0) md5.feed(reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<int>(n));
  }
  // Tells a real read error from the normal end of the file.
  if (in.bad()) return false;
  const std::string got = md5.hex();
  // Only the expected digest is lowered, so the comparison relies on hex() giving lowercase
  // letters. Its length was checked above.
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != std::tolower(static_cast<unsigned char>(digest[i]))) return false;
  return true;
}

void CUpdateRun::status(int line, const std::string& text) {
  if (m_window) m_window->setStatusText(line, text);
}

void CUpdateRun::progress(int bar, float percent) {
  if (m_window) m_window->setProgress(bar, percent);
}

void CUpdateRun::enableEnter(bool on) {
  if (m_window) m_window->enableControl(kEnterButton, on);
}

// m_started is not reset by Stop(), so a stopped run cannot be started again. Without a download
// manager it stays unset, and a later call may try once more.
void CUpdateRun::Start() {
  if (m_started) return;  // once in the manager's life
  m_downloader = HttpDownloader::createDownloadMgr();
  if (!m_downloader) {
    Boot::log("update: no download manager, nothing runs");
    return;
  }
  std::lock_guard<std::mutex> hold(m_stateLock);
  m_started = true;
  m_pinger.pingAll(3000);
  m_state = eReadVersion;
  // The thread comes last because threadProc() returns at once without a downloader and its first
  // tick reads the state.
  if (!m_thread.joinable() && m_options.startThread) m_thread = std::thread(&CUpdateRun::threadProc, this);
}

// Joins the thread before destroying the downloader that its steps use. It must not be called from
// the update thread, which would then join itself. A second call finds no thread and no downloader
// and changes nothing more.
void CUpdateRun::Stop() {
  std::lock_guard<std::mutex> hold(m_stateLock);
  m_state = eStopped;
  if (m_thread.joinable()) {
    {
      // The waiter tests m_stop while holding this lock. Set without it, the flag could change
      // between the test and the sleep, and the notification would be missed until the pause ran
      // out.
      std::lock_guard<std::mutex> sleep(m_sleepLock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  m_stop = true;
  // The step in hand may have moved the state on.
  m_state = eStopped;
  if (m_downloader) {
    HttpDownloader::destroyDownloadMgr(m_downloader);
    m_downloader = nullptr;
  }
}

void CUpdateRun::threadProc() {
  if (!m_downloader) return;
  // Enter stays off during the run; finish() decides whether it comes back.
  enableEnter(false);
  while (!m_stop) {
    if (!tick()) return;
  }
}

bool CUpdateRun::tick() {
  // The state is noted before the step, so the loop ends after the tick that ran finish(), not
  // after the one that merely set eFinished.
  const _eState current = m_state;
  runStep();
  if (current == eFinished) return false;
  {
    std::unique_lock<std::mutex> sleep(m_sleepLock);
    // Stop() cuts this pause short through m_stop; the test also covers a stop that came before
    // the wait began.
    m_wake.wait_for(sleep, std::chrono::milliseconds(m_options.stepMs), [this] { return m_stop.load(); });
  }
  if (m_state != eStopped) showTaskStatus();
  return true;
}

void CUpdateRun::runStep() {
  switch (m_state.load()) {
    case eReadVersion: readLocalVersion(); break;
    case eResolveHosts: resolveHosts(); break;
    case eQueryVersions: queryServerVersions(); break;
    case eNextPackage: startNextPackage(); break;
    case eDownloadPackage: pollPackage(); break;
    case eFinished: finish(); break;
    case eStopped: break;
  }
}

void CUpdateRun::showTaskStatus() {
  const int index = m_index;
  if (m_packages.empty() || index < 0 || !m_downloader) return;
  HttpDownloader::_tTaskState task;
  task.reset();
  m_downloader->getTaskState(m_packages[static_cast<size_t>(index)].Url, task);
  switch (task.state) {
    case HttpDownloader::TS_FAILED:
      if (!m_failureLogged)
        Boot::log("update: the download of " + m_packages[static_cast<size_t>(index)].Url + " failed");
      m_failureLogged = true;
      status(1, kDownloadFailed);
      break;
    case HttpDownloader::TS_CONNECTING: status(1, "尝试重连..."); break;
    case HttpDownloader::TS_DOWNLOADING: status(1, "正在下载..."); break;
    case HttpDownloader::TS_WAITING: status(1, "等待下载..."); break;
    case HttpDownloader::TS_REQUESTED: status(1, "准备下载..."); break;
    case HttpDownloader::TS_IDLE: status(1, "未知状态..."); break;
    default: break;
  }
  if (task.state == HttpDownloader::TS_FINISHED && m_state == eDownloadPackage) {
    const uint32_t now = m_options.clock ? m_options.clock() : Os::tickCount();
    if (now - m_dotsAt > 1000) {
      // Goes through 0, 1, 2 and 3 dots and back to none, one change each time more than 1000
      // clock units have passed.
      m_dots = (m_dots + 1) % 4;
      status(3, std::string(static_cast<size_t>(m_dots), '.'));
      m_dotsAt = now;
    }
  }
}

// Replaces the window's starting texts and bar values with the real version and zeros, and passes
// on the introducer data from the host.
void CUpdateRun::readLocalVersion() {
  m_versions.read();
  status(0, kVersionPrefix + m_versions.clientVersionText());
  status(1, "检测当前更新...");
  status(3, "0%");
  progress(0, 0);
  progress(1, 0);
  m_state = eResolveHosts;
  const tIntroducer introducer = m_host.readIntroducer();
  if (m_window) {
    m_window->setIntroducer(introducer.name);
    m_window->setSubIntroducer(introducer.subName);
    m_window->setMacAddress(introducer.macAddr);
  }
}

void CUpdateRun::resolveHosts() {
  if (!m_window || !m_host.resolveServers()) return;  // tried again on the next tick
  m_state = eQueryVersions;
}

// m_updated decides in finish() whether Enter is enabled: having nothing newer counts as success,
// a failed query does not.
void CUpdateRun::queryServerVersions() {
  switch (CVersionQuery::instance().query(m_host.versionListUrl(), m_packages)) {
    case CVersionQuery::kPackages: m_state = eNextPackage; break;
    case CVersionQuery::kNothingNewer:
      status(1, "当前为最新版本！");
      status(3, "");
      m_updated = true;
      m_state = eFinished;
      break;
    case CVersionQuery::kFailed:
      status(1, "请求服务器版本失败！");
      status(3, "");
      m_updated = false;
      m_state = eFinished;
      break;
    default: break;  // no HTTP client: asked again on the next tick
  }
}

// The common way out for a package that cannot be used: later packages are not tried. Version
// records saved for packages installed before it are not undone.
void CUpdateRun::failPackage(const std::string& why) {
  Boot::log("update: " + why + "; the update run ends, nothing of it is recorded");
  status(1, kDownloadFailed);
  status(3, "");
  m_updated = false;
  m_state = eFinished;
}

void CUpdateRun::startNextPackage() {
  if (m_packages.empty()) return;
  const int next = m_index + 1;
  // Past the last package the run has succeeded, and the last package's version is saved once
  // more.
  if (next >= static_cast<int>(m_packages.size())) {
    saveVersionFile(static_cast<int>(m_packages.size()) - 1);
    m_updated = true;
    m_state = eFinished;
    return;
  }
  // A package is checked before it becomes the one in work.
  const tVersionInfo& info = m_packages[static_cast<size_t>(next)];
  if (!isDigestText(info.SevMD5)) {
    failPackage("package " + info.PkgName + " refused, its SevMD5 \"" + info.SevMD5 +
                "\" is not 32 hexadecimal digits");
    return;
  }
  tPackageFolders folders;
  if (!m_host.packageFolders(info, folders)) {
    failPackage("package " + info.PkgName + " refused");
    return;
  }
  if (!ensureFolder(folders.folder)) {
    failPackage("cannot create the folder " + folders.folder);
    return;
  }
  // Moved on only here, so the status and polling functions do not see a package that was refused.
  m_index = next;
  m_packageFile = folders.file;
  m_failureLogged = false;
  status(0, kVersionPrefix + m_versions.clientVersionText());
  status(1, "下载中...");
  status(2, info.PkgName);
  // The Url is also the key by which pollPackage() and showTaskStatus() ask for the task's state.
  m_downloader->addTask(info.Url, m_packageFile, info.SevMD5);
  m_state = eDownloadPackage;
}

void CUpdateRun::saveVersionFile(int index) {
  const int count = static_cast<int>(m_packages.size());
  // -1 stands for the last package. With an empty list the result is -1 again, and the range check
  // below returns.
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) return;
  m_versions.save(m_packages[static_cast<size_t>(index)]);
}

// Each step runs only if the one before it succeeded: the digest is checked before anything is
// unpacked, and the client folder must exist before files go into it. The update folders are
// removed on success and on failure alike.
bool CUpdateRun::installPackage(const tVersionInfo& info, const tPackageFolders& folders) {
  bool ok = false;
  if (!fileMatchesDigest(folders.file, info.SevMD5)) {
    Boot::log("update: " + folders.file + " does not match its SevMD5 " + info.SevMD5);
  } else if (!ensureFolder(folders.extract) || !m_unzipper.unzip(folders.file, folders.extract)) {
    Boot::log("update: cannot extract " + folders.file + " into " + folders.extract + ": " + m_unzipper.error());
  } else if (!isFolder(m_host.clientRoot())) {
    Boot::log("update: the client folder " + m_host.clientRoot() + " does not exist");
  } else if (!m_host.installFolder(folders.extract, m_host.clientRoot(), false, "", "")) {
    Boot::log("update: the installation of " + folders.file + " stopped");
  } else {
    ok = true;
  }
  m_host.removeUpdateFolders();
  return ok;
}

// Called once per tick while a package is downloading; it shows the progress and, once the file is
// complete, installs it within the same call.
void CUpdateRun::pollPackage() {
  if (m_packages.empty() || !m_downloader) return;
  const int index = m_index;
  const tVersionInfo& info = m_packages[static_cast<size_t>(index)];
  HttpDownloader::_tTaskState task;
  task.reset();
  m_downloader->getTaskState(info.Url, task);
  uint64_t percent = 0;
  // The cast makes the product 64 bits wide: 50,000,000 bytes times 100 is 5,000,000,000, more
  // than 32 bits hold. An unknown total of 0 leaves the percentage at 0.
  if (task.bytesTotal != 0) percent = static_cast<uint64_t>(task.bytesDone) * 100u / task.bytesTotal;
  if (percent > 100) percent = 100;
  const int n = static_cast<int>(m_packages.size());
  const int whole = static_cast<int>(percent);
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", whole);
  status(3, text);
  // The overall bar adds this package's share to that of the finished ones. With three packages,
  // the second at 50% gives 50 / 3 + 100 / 3 = 16 + 33 = 49; integer division makes the last one
  // end at 99.
  progress(0, static_cast<float>(whole / n + index * 100 / n));
  progress(1, static_cast<float>(whole));

  // The size must be known and fully received, and the task reported as finished; otherwise the
  // state stays and the next tick polls again.
  if (task.bytesTotal == 0 || task.bytesDone != task.bytesTotal || task.state != HttpDownloader::TS_FINISHED) return;
  status(1, "下载完成，正在安装...");
  tPackageFolders folders;
  if (!m_host.packageFolders(info, folders) || !installPackage(info, folders)) {
    failPackage("package " + info.PkgName + " was not installed");
    return;
  }
  // Recorded package by package, so a failure in a later one does not lose this step.
  saveVersionFile(index);
  status(0, kVersionPrefix + info.VerNum);
  status(1, "更新完成！");
  status(2, "文件全部更新完成！");
  status(3, "");
  m_state = eNextPackage;
}

// Enter comes back only when the run ended well, and both bars are set to zero. This is the last
// step, since tick() returns false after it.
void CUpdateRun::finish() {
  enableEnter(m_updated);
  progress(0, 0);
  progress(1, 0);
}
