#pragma once
// Small helpers the writers share: whole-file reading and writing, XML attribute text.
#include <string>

namespace velacontent {

// The bytes as the whole file at `path`; false when it cannot be written.
bool writeFile(const std::string& path, const std::string& bytes);
// The whole file at `path` into `bytes`; false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);
// `utf8` with '&', '"', '<' and '>' escaped for a double-quoted attribute.
std::string xmlAttribute(const std::string& utf8);

}  // namespace velacontent
