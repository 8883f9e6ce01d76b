#pragma once
// The word filter of chat and name input: two lists of GBK words.
#include <string>
#include <vector>

class CForbiddenWord {
 public:
  // The filter over the configuration folder's two lists, loaded on first use.
  static CForbiddenWord& getInstance();

  // Loads the lists from two files of hexadecimal digit pairs.
  CForbiddenWord(const std::string& firstListPath, const std::string& secondListPath);

  // True when the text contains a word of the first list (false for an empty text).
  bool hasForbiddenWord(const std::string& text) const;
  // The same with the second list.
  bool hasForbiddenWord2(const std::string& text) const;
  // Masks every occurrence of each word of the first list with one "*" per character.
  void filter(std::string& text) const;

  bool loaded() const { return m_loaded; }
  const std::vector<std::string>& words() const { return m_words; }
  const std::vector<std::string>& words2() const { return m_words2; }

  // Splits decoded list content into words: one per line, a trailing "\r" dropped,
  // empty lines skipped.
  static std::vector<std::string> splitWords(const std::string& content);
  // Offset of `word` in `text` at or after `from`, on a GBK character boundary; npos if none.
  static size_t findWord(const std::string& text, const std::string& word, size_t from = 0);

 private:
  static bool _contains(const std::vector<std::string>& words, const std::string& text);

  std::vector<std::string> m_words;
  std::vector<std::string> m_words2;
  bool m_loaded = false;
};
