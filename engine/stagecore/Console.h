#pragma once
// Debug console: coloured GBK text echoed to the terminal as UTF-8.
#include <mutex>
#include <string>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CConsole {
 public:
  // Character attribute word: blue 1, green 2, red 4, intensity 8 (and their sums);
  // the same bits shifted by 4 give the background.
  enum _eColor {
    eBlack = 0,
    eBlue = 1,
    eGreen = 2,
    eCyan = 3,
    eRed = 4,
    eMagenta = 5,
    eYellowDark = 6,
    eGray = 7,
    eIntensity = 8,
    eLightBlue = 9,
    eLightGreen = 10,
    eLightCyan = 11,
    eLightRed = 12,
    eLightMagenta = 13,
    eYellow = 14,
    eWhite = 15
  };

  CConsole();
  explicit CConsole(bool openNow);
  ~CConsole();

  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  // The descriptor written to when the console opens (standard output by default).
  void setOutputFd(int fd);

  void enable(bool on);
  bool enable() const;

  void setTitle(const std::wstring& title);
  void redirectStdout();

  void write(const std::string& text, int attributes);

  CConsole& operator<<(_eColor colour);
  CConsole& operator<<(int value);
  CConsole& operator<<(float value);
  CConsole& operator<<(const char* text);
  CConsole& operator<<(const std::string& text);

  // The escape sequence that selects an attribute word on a terminal.
  static std::string attributeEscape(int attributes);

 private:
  void _create();
  void _destroy();
  void _updateTitle();
  void _setAttributes(int attributes);
  void _writeGbk(const char* text, size_t length);
  void _writeRaw(const std::string& bytes);

  int m_out = -1;  // open console's descriptor, -1 while closed
  int m_fd;        // descriptor to use when opening
  std::wstring m_title;
  mutable std::mutex m_lock;
};

}  // namespace Ci
