// Texts from outside shown as text: every window that shows a name, a title or a message
// that came from the network or a file, over the staged layouts and CEGUI's null renderer.
// Each hostile text is read back from the window as it was given, the window's markup
// parsing off, and a frame renders without an exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Root.h"

namespace formstest {
namespace {

// The hostile texts, GBK as the network hands them.
const std::vector<std::pair<const char*, std::string>>& hostileTexts() {
  static const std::vector<std::pair<const char*, std::string>> all = {
      {"unknown font", "[font='NoSuch']x"},
      {"window", "[window='w']"},
      {"bad colour", "[colour='zz']"},
      {"unknown image", "[image='x']"},
      {"open bracket", "a[b"},
      {"64 KB", "[font='N" + std::string(64 * 1024, 'x')},
      {"control bytes", std::string("a\x01\x07\x1b\x7f\tb", 7)},
      {"cut GBK character", "\xC4\xE3\xBA"},
  };
  return all;
}

// One window that shows a text from outside: the frame it lives in and the call that hands
// it the text.
struct Shower {
  const char* name;
  const char* frame;
  std::function<void(IGuiMgr&, const std::string&)> show;
};

const std::vector<Shower>& showers() {
  static const std::vector<Shower> all = {
      {"lobby list", "FrameLobbySelect",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiLobbyInfo lobby;
         lobby.lobbyId = 7;
         lobby.lobbyName = t;
         m.getLobbyList()->addLobby(lobby);
       }},
      {"room list", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomInfo room;
         room.roomId = 3;
         room.roomName = t;
         m.getRoomList()->addRoom(room);
       }},
      {"practice room list", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomInfo room;
         room.roomId = 4;
         room.roomName = t;
         m.getGreenRoomList()->addRoom(room);
       }},
      {"room users", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomUserInfo user;
         user.userId = 1004;
         user.name = t;
         m.getRoomControl()->addUser(user);
       }},
      {"room members", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomMemberMgr member;
         member.playerId = 1005;
         member.name = t;
         m.getRoomManager()->addMember(member);
       }},
      {"room black list", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomBlack black;
         black.playerId = 1006;
         black.name = t;
         m.getRoomManager()->addBlack(black);
       }},
      {"room applies", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomMemberApply apply;
         apply.playerId = 1007;
         apply.name = t;
         apply.applyText = t;
         m.getRoomManager()->addApply(apply);
       }},
      {"room notices", "FrameRoom", [](IGuiMgr& m, const std::string& t) { m.getRoomManager()->setRoomTexts(t, t); }},
      {"income texts", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiRoomShareLog log;
         log.index = 9;
         log.text = t;
         m.getRoomManager()->addShareLog(log);
       }},
      {"friends", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiFriendInfo info;
         info.id = 1008;
         info.name = t;
         m.getFriendList()->addFriend(info);
       }},
      {"black list", "FrameRoom",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiBlackInfo info;
         info.id = 1009;
         info.name = t;
         m.getFriendList()->addBlack(info);
       }},
      {"player card", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tGuiPlayerInfo info;
         info.playerId = 1010;
         info.nickname = t;
         info.roomName = t;
         m.getToolTip()->setPlayerInfo(info);
       }},
      {"mail", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) {
         Gui::_tEmailMsg mail;
         mail.id = 5;
         mail.subject = t;
         mail.sender = t;
         mail.content = t;
         m.getEmailShow()->show(mail, true);
       }},
      {"message box", "FrameLobby", [](IGuiMgr& m, const std::string& t) { m.getMsgBox()->show(0, t); }},
      {"tip", "FrameLobby", [](IGuiMgr& m, const std::string& t) { m.getTip()->show(t); }},
      {"friend request", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) { m.getAddFriendMsg()->show(1011, t, t); }},
      {"chat targets", "FrameRoom", [](IGuiMgr& m, const std::string& t) { m.getChat()->addTarget(1014, t); }},
      {"gift receivers", "FrameRoom", [](IGuiMgr& m, const std::string& t) { m.getGifts()->addReceiver(1015, t); }},
      {"give item friends", "FrameLobby",
       [](IGuiMgr& m, const std::string& t) { m.getGiveItem()->addFriend(1016, t); }},
      {"mail receivers", "FrameLobby", [](IGuiMgr& m, const std::string& t) { m.getEmail()->addReceiver(1017, t); }},
      {"singer video", "FrameRoom", [](IGuiMgr& m, const std::string& t) { m.getPlayerVideo()->setPlayer(t, 1012); }},
  };
  return all;
}

// Every window and list row whose text holds `text`; each row's and window's parsing state.
struct Found {
  int windows = 0;
  int parsed = 0;  // of them, those that would read the text as markup
  std::vector<CEGUI::Window*> holders;
};

Found findShown(const CEGUI::String& text) {
  Found found;
  CEGUI::WindowManager::WindowIterator it = CEGUI::WindowManager::getSingleton().getIterator();
  for (; !it.isAtEnd(); ++it) {
    CEGUI::Window* window = *it;
    if (window->getText().find(text) != CEGUI::String::npos) {
      ++found.windows;
      if (window->isTextParsingEnabled()) ++found.parsed;
      found.holders.push_back(window);
    }
    auto* list = dynamic_cast<CEGUI::Listbox*>(window);
    for (size_t i = 0; list && i < list->getItemCount(); ++i) {
      auto* row = dynamic_cast<CEGUI::ListboxTextItem*>(list->getListboxItemFromIndex(i));
      if (!row || row->getText().find(text) == CEGUI::String::npos) continue;
      ++found.windows;
      if (row->isTextParsingEnabled()) ++found.parsed;
      found.holders.push_back(window);
    }
  }
  return found;
}

class RemoteText : public GuiFixture {
 protected:
  void TearDown() override {
    destroyGui(m_mgr);
    m_mgr = nullptr;
    GuiFixture::TearDown();
  }
  CGuiFormMgr* m_mgr = nullptr;
  Ci::CUiMgr m_uiMgrToken{nullptr};
};

TEST_F(RemoteText, EveryWindowShowsTheTextAsGivenAndAFrameRenders) {
  ASSERT_NO_FATAL_FAILURE(writeLayoutsFrom(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/"));
  m_mgr = static_cast<CGuiFormMgr*>(createGui(reinterpret_cast<Ci::CUiMgr*>(&m_uiMgrToken)));
  ASSERT_NE(m_mgr, nullptr);
  for (const Shower& shower : showers()) {
    m_mgr->switchFrame(shower.frame);
    for (const auto& hostile : hostileTexts()) {
      SCOPED_TRACE(std::string(shower.name) + ", " + hostile.first);
      ASSERT_NO_THROW(shower.show(*m_mgr, hostile.second));
      m_mgr->update(0.25f);
      const Found found = findShown(Ci::CUtility::mbc2CeguiString(hostile.second));
      EXPECT_GT(found.windows, 0) << "the text is shown as given";
      EXPECT_EQ(found.parsed, 0) << "a window reads it as markup";
      // What shows it is drawn.
      for (CEGUI::Window* holder : found.holders)
        for (CEGUI::Window* w = holder; w; w = w->getParent()) w->setVisible(true);
      EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
    }
  }
}

}  // namespace
}  // namespace formstest
