#pragma once
// What the mail list and the composer ask of the mail window that holds them, and the
// number reading both share.
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"

class IGuiMgr;

class CGuiEmailOwner {
 public:
  virtual ~CGuiEmailOwner() = default;
  // The window's listener; null while none is set.
  virtual IGuiEmail::IListener* getListener() = 0;
  // The window manager; null while none is set.
  virtual IGuiMgr* guiMgr() const = 0;
  // Asks for a page of the shown box (nothing while the composer is shown).
  virtual void requestPage(int page) = 0;
  // Reports the marked mails of the shown box.
  virtual void requestDelete(int page, int pageCount, const std::vector<int>& ids) = 0;
};

// The decimal number at the start of the text: white space and a sign may lead, reading
// stops at the first other character, 0 when no digit comes first; beyond the int range
// the nearest bound.
inline int leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
