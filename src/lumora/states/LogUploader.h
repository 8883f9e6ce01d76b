#pragma once
// Starting the log uploader "reportpost" of the program folder: it packs the user-log
// folder and sends it to the log server named on its one ';'-separated argument.
#include <string>

namespace LogUploader {

// The longest command line handed over; a longer one is cut.
const size_t kMaxCommandLine = 1023;

// True for a host name or an IP address: not empty, only ASCII letters, digits, '.', '-'
// and ':'. Anything else (a ';' above all) would shift the fields the uploader reads.
bool isServerAddress(const std::string& address);

// "<address>;<port>;<user id>;<program folder>;<log folder>", at most kMaxCommandLine
// characters.
std::string commandLine(const std::string& address, unsigned short port, int userId, const std::string& programFolder,
                        const std::string& logFolder);

// Starts "reportpost" of the program folder (UTF-8 path) with the command line as its
// only argument and does not wait for it; false with a log line when it cannot start.
bool start(const std::string& programFolder, const std::string& commandLine);

}  // namespace LogUploader
