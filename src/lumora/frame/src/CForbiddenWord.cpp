/*
 * Looks for listed words in GBK text and can mask them with stars. The constructor reads two word
 * files into two lists, and both are searched through findWord, which steps by whole characters so
 * that a match cannot start on the second byte of one. filter masks the words of the first list in
 * place.
 */
#include "lumora/frame/CForbiddenWord.h"

#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameHelpers.h"
#include "oskit/Text.h"

namespace {
// Length of the GBK character that starts at `i`.
size_t charLength(const std::string& text, size_t i) {
  // The result is 1 or 2, so a scan always moves forward. At the last byte of the text, text[i +
  // 1] is the terminating null, which fails the range below and gives 1.
  if (Os::gbkCharLength(text, i) == 2) {
    const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

// Counts UTF-16 units, not bytes: a word of two Chinese characters is four bytes long and gets two
// stars. A word that converts to nothing falls back to its byte count.
size_t maskLength(const std::string& word) {
  const std::u16string units = Os::wideToUtf16(Os::gbkToWide(word));
  return units.empty() ? word.size() : units.size();
}
}  // namespace

CForbiddenWord& CForbiddenWord::getInstance() {
  static CForbiddenWord instance = [] {
    CFrameMedia media;
    return CForbiddenWord(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgForbiddenWord),
                          media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgForbiddenWord2));
  }();
  return instance;
}

CForbiddenWord::CForbiddenWord(const std::string& firstListPath, const std::string& secondListPath) {
  std::string content;
  m_loaded = Frame::readHexFile(firstListPath, content);
  m_words = splitWords(content);
  Frame::readHexFile(secondListPath, content);
  m_words2 = splitWords(content);
}

std::vector<std::string> CForbiddenWord::splitWords(const std::string& content) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string word = content.substr(start, end - start);
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (!word.empty()) words.push_back(word);
    start = end + 1;
  }
  return words;
}

size_t CForbiddenWord::findWord(const std::string& text, const std::string& word, size_t from) {
  if (word.empty()) return std::string::npos;
  for (size_t i = from; i < text.size(); i += charLength(text, i)) {
    if (text.compare(i, word.size(), word) == 0) return i;
  }
  return std::string::npos;
}

bool CForbiddenWord::_contains(const std::vector<std::string>& words, const std::string& text) {
  if (text.empty()) return false;
  for (const std::string& word : words)
    if (findWord(text, word) != std::string::npos) return true;
  return false;
}

bool CForbiddenWord::hasForbiddenWord(const std::string& text) const { return _contains(m_words, text); }

bool CForbiddenWord::hasForbiddenWord2(const std::string& text) const { return _contains(m_words2, text); }

void CForbiddenWord::filter(std::string& text) const {
  if (text.empty() || !m_loaded) return;
  for (const std::string& word : m_words) {
    const size_t stars = maskLength(word);
    size_t at = findWord(text, word);
    while (at != std::string::npos) {
      text.replace(at, word.size(), stars, '*');
      // The search resumes behind the stars: in "xbadbad" the word "bad" is masked at 1 and the
      // next search starts at 4. Without this step a listed word "*" would match its own mask
      // forever.
      at = findWord(text, word, at + stars);
    }
  }
}
