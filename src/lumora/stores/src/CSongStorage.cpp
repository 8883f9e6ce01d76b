#include "lumora/stores/CSongStorage.h"

#include "lumora/main/CFrameApp.h"

// Until the song database exists the library holds no song.
CSongStorage::CSongStorage(IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CChat* chat)
    : m_gui(gui), m_net(net), m_gameInfo(gameInfo), m_chat(chat) {
  loadConfig();
}

void CSongStorage::loadConfig() {
  if (CFrameApp* app = CFrameApp::getSingletonPtr()) config.load(app->media());
}

CSongStorage::~CSongStorage() = default;

void CSongStorage::registerGui() {}

void CSongStorage::update(float) {}

void CSongStorage::selectSong(int, int) {}

const _tSongRecord& CSongStorage::getSelectedSong() { return m_selected; }

Gui::_tUISongInfo CSongStorage::getSongInfo(int) { return Gui::_tUISongInfo(); }

bool CSongStorage::findSong(int, _tSongRecord&) { return false; }
