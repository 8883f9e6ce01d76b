#pragma once
// The local files of songs: every song file name (accompaniment or song data, GBK) goes
// through here on its way to the file system.
#include <string>

class CFrameMedia;

// The song folder joined with "/" and the name, as a UTF-8 path; empty, with a log line,
// when the name is not a plain file name (empty, a folder part, "." or "..").
std::string songFilePath(const CFrameMedia& media, const std::string& name);
// The same with the running frame's media table; empty without one.
std::string songFilePath(const std::string& name);
// Deletes the song file of that name; a missing file is no error. False when the name is
// refused or the file exists and cannot be deleted.
bool deleteSongFile(const CFrameMedia& media, const std::string& name);
