/*
 * Wraps libsodium for the world's secrets, with MD5 only for the digest form of a password.
 * hashPassword makes a text that checkPassword can verify by itself, while a token gets a keyless
 * digest that can be recomputed to look it up.
 */
#include "velaworld/world/Secrets.h"

#include "basekit/CMD5.h"

#include <sodium.h>

namespace velaworld {

bool initSecrets() { return sodium_init() >= 0; }

std::string hashPassword(const std::string& password, bool light) {
  char out[crypto_pwhash_STRBYTES];
  // The text carries its own salt and cost settings, so hashes of either cost verify alike. On
  // failure, such as too little memory, the result is empty, which checkPassword refuses.
  if (crypto_pwhash_str(out, password.data(), password.size(),
                        light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return out;
}

bool checkPassword(const std::string& hash, const std::string& password) {
  if (hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string tokenDigest(const std::string& token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string randomText(size_t n) {
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out(n, '0');
  // sizeof counts the closing NUL: 63 - 1 = 62, so the index runs from 0 to 61.
  for (char& c : out) c = kChars[randombytes_uniform(sizeof kChars - 1)];
  return out;
}

std::string passwordDigest(const std::string& password) {
  Co::CMD5 md5;
  md5.feed(password);
  return md5.hex();
}

}  // namespace velaworld
