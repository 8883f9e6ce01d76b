/*
 * Loads the song storage settings: the database path and six tables that map numbers to names. A
 * configuration file that cannot be loaded gives -1 and changes nothing; a missing root or table
 * is no error and fills in nothing.
 */
#include "lumora/stores/SongStorageCfg.h"

#include <tinyxml.h>

#include "basekit/XmlText.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/StorageCommon.h"

int tSongStorageCfg::load(const CFrameMedia& media) {
  TiXmlDocument doc;
  if (!Co::loadXmlFile(media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgSongStorage), doc)) return -1;
  databasePath = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb);
  const TiXmlElement* root = doc.FirstChildElement("SongStorageCFG");
  if (!root) return 0;
  const struct {
    const char* element;
    Names* names;
  } tables[] = {{"SongType", &songTypes},   {"SingerType", &singerTypes},       {"LangType", &langTypes},
                {"SongMotif", &songMotifs}, {"SongRecommend", &songRecommends}, {"SongLevel", &songLevels}};
  // An entry without a name takes the last name read, in any table.
  std::wstring name;
  for (const auto& t : tables) {
    const TiXmlElement* table = root->FirstChildElement(t.element);
    if (!table) continue;
    for (const TiXmlElement* e = table->FirstChildElement("Type"); e; e = e->NextSiblingElement()) {
      if (const char* n = e->Attribute("name")) name = storedToWide(n);
      const char* value = e->Attribute("value");
      if (!value) continue;
      const int v = leadingInt(value);
      // The entry is skipped, but its name has been read and still serves a following entry
      // without one.
      if (v == -2) continue;
      // emplace keeps the first name of a value: a second entry with value 3 in the same table is
      // ignored.
      t.names->emplace(v, name);
    }
  }
  return 0;
}
