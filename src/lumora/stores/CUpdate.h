#pragma once
// The resource updater: update items run on its own thread, finished ones are taken on the
// main thread.
class IGuiMgr;
class CPermissionManagerEx;
class CSongStorage;
class CStorageDb;
class CShop;

class CUpdate {
 public:
  CUpdate(IGuiMgr* gui, CPermissionManagerEx* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop);
  virtual ~CUpdate();
  CUpdate(const CUpdate&) = delete;
  CUpdate& operator=(const CUpdate&) = delete;

  // Queues an update item of the kind (1 to 5).
  virtual void addItem(int kind);
  virtual void processFinished(float seconds);
  // Ends the updater's work before the services it uses go.
  virtual void stop();

 protected:
  IGuiMgr* m_gui;
  CPermissionManagerEx* m_permissions;
  CSongStorage* m_songs;
  CStorageDb* m_store;
  CShop* m_shop;
};
