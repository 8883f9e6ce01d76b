/*
 * Checks the clipboard inside one process: text comes back byte for byte, and a reader running
 * beside a writer gets no mixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "oskit/Clipboard.h"

namespace {

TEST(Clipboard, KeepsTheLastCopiedGbkTextIntact) {
  Os::clearClipboard();
  EXPECT_EQ(Os::clipboardText(), "");
  // The length is needed to keep what follows the zero byte.
  const std::string withNul("a\0b", 3);
  for (const std::string& text : {std::string("房间不存在！"), std::string("plain"), withNul}) {
    Os::setClipboardText(text);
    EXPECT_EQ(Os::clipboardText(), text);
  }
  Os::clearClipboard();
  EXPECT_EQ(Os::clipboardText(), "");
}

TEST(Clipboard, ReadersSeeWholeTextsOnly) {
  // Different letters and lengths, so a torn copy matches neither.
  const std::string a(1000, 'a'), b(2000, 'b');
  std::thread writer([&] {
    for (int i = 0; i < 500; ++i) Os::setClipboardText(i % 2 ? a : b);
  });
  for (int i = 0; i < 500; ++i) {
    const std::string got = Os::clipboardText();
    EXPECT_TRUE(got.empty() || got == a || got == b);
  }
  writer.join();
}

}  // namespace
