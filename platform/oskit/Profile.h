#pragma once
// Private-profile INI files in place of GetPrivateProfileString / GetPrivateProfileInt /
// WritePrivateProfileString. Section and key names compare without regard to ASCII case
// (GBK double-byte characters compare byte for byte); lines starting with ';' are
// comments; blanks around names, '=' and values are dropped; a value in matching quotes
// loses them. The file is read on every call, so changes by others are seen.
#include <cstdint>
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

class OSKIT_API CProfile {
 public:
  explicit CProfile(std::string path);

  // Copies the value (or `def`, with trailing blanks dropped; null means "") into `buf`
  // and returns the number of characters copied. A longer text is cut to size - 1 and
  // terminated. A null `section` lists every section name, a null `key` every key of the
  // section: each name NUL-terminated, the list ending in a second NUL; a list that does
  // not fit is cut, ends in two NULs and gives size - 2.
  uint32_t getString(const char* section, const char* key, const char* def, char* buf, uint32_t size) const;
  std::string getString(const char* section, const char* key, const char* def) const;
  // The leading decimal digits of the value (with an optional sign); 0 when the value does
  // not start with a digit; `def` when the key is missing or its value is empty.
  int getInt(const char* section, const char* key, int def) const;
  // Sets the key, creating the file, the section and the key as needed and keeping every
  // other line. A null `value` deletes the key, a null `key` the whole section. False when
  // the file cannot be written or a name or value holds a line break (or a key holds '=',
  // a section ']'), which would corrupt the file.
  bool writeString(const char* section, const char* key, const char* value);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace Os
