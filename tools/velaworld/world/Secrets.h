#pragma once
// Passwords are kept as salted Argon2 hashes; tokens, session keys and generated
// passwords come from the system's random source.
#include <string>

namespace velaworld {

bool initSecrets();
// light: the least work Argon2 allows (tests and tools only).
std::string hashPassword(const std::string& password, bool light = false);
bool checkPassword(const std::string& hash, const std::string& password);
// The digest a token is kept by (BLAKE2b, hex): the database never holds a token itself.
std::string tokenDigest(const std::string& token);
// The MD5 hexadecimal digest the clients send of a password where they send no password.
std::string passwordDigest(const std::string& password);
// n characters of [0-9A-Za-z].
std::string randomText(size_t n);

}  // namespace velaworld
