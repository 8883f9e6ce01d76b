#pragma once
// A named channel of the common logs: every line is "<name, six columns>：<text>\n".
#include <string>

#include "base/ICommonMgr.h"

namespace Frame {

class CChannelLog {
 public:
  explicit CChannelLog(const std::string& name);

  // Kind 0 is the game log, 1 the error log; nothing is written before the common
  // manager exists.
  void write(int kind, ICommonLog::_eLogColour colour, const std::string& text) const;
  void info(const std::string& text, ICommonLog::_eLogColour colour = ICommonLog::LC_LIGHTGREEN) const {
    write(0, colour, text);
  }
  void error(const std::string& text) const { write(1, ICommonLog::LC_LIGHTRED, text); }

 private:
  std::string m_prefix;
};

// The main program's channel, "game".
const CChannelLog& gameLog();

// A line of the game states on the game channel, in yellow.
inline void stateLine(const std::string& text) { gameLog().info(text, ICommonLog::LC_YELLOW); }

}  // namespace Frame
