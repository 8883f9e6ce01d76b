#pragma once
// The GUI event log: CEGUI's logger for the whole process, in CEGUI's line format,
// without informative events.
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <CEGUI/Logger.h>

#include "stagecore/StagecoreApi.h"

namespace CEGUI {

class STAGECORE_API CUiLoggerFix : public Logger {
 public:
  // Becomes CEGUI's logger singleton; while another logger holds it, call
  // releaseSingleton() first (CEGUI asserts a single instance).
  CUiLoggerFix();
  virtual ~CUiLoggerFix();

  void logEvent(const String& message, LoggingLevel level = Standard) override;
  // Opens the file (UTF-8 name); the lines cached until now are written first.
  // Throws CEGUI::FileIOException when the file cannot be opened.
  void setLogFilename(const String& filename, bool append = false) override;

  // "dd/mm/yyyy hh:mm:ss <level word><message>\n"
  static std::string formatLine(const struct tm& when, const String& message, LoggingLevel level);
  static const char* levelWord(LoggingLevel level);

  // Lets a new logger take over the singleton; the logger that held it stays alive
  // (undeleted) to the end of the process.
  static void releaseSingleton();

 private:
  std::vector<std::pair<std::string, LoggingLevel>> m_cache;
  std::ofstream m_file;
  std::ostringstream m_work;
  bool m_caching;
};

}  // namespace CEGUI
