#pragma once
// Small helpers of the frame: addresses, folders, paths, numbers, hex-pair files.
#include <cstdint>
#include <string>
#include <vector>

namespace Frame {

// Dotted decimal text of an IPv4 address in host order.
std::string ipToString(uint32_t address);
// IPv4 addresses (host order) of a host name, in the order returned; the own host name
// when `host` is null. Empty when the name cannot be resolved.
std::vector<uint32_t> resolveHostAddresses(const char* host);
// The program's folder with a trailing "/".
std::string getAppDirectory();
// The directory, "/" unless it already ends with one, then the name without one leading "/".
std::string joinPath(const std::string& directory, const std::string& name);
// An optional "-", then "0x"/"0X" hexadecimal, a leading "0" octal, else decimal.
int parseNumber(const std::string& text);

// Reads a file of hexadecimal digit pairs; the content ends at the first zero byte.
// False when the file cannot be opened.
bool readHexFile(const std::string& path, std::string& content);
// The hexadecimal digit pairs of `content` (upper case), as stored in such files.
std::string toHexPairs(const std::string& content);

// The program folder used by the frame: Os::programFolder() unless overridden (tests).
std::string programFolder();
void setProgramFolderOverride(const std::string& folder);

}  // namespace Frame
