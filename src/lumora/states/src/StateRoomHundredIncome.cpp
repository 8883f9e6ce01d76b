// The multi-user room's manager pages fed from the server: the settings request of the
// member page, the room password, the income share and the icon upload's result.
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/states/CStateGameNew.h"
#include "net/INet.h"

namespace {

// Null when the state has no shared box, no GUI or no manager window, so callers test the result
// before using it.
IGuiRoomManager* managerWindow(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getRoomManager() : nullptr; }

}  // namespace

// Only the room's office holders and members, and a GM, see the settings.
void CStateRoomHundredNew::eventGuiRoomManagerOnShowMemberMgr() {
  Box* s = box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  // Without game info the role falls back to 1005, which the test below refuses. An accepted role
  // therefore proves that info, and with it s, is not null, and s->mNet can be read there without
  // another test.
  const int role = info ? info->getRoleInRoom(info->getRoomInfo()->roomId, *info->getSelfInfo()) : 1005;
  if ((role >= 1000 && role <= 1004) || role == 1006) {
    if (s->mNet) s->mNet->getRoomPanelInfo();
    return;
  }
  // Role 1005 and any code outside the accepted ones send no request; the password field is
  // emptied instead.
  if (IGuiRoomManager* win = managerWindow(s)) win->setRoomPassword(std::string());
}

void CStateRoomHundredNew::eventNetOnFeedbackGetRoomPassword(const std::string& password) {
  if (IGuiRoomManager* win = managerWindow(box())) win->setRoomPassword(password);
}

void CStateRoomHundredNew::eventNetOnReceiveRoomShareLog(int result, const std::string& reason,
                                                         const std::vector<Net::_tNetRoomIncomeItem>& lines,
                                                         int selection) {
  Box* s = box();
  if (result != 0) {
    if (s && s->mChat) s->mChat->showSystemPrompt(2, "领取房间分成日志失败，原因是：[ %s ]。", reason.c_str());
    return;
  }
  IGuiRoomManager* win = managerWindow(s);
  if (!win) return;
  // Rows are numbered from 0 within each reply, so three lines get 0, 1 and 2. They are appended
  // to the window's log; the log is cleared in eventNetOnFeedbackGetRoomShare.
  int index = 0;
  for (const Net::_tNetRoomIncomeItem& line : lines) {
    Gui::_tGuiRoomShareLog row;
    row.index = index++;
    row.value = line.value;
    row.text = line.text;
    win->addShareLog(row);
  }
  win->setShareIncome(selection);
}

void CStateRoomHundredNew::eventNetOnFeedbackGetRoomShare(int result, const std::string& reason) {
  Box* s = box();
  CChat* chat = s ? s->mChat : nullptr;
  IGuiRoomManager* win = managerWindow(s);
  if (result != 0) {
    if (chat) chat->showSystemPrompt(2, "领取房间分成失败，原因是：[ %s ]。", reason.c_str());
    // After a refusal the button is enabled again so that the share can be claimed once more. The
    // success path leaves the button as it is.
    if (win) win->setShareButtonEnabled(true);
    return;
  }
  if (chat) chat->showSystemPrompt(2, "%s", "领取房间分成成功。");
  if (win) {
    win->setShareIncome(0);
    win->clearShareLogs();
  }
  // The window is zeroed first and the server is then asked for the income.
  if (s && s->mNet) s->mNet->showRoomIncome();
}

// The result code is ignored: success and failure both show the text, once as a prompt and once in
// the message box.
void CStateRoomHundredNew::eventUploadFinished(int, const std::string& text) {
  Box* s = box();
  showPrompt(text);
  if (IGuiMsgBox* box = s && s->mGui ? s->mGui->getMsgBox() : nullptr) box->showWithTitle(0, "系统提示", text, 0);
}
