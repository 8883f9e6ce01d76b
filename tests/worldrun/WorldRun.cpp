/*
 * Runs the processes of a test and lays out the folder a client is started from. Child spawns a
 * program with its output going to a file. XServer and World build on it: each lets its program
 * settle the display number or the ports and reads them back, from a pipe or from the log.
 * makeStage writes the world's ports into the client's network configuration, so the world must
 * have started before it is called.
 */
#include "WorldRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace worldrun {

// The condition is tried at least once, and the time is looked at only after a failed try. A slow
// condition can therefore overrun the limit by its own length.
bool waitUntil(const std::function<bool()>& done, int seconds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Searches backwards, so the newest room of that creator wins. A log line with ": room 1007
// created by 1234" gives "room 1007" for 1234. The newline in the tail keeps 100 from matching a
// line that ends in 1001.
std::string createdRoom(const std::string& log, int idx) {
  const std::string tail = " created by " + std::to_string(idx) + "\n";
  const size_t end = log.rfind(tail);
  if (end == std::string::npos) return "";
  const size_t start = log.rfind(": room ", end);
  return start == std::string::npos ? "" : log.substr(start + 2, end - start - 2);
}

namespace {

// A file that does not exist reads as empty, which lets callers poll a log before it is there.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing first brings a failed write of buffered text into the result.
  return bool(out.flush());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

bool Child::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& outFile) {
  m_out = outFile;
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Names are compared with their equals sign, so "A=1" replaces an inherited "A=2" but not
    // "AB=2".
    for (const std::string& own : env)
      if (own.substr(0, own.find('=') + 1) == entry.substr(0, entry.find('=') + 1)) replaced = true;
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), env.begin(), env.end());
  // These pointers refer to the strings in all, which must not change again before the spawn.
  std::vector<char*> envp;
  for (std::string& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = args;
  std::vector<char*> argv;
  for (std::string& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opening the file once and duplicating it onto standard error gives both streams one file
  // position, so neither writes over the other.
  posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn does not search PATH: the first argument must be there and be the program's path.
  const int spawned = posix_spawn(&m_pid, argCopy[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The pid is unspecified after a failed spawn; -1 makes running() and end() treat the child as
  // gone.
  if (spawned != 0) m_pid = -1;
  m_status = -1;
  return m_pid > 0;
}

// Also collects the exit status, which the system gives out only once. It is kept in m_status, and
// the pid is dropped because the system may hand the number to another process.
bool Child::running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    // An exit with 3 is kept as 3, an end by SIGTERM (15) as 143.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_pid = -1;
    return false;
  }
  return true;
}

// Asks with SIGTERM first and polls 20 times a second for the given time, then kills. A child that
// had already ended just gives its kept status.
int Child::end(int seconds) {
  if (!running()) return m_status;
  kill(m_pid, SIGTERM);
  for (int i = 0; i < seconds * 20 && running(); ++i) sleepMs(50);
  if (running()) {
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // A child that had to be killed reports -1 rather than 137, which sets it apart from one that
    // died of SIGKILL by other means.
    m_status = -1;
  }
  return m_status;
}

std::string Child::output() const { return readAll(m_out); }

bool XServer::start(const std::string& program, const std::string& outFile) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // The write end stays open in the child under its own number for -displayfd.
  const int childFd = fds[1];
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const bool started = m_child.start(
      {program, "-displayfd", std::to_string(childFd), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
      {}, outFile);
  // With this copy of the write end closed, the read below sees end of file if the server quits
  // without giving a number.
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may arrive in pieces; only the newline shows that it is whole, so "1" is not taken
  // for the start of "12".
  while (started && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return false;
  m_display = ":" + number.substr(0, number.find('\n'));
  return true;
}

bool World::start(const std::string& program, const std::string& folder) {
  m_folder = folder;
  fs::create_directories(folder);
  if (!m_child.start({program, "--data", folder, "--auth-port", "0", "--channel-port", "0", "--web-port", "0"}, {},
                     folder + "/stderr.txt"))
    return false;
  // The name is the whole run of lower-case letters and spaces before " server on", so "channel
  // list" becomes one key.
  const std::regex line(R"(([a-z][a-z ]*) server on 127\.0\.0\.1:([0-9]+))");
  for (int i = 0; i < 400; ++i) {
    const std::string text = log();
    // The whole log is read anew in each round, so the ports are too.
    m_ports.clear();
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
      m_ports[(*it)[1].str()] = uint16_t(std::stoi((*it)[2].str()));
    // All four servers must have been announced before the start counts as done. The 400 rounds of
    // 50 ms allow about 20 seconds, and a world that exits ends the wait early.
    if (m_ports.count("auth") && m_ports.count("channel list") && m_ports.count("web") && m_ports.count("room"))
      return true;
    if (!m_child.running()) return false;
    sleepMs(50);
  }
  return false;
}

// 0 stands for a server the log has not named.
uint16_t World::port(const std::string& server) const {
  const auto it = m_ports.find(server);
  return it == m_ports.end() ? 0 : it->second;
}

std::string World::log() const { return readAll(m_folder + "/world.log"); }

std::map<std::string, std::string> World::seededPasswords() const {
  std::map<std::string, std::string> passwords;
  std::istringstream in(readAll(m_folder + "/seeded-accounts.txt"));
  std::string name, password;
  while (in >> name >> password) passwords[name] = password;
  return passwords;
}

namespace {

// Links every entry of `from` into `to`, except those named in `own`.
void linkEntries(const fs::path& from, const fs::path& to, const std::vector<std::string>& own) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    bool skip = false;
    for (const std::string& o : own) skip = skip || o == name;
    // The link stores the path as given, so from must be absolute to resolve out of the new
    // folder. An entry that already exists in to makes this throw.
    if (!skip) fs::create_symlink(e.path(), to / name);
  }
}

// The Port attribute of the first element that begins with `element`.
void setPort(std::string& text, const std::string& element, uint16_t port) {
  // Callers pass the element with its trailing space, as "<Auth ", so that a longer name with the
  // same beginning does not match. Without the element or a Port after it the text stays
  // unchanged.
  const size_t at = text.find(element);
  const size_t attr = at == std::string::npos ? at : text.find("Port=\"", at);
  if (attr == std::string::npos) return;
  const size_t from = attr + 6, to = text.find('"', from);
  text.replace(from, to - from, std::to_string(port));
}

}  // namespace

bool copyUserData(const std::string& builtStage, const std::string& folder) {
  std::error_code error;
  const fs::path from = fs::path(builtStage) / "media/Sonara/userdata";
  fs::create_directories(folder, error);
  for (const fs::directory_entry& e : fs::directory_iterator(from, error)) {
    // Earlier logs are left behind and an empty log folder is made below, so what a test reads
    // there comes from its own run.
    if (e.path().filename() == "log") continue;
    fs::copy(e.path(), fs::path(folder) / e.path().filename(), fs::copy_options::recursive, error);
    if (error) return false;
  }
  fs::create_directories(fs::path(folder) / "log", error);
  return !error;
}

// Links what a client only reads and makes real copies of config and userdata. The file calls
// without an error code throw, and the handler at the end turns that into false.
bool makeStage(const std::string& builtStage, const std::string& folder, const World& world) {
  try {
    const fs::path built(builtStage), stage(folder);
    linkEntries(built / "bin/release", stage / "bin/release", {"lumora"});
    std::error_code linkError;
    // A symbolic link would resolve back to the built stage, whereas a hard link is an entry of
    // this one. Hard links cannot cross file systems, hence the copy as a second way.
    fs::create_hard_link(built / "bin/release/lumora", stage / "bin/release/lumora", linkError);
    if (linkError) fs::copy_file(built / "bin/release/lumora", stage / "bin/release/lumora");
    linkEntries(built / "media", stage / "media", {"Sonara"});
    linkEntries(built / "media/Sonara", stage / "media/Sonara", {"config", "userdata"});
    // The configuration is edited below; through a link the edit would land in the built stage.
    fs::copy(built / "media/Sonara/config", stage / "media/Sonara/config", fs::copy_options::recursive);
    if (!copyUserData(builtStage, folder + "/media/Sonara/userdata")) return false;
    // The servers of the network configuration: the world's ports.
    const std::string netconfig = folder + "/media/Sonara/config/netconfig.xml";
    std::string text = readAll(netconfig);
    setPort(text, "<Auth ", world.port("auth"));
    setPort(text, "<Lobbylist ", world.port("channel list"));
    setPort(text, "<RoomLogoSave ", world.port("web"));
    const std::string web = "127.0.0.1:18080";
    for (size_t at = text.find(web); at != std::string::npos; at = text.find(web, at))
      text.replace(at, web.size(), "127.0.0.1:" + std::to_string(world.port("web")));
    return writeAll(netconfig, text);
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

}  // namespace worldrun
