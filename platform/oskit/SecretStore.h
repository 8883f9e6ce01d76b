#pragma once
// Small secrets kept for the signed-in user, in place of the per-user data protection:
// bytes sealed with libsodium's secretbox under a 32-byte key of the user's own, a file
// of mode 0600 made on first use in the program's folder of the user's configuration
// home ($XDG_CONFIG_HOME, else ~/.config). The sealed form is lowercase hexadecimal of
// the nonce followed by the sealed bytes; the key never leaves its file.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

// "<configuration home>/<program>/secret.key" for the environment as it is now; empty
// when no home folder can be found or `program` is not a plain folder name.
OSKIT_API std::string secretKeyPath(const std::string& program);

// Seals `plain` under the user's key, making the key (and its folders, mode 0700) when
// there is none yet. False, with the reason in `error`, when no key can be had.
OSKIT_API bool sealSecret(const std::string& program, const std::string& plain, std::string& sealed,
                          std::string* error = nullptr);

// Opens a value that sealSecret made under the user's key. False (and `plain` empty)
// for anything else: not hexadecimal, too short, sealed under another key, changed, or
// no key yet (none is made).
OSKIT_API bool openSecret(const std::string& program, const std::string& sealed, std::string& plain);

}  // namespace Os
