#pragma once
// The user data folder of a run: one that does not exist yet starts as a copy of the
// runnable tree's user data (the default content) without its logs.
#include <string>

namespace UserDataStart {

enum class Result { Present, Started, Failed };

// Copies every entry of `defaults` except "log" into `folder` when `folder` does not
// exist and is not `defaults` itself; `error` says what failed, and a folder that could
// not be filled is removed again.
Result startFrom(const std::string& defaults, const std::string& folder, std::string* error);

}  // namespace UserDataStart
