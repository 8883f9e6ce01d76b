#pragma once
// A client's program tree in a temporary folder for the state tests: "bin/release" as the
// program folder, the media table of the given folders and files, and those folders made.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "lumora/frame/FrameHelpers.h"
#include "support/TempDir.h"

namespace statetest {

// dirs and files are the table's <Dir> and <File> entries; folders lie under "media/Sonara".
inline void writeProgramTree(const testsupport::TempDir& dir, const std::string& dirs, const std::string& files,
                             std::initializer_list<const char*> folders) {
  dir.write("bin/release/.keep", "");
  dir.write("media/Sonara/Media.dog", Frame::toHexPairs("<?xml version=\"1.0\"?><Media><Dir>" + dirs + "</Dir><File>" +
                                                        files + "</File></Media>"));
  for (const char* folder : folders)
    std::filesystem::create_directories(dir.file(std::string("media/Sonara/") + folder));
  Frame::setProgramFolderOverride(dir.file("bin/release") + "/");
}

}  // namespace statetest
