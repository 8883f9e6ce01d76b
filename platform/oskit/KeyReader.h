#pragma once
// The key presses and releases of one X window, read on a connection of its own.
// The connection asks for detectable auto-repeat: without it the server may hand a second
// client of the window each press as a release and a press with one time stamp, which
// readers that fold such pairs into key repeat (OIS) then drop. A held key gives one
// press; the release comes when it is let go.
#include <cstdint>
#include <vector>

#include "oskit/OskitApi.h"

typedef struct _XDisplay Display;

namespace Os {

class OSKIT_API CKeyReader {
 public:
  struct Key {
    bool press = false;
    uint32_t scanCode = 0;  // the PC scan code (Windows' set 1)
    bool extended = false;  // E0- or E1-prefixed (Pause)
    uint32_t text = 0;      // the character the press types, as a code point; 0 when none
  };

  CKeyReader();
  ~CKeyReader();
  CKeyReader(const CKeyReader&) = delete;
  CKeyReader& operator=(const CKeyReader&) = delete;

  // Opens the display DISPLAY names and reads the keys of `window`. False when there is
  // no display.
  bool open(uintptr_t window);
  void close();
  bool isOpen() const { return m_display != nullptr; }

  // The key events waiting now, in order (never blocks).
  std::vector<Key> read();

 private:
  Display* m_display = nullptr;
  unsigned long m_window = 0;
  std::vector<bool> m_down;
};

}  // namespace Os
