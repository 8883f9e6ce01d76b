#pragma once
// The log service: every value written goes to the log4cplus logger of its kind ("infolog" or
// "errorlog") and, when the program runs with "-console", to the coloured console.
#include <log4cplus/logger.h>

#include <memory>
#include <mutex>
#include <string>

#include "base/ICommonMgr.h"
#include "basekit/Singleton.h"
#include "stagecore/Console.h"

// The two loggers, configured from the log configuration file.
class CCommonLogDetail : public Co::Singleton<CCommonLogDetail> {
 public:
  // "${DirUserLog}" in the configuration stands for `logFolder`.
  CCommonLogDetail(const std::string& configPath, const std::string& logFolder);
  ~CCommonLogDetail();

  log4cplus::Logger& errorLog() { return m_errorLog; }
  log4cplus::Logger& infoLog() { return m_infoLog; }

 private:
  log4cplus::Logger m_errorLog;
  log4cplus::Logger m_infoLog;
};

// What a log service is built from; empty values take the program's own.
struct CCommonLogOptions {
  std::string configPath;   // default: the media table's config folder + log file name
  std::string logFolder;    // default: the media table's user log folder
  std::string commandLine;  // default: the process command line
  bool commandLineGiven = false;
  int consoleFd = -1;  // default: standard output
};

// The detail and the console shared by the logs of both kinds.
class CCommonLogShared {
 public:
  explicit CCommonLogShared(const CCommonLogOptions& options);
  ~CCommonLogShared();
  CCommonLogDetail& detail() { return *m_detail; }
  Ci::CConsole& console() { return m_console; }

 private:
  Ci::CConsole m_console;
  std::unique_ptr<CCommonLogDetail> m_detail;
};

class CCommonLog : public ICommonLog {
 public:
  // kind 1 writes to "errorlog"; kind 0 to "infolog" unless the error mode is set.
  CCommonLog(CCommonLogShared& shared, int kind);
  // Writes what is left of an unfinished line.
  ~CCommonLog() override;

  void setErrorMode(int error) override { m_errorMode = error; }
  ICommonLog& operator<<(const std::string& text) override;
  ICommonLog& operator<<(float value) override;
  ICommonLog& operator<<(int value) override;
  ICommonLog& operator<<(_eLogColour colour) override;

  // The console attribute of a colour code, or -1 for codes outside 0..5.
  static int consoleAttribute(int colour);
  // True when the command line asks for the console ("-console", any letter case).
  static bool wantsConsole(const std::string& commandLine);
  // The process command line, arguments joined by blanks.
  static std::string processCommandLine();

 private:
  // Pieces gather into lines: each finished line, without its "\n", is one event.
  void _event(const std::string& text);
  void _write(const std::string& line);

  std::mutex m_lineLock;
  std::string m_line;
  int m_errorMode = 0;
  int m_kind;
  CCommonLogShared& m_shared;
};
