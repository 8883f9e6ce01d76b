#pragma once
// The song library: the song window's lists, the selection and the song records.
#include <string>

#include "gui/GuiRecords.h"
#include "lumora/stores/SongStorageCfg.h"

class IGuiMgr;
class CGameInfo;
class CChat;
namespace Net {
class INet;
}

// A song of the song database.
struct _tSongRecord {
  int id = 0;
  std::string title;
  std::string singer;
  int mucspeed = 0;
  int lrbc = 0;
  std::string musicFile;
  std::string songDataFile;
  int songDataSize = 0;  // bytes
};

class CSongStorage {
 public:
  CSongStorage(IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CChat* chat);
  virtual ~CSongStorage();
  CSongStorage(const CSongStorage&) = delete;
  CSongStorage& operator=(const CSongStorage&) = delete;

  virtual void registerGui();
  virtual void update(float seconds);
  // Stores the selection and shows the song window; (-1, -1) clears it.
  virtual void selectSong(int selection, int option);
  virtual const _tSongRecord& getSelectedSong();
  virtual Gui::_tUISongInfo getSongInfo(int songId);
  // False when the library has no song of that id.
  virtual bool findSong(int songId, _tSongRecord& song);
  // Reads the configuration from the running frame's media table.
  void loadConfig();

  tSongStorageCfg config;

 protected:
  IGuiMgr* m_gui;
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CChat* m_chat;
  _tSongRecord m_selected;
};
