#pragma once
// Host look-ups and the version texts of the version file.
#include <cstdint>
#include <string>
#include <vector>

// IPv4 addresses of the host in host byte order; this machine's name when none is given.
// Empty when the name does not resolve.
std::vector<uint32_t> getHostAddresses(const char* name = nullptr);
// "a.b.c.d", highest byte first.
std::string addressToText(uint32_t address);
// Fills the values from the parts found (empty parts skipped, at most four used); true
// when there were exactly four.
bool textToVersion(const std::string& text, char separator, uint16_t values[4]);
bool versionToText(std::string& text, char separator, const uint16_t values[4]);
