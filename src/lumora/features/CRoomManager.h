#pragma once
// The room-manager window's logic: its reports go to the current game state, the room
// states fill its pages and send the room's requests through it.
#include <functional>
#include <map>
#include <string>

#include "gui/IGuiRoomWindows.h"
#include "lumora/frame/CMsgCenter.h"
#include "net/NetRecords.h"

class IGuiMgr;
class CGameInfo;
class CPermissionManagerEx;
class CChat;
class CGuiMgr;
class CTransactionHandle;
namespace Net {
class INet;
}

class CRoomManager : public IGuiRoomManager::IListener, public CMsgHandler {
 public:
  CRoomManager(IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CPermissionManagerEx* permissions, CChat* chat,
               CGuiMgr* guiMgr);
  ~CRoomManager() override = default;

  // The window's reports.
  void onSaveRoomSet(const Gui::_tGuiRoomSet& settings) override;
  void onSaveRoomTexts(const std::string& notice, const std::string& welcome) override;
  void onSendRoomNotice(const std::string& notice) override;
  void onAddBlack(int playerId) override;
  void onRemoveBlack(int playerId) override;
  void onRemoveMembership(int playerId, const std::string& name) override;
  void onSetRoleMember(int playerId, const std::string& name) override;
  void onSetRoleAssistant(int playerId, const std::string& name) override;
  void onSetRoleHost(int playerId, const std::string& name) override;
  void onSetRoleDeputy(int playerId, const std::string& name) override;
  void onSelectMember(int playerId, int role) override;
  void onAnswerApplies(const std::map<int, std::string>& applies, int decision) override;
  void onChangeRoomIcon(const std::string& file) override;
  void onSearchMember(const std::string& text) override;
  void onSearchApply(const std::string& text) override;
  void onCollectShare() override;
  void onRequestShareLog() override;
  void onRequestPassword() override;
  void onRefreshApplies() override;
  void onSelectPage(int page) override;
  void onShown() override;
  void onHidden() override;

  // Message 1: the window's rows of the changed player.
  void onMsg(int msgId, CDataPack& pack) override;

  // Listens to window 22 and to the message centre.
  void registerListener();
  // Takes the manager off the message centre; nothing for null.
  static void unregisterMsgHandler(CRoomManager* manager);

  void openWindow();
  void onSetRoomInfo();
  void hideWindow();
  void resetWindow();
  void showRoomTexts();

  void addMember(const Net::_tNetRoomMemberItem& member);
  void deleteMember(int playerId);
  void setMemberPermission(int playerId, int role);
  void addMemberApply(const Net::_tNetMemberApplyInfo& apply);
  void deleteMemberApply(int playerId);
  void addBlack(const Net::_tNetRoomBlackItem& black);
  void deleteBlack(int playerId);
  void onAddBlackResult();

  void setRoomInfo(const Gui::_tGuiRoomSet& settings);
  void setRoomTexts(const std::string& notice, const std::string& welcome);
  void sendRoomNotice(const std::string& text);
  void deleteRoomBlack(int playerId);
  // Accepts or refuses each application in list order; a refusal also mails the applicant.
  void answerMemberApply(const std::map<int, std::string>& applies, bool accept);

  // The makers of the three room transactions, set by the layer that holds them; without
  // one the operation only logs an error.
  struct TransMakers {
    std::function<CTransactionHandle*(Net::INet*, IGuiMgr*, CGameInfo*, int, CPermissionManagerEx*)> roomBlackAdd;
    std::function<CTransactionHandle*(Net::INet*, IGuiMgr*, CGameInfo*, int, int, CPermissionManagerEx*)> memberItem;
    std::function<CTransactionHandle*(Net::INet*, IGuiMgr*, CGameInfo*, int, int, CPermissionManagerEx*)> setPermission;
  };
  void setTransMakers(const TransMakers& makers) { m_makers = makers; }
  void addRoomBlackByButton(int playerId);
  void clickMemberItem(int playerId, int role);
  // Also asks the player's data.
  void setPermissionByButton(int playerId, int role);

  // The refusal mail's body, at most 199 bytes, cut on a whole GBK character.
  static std::string refusalText(const std::string& name, int roomId);

 private:
  IGuiRoomManager* window() const;
  bool granted(int role, int option, int targetRole = 0) const;
  static void start(CTransactionHandle* handle, const char* what);

  IGuiMgr* m_gui;
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CPermissionManagerEx* m_permissions;
  CChat* m_chat;
  CGuiMgr* m_guiMgr;
  TransMakers m_makers;
};
