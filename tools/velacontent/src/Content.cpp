/*
 * Fills a media folder with the generated content: songs with their lists and database, shop
 * goods, room icons and the 3D scene. The steps run in a fixed order and stop at the first
 * failure, whose message is left in error; files already written stay where they are.
 */
#include "velacontent/Content.h"

#include <filesystem>
#include <fstream>

#include "velacontent/Avatars.h"
#include "velacontent/Effects.h"
#include "velacontent/GoodsWriter.h"
#include "velacontent/OgreSession.h"
#include "velacontent/RoomIcons.h"
#include "velacontent/SongDatabase.h"
#include "velacontent/SongWriter.h"
#include "velacontent/Stages.h"
#include "velacontent/TrainData.h"

namespace velacontent {

namespace {

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (out.flush()) return true;
  error = "cannot write " + path;
  return false;
}

}  // namespace

bool writeSongs(const std::string& mediaFolder, std::string& error) {
  const std::string songs = mediaFolder + "/" + kSongFolder;
  const std::string config = mediaFolder + "/" + kUserConfigFolder;
  // The code is not checked: a folder that could not be made shows when a write into it fails.
  std::error_code ec;
  std::filesystem::create_directories(songs, ec);
  std::filesystem::create_directories(config, ec);
  std::vector<ListedSong> listed;
  for (const Song& song : defaultSongs()) {
    if (!writeSongFiles(song, songs, error)) return false;
    ListedSong l;
    // Only the address is kept, so the songs must outlive the list built from them.
    l.song = &song;
    l.music = fileFacts(songs, songFileName(song, ".wav"));
    l.dat = fileFacts(songs, songFileName(song, ".dat"));
    // A negative size marks a file that could not be read.
    if (l.music.size < 0 || l.dat.size < 0) {
      error = "the files of song " + std::to_string(song.id) + " cannot be read back";
      return false;
    }
    listed.push_back(l);
  }
  const std::string list = songListXml(listed);
  // The song statistics list the song-list update reads: no click counts yet.
  if (!writeTextFile(config + "/song.xml", list, error) ||
      !writeTextFile(config + "/songex.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SongStorage/>\n", error))
    return false;
  // The database gets the same list text as song.xml, so the two agree.
  return writeSongDatabase(config + "/songstorage.db", list, error) &&
         writeTrainingData(songs, mediaFolder + "/" + kProgramFolder, error);
}

bool writeScene(const std::string& mediaFolder, std::string& error) {
  // Lives until the last of the three writers has returned; a temporary would end at once.
  const OgreSession ogre;
  return writeStages(mediaFolder, error) && writeAvatars(mediaFolder, error) && writeEffects(mediaFolder, error);
}

bool writeContent(const std::string& mediaFolder, std::string& error) {
  return writeSongs(mediaFolder, error) && writeGoods(mediaFolder, error) && writeRoomIcons(mediaFolder, error) &&
         writeScene(mediaFolder, error);
}

}  // namespace velacontent
