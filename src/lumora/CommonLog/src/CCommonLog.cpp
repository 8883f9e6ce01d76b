/*
 * Turns streamed pieces into log events: operator<< sends a piece to the shared console at once
 * and adds it to the line buffer, and _event passes each finished line to _write, which picks
 * logger and level. CCommonLogShared holds the console and the loggers for both logs, so it has to
 * outlive them. The log4cplus hierarchy belongs to the whole process: creating or destroying a
 * CCommonLogDetail resets it for every user.
 */
#include "lumora/CommonLog/CCommonLog.h"

#include <log4cplus/configurator.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/initializer.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "lumora/frame/CFrameMedia.h"
#include "oskit/Spawn.h"

namespace {
// These go to forcedLog as the source line, so a pattern that prints the line number shows 1 for
// errors and 2 for information, not a place in the code.
const int kErrorLine = 1;
const int kInfoLine = 2;

// The static is set up on the first call and lives until the program ends, so managers can come
// and go without restarting log4cplus.
void ensureLog4cplus() {
  static log4cplus::Initializer initializer;
  (void)initializer;
}
}  // namespace

// ---------------------------------------------------------------------------------------
CCommonLogDetail::CCommonLogDetail(const std::string& configPath, const std::string& logFolder) {
  ensureLog4cplus();
  log4cplus::Hierarchy& hierarchy = log4cplus::Logger::getDefaultHierarchy();
  // Removes the appenders of an earlier configuration, which could otherwise receive the new
  // events as well.
  hierarchy.resetConfiguration();
  std::ifstream in(configPath, std::ios::binary);
  // A file that cannot be opened leaves the hierarchy reset and without appenders; construction
  // goes on.
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string variable = "${DirUserLog}";
    // The search resumes behind the inserted folder: with "/logs" put in at 20 it goes on at 25. A
    // folder name that contains the variable itself therefore cannot cause an endless loop.
    for (size_t at = text.find(variable); at != std::string::npos; at = text.find(variable, at + logFolder.size()))
      text.replace(at, variable.size(), logFolder);
    std::istringstream properties(text);
    log4cplus::PropertyConfigurator configurator(properties, hierarchy, 0);
    configurator.configure();
  }
  m_errorLog = log4cplus::Logger::getInstance("errorlog");
  m_infoLog = log4cplus::Logger::getInstance("infolog");
  if (m_infoLog.isEnabledFor(log4cplus::INFO_LOG_LEVEL))
    m_infoLog.forcedLog(log4cplus::INFO_LOG_LEVEL, "日志创建：CCommonLogDetail constructor", __FILE__, kInfoLine);
}

CCommonLogDetail::~CCommonLogDetail() {
  if (m_infoLog.isEnabledFor(log4cplus::INFO_LOG_LEVEL))
    m_infoLog.forcedLog(log4cplus::INFO_LOG_LEVEL, "日志销毁：CCommonLogDetail destructor", __FILE__, kInfoLine);
  // Closes the appenders so the files are complete once the log is gone.
  log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
}

// ---------------------------------------------------------------------------------------
CCommonLogShared::CCommonLogShared(const CCommonLogOptions& options) {
  if (options.consoleFd >= 0) m_console.setOutputFd(options.consoleFd);
  std::string configPath = options.configPath;
  std::string logFolder = options.logFolder;
  // The media table is built only when at least one of the two paths has to come from it.
  if (configPath.empty() || logFolder.empty()) {
    CFrameMedia media;
    if (configPath.empty()) configPath = media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgLog);
    if (logFolder.empty()) logFolder = media.path(CFrameMedia::DirUserLog);
  }
  m_detail.reset(new CCommonLogDetail(configPath, logFolder));
  const std::string commandLine = options.commandLineGiven ? options.commandLine : CCommonLog::processCommandLine();
  if (CCommonLog::wantsConsole(commandLine)) {
    m_console.enable(true);
    m_console.setTitle(L"Vivra console");
  }
}

CCommonLogShared::~CCommonLogShared() {
  // The detail's destructor writes the closing event and closes the files; the console is switched
  // off after that.
  m_detail.reset();
  m_console.enable(false);
}

// ---------------------------------------------------------------------------------------
CCommonLog::CCommonLog(CCommonLogShared& shared, int kind) : m_kind(kind), m_shared(shared) {}

CCommonLog::~CCommonLog() {
  // This still reaches the loggers through m_shared, so the shared object must be alive here.
  if (!m_line.empty()) _write(m_line);
}

int CCommonLog::consoleAttribute(int colour) {
  static const int attributes[] = {15, 9, 10, 11, 14, 12};
  return colour >= 0 && colour <= 5 ? attributes[colour] : -1;
}

bool CCommonLog::wantsConsole(const std::string& commandLine) {
  std::string lower = commandLine;
  // Going through unsigned char matters because tolower is undefined for negative values, which
  // bytes of non-ASCII arguments can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("-console") != std::string::npos;
}

std::string CCommonLog::processCommandLine() { return Os::commandLine(); }

void CCommonLog::_event(const std::string& text) {
  // Held while gathering and writing, so finished lines keep their order. Threads that stream one
  // line in several pieces can still mix them; a line passed as one piece to an empty buffer stays
  // whole.
  std::lock_guard<std::mutex> lock(m_lineLock);
  m_line += text;
  size_t start = 0;
  // With "one 1" waiting and "\ntwo\n\nthr" arriving, this writes "one 1", "two" and an empty
  // line, and the erase leaves "thr" for the next piece.
  for (size_t end = m_line.find('\n'); end != std::string::npos; end = m_line.find('\n', start)) {
    _write(m_line.substr(start, end - start));
    start = end + 1;
  }
  m_line.erase(0, start);
}

void CCommonLog::_write(const std::string& line) {
  // The mode counts when the line is finished, so changing it between two pieces moves the whole
  // line to the other logger.
  const bool error = m_kind == 1 || m_errorMode != 0;
  CCommonLogDetail& detail = m_shared.detail();
  log4cplus::Logger& logger = error ? detail.errorLog() : detail.infoLog();
  const log4cplus::LogLevel level = error ? log4cplus::ERROR_LOG_LEVEL : log4cplus::INFO_LOG_LEVEL;
  // forcedLog skips the level check, so it is made here.
  if (logger.isEnabledFor(level)) logger.forcedLog(level, line, __FILE__, error ? kErrorLine : kInfoLine);
}

ICommonLog& CCommonLog::operator<<(const std::string& text) {
  if (text.empty()) return *this;
  m_shared.console() << text;
  _event(text);
  return *this;
}

ICommonLog& CCommonLog::operator<<(float value) {
  m_shared.console() << value;
  // The stream writes 1.5f as "1.5", where std::to_string would give "1.500000".
  std::ostringstream out;
  out << value;
  _event(out.str());
  return *this;
}

ICommonLog& CCommonLog::operator<<(int value) {
  m_shared.console() << value;
  _event(std::to_string(value));
  return *this;
}

ICommonLog& CCommonLog::operator<<(_eLogColour colour) {
  // Colours affect the console alone and leave no trace in the line buffer; a code without an
  // attribute is ignored.
  const int attribute = consoleAttribute(colour);
  if (attribute >= 0) m_shared.console() << static_cast<Ci::CConsole::_eColor>(attribute);
  return *this;
}
