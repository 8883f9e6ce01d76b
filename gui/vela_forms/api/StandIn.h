#pragma once
// What the window manager asked of a window whose class is still a stand-in: the calls
// in order, and the timed updates with their last length.
#include <algorithm>
#include <string>
#include <vector>

namespace Gui {

class CStandInLog {
 public:
  const std::vector<std::string>& calls() const { return m_calls; }
  int count(const std::string& call) const {
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
  }
  int timerCount() const { return m_timerCount; }
  float lastTimer() const { return m_lastTimer; }

 protected:
  void note(const std::string& call) { m_calls.push_back(call); }
  void noteTimer(float elapsed) {
    ++m_timerCount;
    m_lastTimer = elapsed;
  }

 private:
  std::vector<std::string> m_calls;
  int m_timerCount = 0;
  float m_lastTimer = 0;
};

}  // namespace Gui
