#pragma once
// The remembered account of the login window: a small XML file of the user configuration
// folder (root "UserInfo") with the account, the password in its protected form, the
// remember kind and the server line. The password is sealed with the user's secret key;
// an older scrambled form is still read, never written.
#include <string>

namespace RememberedAccount {

// What the login window shows. Kinds 2 and 3 remember the password.
struct Entry {
  std::string account;
  std::string password;
  int kind = 0;
  int line = 0;
};

// The folder of the user's secret key in the configuration home.
const char kKeyFolder[] = "lumora";

// The text without ASCII white space (space, \t, \n, \v, \f, \r) at either end; bytes of
// GBK characters are never taken for white space.
std::string trim(const std::string& text);

// Writes the file over the old one: the account trimmed, the password sealed for kinds 2
// and 3 and left empty for the others. False (with a log line) when it cannot be saved.
bool save(const std::string& path, const Entry& entry);

// Whether the file can be opened for reading.
bool exists(const std::string& path);

// Reads the file into `entry`. A file that does not load, or lacks one of its elements,
// gives an empty account and password and kind 0; so does a password that opens to an
// empty text. The line is taken only from a whole file; otherwise it stays as it was.
// `oldKey` is the key of the older form (none: such values read as empty).
void load(const std::string& path, const std::string& oldKey, Entry& entry);

// The password of a "Pwd" value: sealed under the user's key, else of the older form.
std::string openPassword(const std::string& stored, const std::string& oldKey);

// The older form: hexadecimal pairs, each byte XORed with the key's characters in turn,
// ending at the first zero byte. Empty for an odd length, a value of more than 255
// characters or a key that is not 37 characters long.
std::string readOlderForm(const std::string& stored, const std::string& key);

}  // namespace RememberedAccount
