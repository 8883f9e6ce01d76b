/*
 * Writes CEGUI's log as time-stamped lines. Until setLogFilename() has opened a file, events
 * collect in m_cache with their levels; opening one writes out those that pass the level and ends
 * the caching. After that logEvent() writes and flushes directly.
 */
#include "stagecore/UiLoggerFix.h"

#include <cstdio>
#include <ctime>

#include <CEGUI/Exceptions.h>

namespace CEGUI {

namespace {

const char* const kFrame = "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+";

}  // namespace

CUiLoggerFix::CUiLoggerFix() : m_caching(true) {
  logEvent(kFrame);
  logEvent("+                     Crazy Eddie's GUI System - Event log                    +");
  logEvent("+                          (http://www.cegui.org.uk/)                         +");
  logEvent(String(kFrame) + "\n");
  char address[64];
  std::snprintf(address, sizeof(address), "(%p)", static_cast<void*>(this));
  logEvent(String("CEGUI::Logger singleton created. ") + address);
}

CUiLoggerFix::~CUiLoggerFix() {
  if (m_file.is_open()) {
    char address[64];
    std::snprintf(address, sizeof(address), "(%p)", static_cast<void*>(this));
    logEvent(String("CEGUI::Logger singleton destroyed. ") + address);
    m_file.close();
  }
}

// Clears the singleton pointer without deleting the logger behind it, so that a new one can be
// constructed while the old object still exists.
void CUiLoggerFix::releaseSingleton() { ms_Singleton = nullptr; }

const char* CUiLoggerFix::levelWord(LoggingLevel level) {
  switch (level) {
    case Errors: return "(Error)\t";
    case Warnings: return "(Warn)\t";
    case Standard: return "(Std) \t";
    case Informative: return "(Info) \t";
    case Insane: return "(Insan)\t";
    default: return "(Unkwn)\t";
  }
}

// struct tm counts months from 0 and years from 1900, hence the two additions: tm_mon 0 is printed
// as 01.
std::string CUiLoggerFix::formatLine(const struct tm& when, const String& message, LoggingLevel level) {
  char stamp[64];
  std::snprintf(stamp, sizeof(stamp), "%02d/%02d/%04d %02d:%02d:%02d ", when.tm_mday, when.tm_mon + 1,
                when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
  std::string line(stamp);
  line += levelWord(level);
  line += message.c_str();
  line += "\n";
  return line;
}

void CUiLoggerFix::logEvent(const String& message, LoggingLevel level) {
  // Informative events are dropped before both cache and file, whatever the level is set to.
  if (level == Informative) return;
  std::time_t now = std::time(nullptr);
  struct tm when;
  if (!localtime_r(&now, &when)) return;

  m_work.str(std::string());
  m_work << formatLine(when, message, level);
  if (m_caching) {
    // Cached without a level test, since the level may still change before a file is opened.
    m_cache.emplace_back(m_work.str(), level);
  } else if (level <= d_level) {
    m_file << m_work.str();
    m_file.flush();
  }
}

void CUiLoggerFix::setLogFilename(const String& filename, bool append) {
  if (m_file.is_open()) m_file.close();
  // Linux file names are UTF-8: the name is used as it is.
  m_file.clear();
  m_file.open(filename.c_str(), append ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
  if (!m_file.is_open()) {
    // A failed first open leaves m_caching on and the cache whole, so a later call can still write
    // it out.
    m_file.clear();
    throw FileIOException("Logger::setLogFilename - Failed to open file.");
  }
  if (m_caching) {
    m_caching = false;
    for (const auto& entry : m_cache) {
      // The level in force now decides; entries it refuses are gone once the cache is cleared.
      if (entry.second <= d_level) m_file << entry.first;
    }
    m_file.flush();
    m_cache.clear();
  }
}

}  // namespace CEGUI
