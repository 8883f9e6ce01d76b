/*
 * Runs a table of LC_ALL, LC_CTYPE and LANG values through inputMethodLocale and compares the
 * locale it picks.
 */
#include <gtest/gtest.h>

#include <string>

#include "oskit/InputMethodLocale.h"

namespace {

TEST(InputMethodLocale, TheEnvironmentsLocaleOrAUtf8One) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* expected;
  };
  // The first value that is neither null nor empty decides; C and POSIX then become C.UTF-8. So
  // LC_ALL "C" gives C.UTF-8 even with zh_CN.UTF-8 in both others, while an empty LC_ALL lets
  // LC_CTYPE decide.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "C.UTF-8"},
      {"", "", "", "C.UTF-8"},
      {nullptr, nullptr, "C", "C.UTF-8"},
      {nullptr, nullptr, "POSIX", "C.UTF-8"},
      {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", "C.UTF-8"},
      {nullptr, nullptr, "zh_CN.UTF-8", "zh_CN.UTF-8"},
      {nullptr, nullptr, "zh_CN.GBK", "zh_CN.GBK"},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", "zh_TW.UTF-8"},
      {"", "zh_TW.UTF-8", "en_US.UTF-8", "zh_TW.UTF-8"},
      {"en_GB.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8"},
      {nullptr, "POSIX", "zh_CN.UTF-8", "C.UTF-8"},
      {nullptr, "", "de_DE.UTF-8", "de_DE.UTF-8"},
      {nullptr, nullptr, "C.UTF-8", "C.UTF-8"},
  };
  for (const Case& c : cases) {
    // Null is tested first, since building a std::string from it is undefined.
    auto show = [](const char* v) { return v ? "\"" + std::string(v) + "\"" : std::string("unset"); };
    SCOPED_TRACE("LC_ALL " + show(c.lcAll) + ", LC_CTYPE " + show(c.lcCtype) + ", LANG " + show(c.lang));
    EXPECT_EQ(Os::inputMethodLocale(c.lcAll, c.lcCtype, c.lang), c.expected);
  }
}

}  // namespace
