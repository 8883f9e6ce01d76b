#pragma once
// Result codes and their reply texts, read from the "MSG" section of
// "err_msg.ini" and filled with @-placeholders when a report asks for them.
#include <cstdint>
#include <map>
#include <string>

#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Uncopyable.h"

namespace ac {

// Name of a result code, or null (codes without a name, codes out of range).
const char* resultCodeName(int32_t code);
// Room role number as a text, for @power.
const char* roleName(int32_t role);

class CMngStr : private CUncopyable {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CMngStr& instance();
  virtual ~CMngStr() = default;

  // Reads every named code's text from "<directory>/err_msg.ini"; a missing key gives the name.
  bool loadTexts(const char* directory);
  // The reply text of a code; the thing name is used for 9999 and 10000 only.
  // Valid until the next call.
  const std::string& getText(const char* thingName, int32_t code);
  bool hasText(int32_t code) const { return m_texts.count(code) != 0; }

  // Set by the callers just before getText, which consumes them.
  int32_t oIdx = 0;
  int32_t bIdx = 0;
  char clubName[50] = {};
  int32_t power = 0;

 private:
  CMngStr() = default;
  std::string fillPlaceholders(const std::string& text) const;

  std::map<int32_t, std::string> m_texts;
  std::string m_lastText;
  int32_t m_codeValue = 0;

 private:
  CNetContextRef m_context;
};

}  // namespace ac
