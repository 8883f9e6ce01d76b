#pragma once
// The song library's configuration: the song database's path and the category names of
// the song window, value to wide name.
#include <map>
#include <string>

class CFrameMedia;

struct tSongStorageCfg {
  typedef std::map<int, std::wstring> Names;

  // Reads the configuration file of the media table; a file that does not load leaves
  // everything empty. 0 loaded, -1 not.
  int load(const CFrameMedia& media);

  const Names& getSongTypes() const { return songTypes; }
  const Names& getSingerTypes() const { return singerTypes; }
  const Names& getLangTypes() const { return langTypes; }
  const Names& getSongMotifs() const { return songMotifs; }
  const Names& getSongRecommends() const { return songRecommends; }
  const Names& getSongLevels() const { return songLevels; }

  std::string databasePath;  // UTF-8; empty until a configuration loaded
  Names songTypes, singerTypes, langTypes, songMotifs, songRecommends, songLevels;
};
