#pragma once
// Reading the files a dump names: only regular files, opened without blocking, so that a
// FIFO or a device in the memory map cannot stall the report.
#include <cstddef>
#include <string>

namespace faultpost {

// The whole file into `bytes`. False, with `error`, when it cannot be opened, is not a
// regular file, is larger than `maxSize` or cannot be read.
bool readRegularFile(const std::string& path, size_t maxSize, std::string* bytes, std::string* error);

}  // namespace faultpost
