#include "lumora/stores/CUpdate.h"

// Until the updater exists nothing is ever out of date.
CUpdate::CUpdate(IGuiMgr* gui, CPermissionManagerEx* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop)
    : m_gui(gui), m_permissions(permissions), m_songs(songs), m_store(store), m_shop(shop) {}

CUpdate::~CUpdate() = default;

void CUpdate::addItem(int) {}

void CUpdate::processFinished(float) {}

void CUpdate::stop() {}
