/*
 * Turns a song's file name into a path inside the user song folder and deletes such files.
 * Deletion uses the same lookup, so a refused name gives an empty path and nothing is unlinked.
 */
#include "lumora/stores/SongFiles.h"

#include <unistd.h>
#include <cerrno>

#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/StorageCommon.h"
#include "oskit/Path.h"
#include "oskit/Text.h"

namespace {

// Refuses names with a separator or NUL and names of dots alone, such as ".."; "a..b" passes. The
// length 3 keeps the NUL in the set.
bool plainName(const std::string& name) {
  return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         name.find_first_not_of('.') != std::string::npos;
}

}  // namespace

std::string songFilePath(const CFrameMedia& media, const std::string& name) {
  if (!plainName(name)) {
    logStoreError("song file name refused: ", name);
    return std::string();
  }
  const std::optional<std::string> path = Os::resolveInside(media.path(CFrameMedia::DirUserSong), Os::gbkToUtf8(name));
  if (!path) {
    logStoreError("song file name refused: ", name);
    return std::string();
  }
  return *path;
}

std::string songFilePath(const std::string& name) {
  const CFrameMedia* media = StoreHost::media();
  return media ? songFilePath(*media, name) : std::string();
}

// A file that is already gone counts as deleted.
bool deleteSongFile(const CFrameMedia& media, const std::string& name) {
  const std::string path = songFilePath(media, name);
  if (path.empty()) return false;
  // unlink, never a folder.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
