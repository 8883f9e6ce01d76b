// Texts from outside shown as text: every window that shows a name, a title or a message
// that came from the network or a file, over the staged layouts and CEGUI's null renderer.
// Each hostile text is read back from the window as it was given, the window's markup
// parsing off, and a frame renders without an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/UiMgr.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Root.h"

namespace formstest {
namespace {

// The hostile texts, GBK as the network hands them, and how much of each a window must show
// as given: its start (a window cuts a name to its width), and of the cut character the
// whole one before it.
struct Hostile {
  const char* name;
  std::string text;
  size_t probeBytes = std::string::npos;
};

const std::vector<Hostile>& hostileTexts() {
  static const std::vector<Hostile> all = {
      {"unknown font", "[font='NoSuch']x", 8},
      {"window", "[window='w']", 8},
      {"bad colour", "[colour='zz']", 8},
      {"unknown image", "[image='x']", 8},
      {"open bracket", "a[b"},
      {"64 KB", "[font='N" + std::string(64 * 1024, 'x'), 8},
      {"control bytes", std::string("a\x01\x07\x1b\x7f\tb", 7)},
      {"cut GBK character", "\xC4\xE3\xBA", 2},
  };
  return all;
}

// One window that shows a text from outside: the frame it lives in and the call that hands
// it the text.
struct Shower {
  const char* name;
  const char* frame;
  std::function<void(IGuiMgr&, const std::string&)> show;
  // Empties a list before the next text, so that the new row is in sight.
  std::function<void(IGuiMgr&)> clear = nullptr;
  // The longest text the window takes; it keeps what it showed for a longer one.
  size_t maxBytes = std::string::npos;
};

// Grouped by frame: each frame is entered once.
const std::vector<Shower>& showers() {
  using M = IGuiMgr;
  using T = const std::string&;
  static const std::vector<Shower> all = {
      {"lobby list", "FrameLobbySelect",
       [](M& m, T t) {
         Gui::_tGuiLobbyInfo lobby;
         lobby.lobbyId = 7;
         lobby.lobbyName = t;
         m.getLobbyList()->addLobby(lobby);
       },
       [](M& m) { m.getLobbyList()->clearLobbies(); }},
      {"room list", "FrameLobby",
       [](M& m, T t) {
         Gui::_tGuiRoomInfo room;
         room.roomId = 3;
         room.roomName = t;
         m.getRoomList()->addRoom(room);
       },
       [](M& m) { m.getRoomList()->clearRooms(); }},
      {"practice room list", "FrameLobby",
       [](M& m, T t) {
         Gui::_tGuiRoomInfo room;
         room.roomId = 4;
         room.roomName = t;
         m.getGreenRoomList()->addRoom(room);
         // The tab is made when it shows.
         m.getGreenRoomList()->showWindow();
       },
       [](M& m) { m.getGreenRoomList()->clearRooms(); }},
      {"player card", "FrameLobby",
       [](M& m, T t) {
         Gui::_tGuiPlayerInfo info;
         info.playerId = 1010;
         info.nickname = t;
         info.roomName = t;
         m.getToolTip()->setPlayerInfo(info);
       }},
      {"mail", "FrameLobby",
       [](M& m, T t) {
         Gui::_tEmailMsg mail;
         mail.id = 5;
         mail.subject = t;
         mail.sender = t;
         mail.content = t;
         m.getEmailShow()->show(mail, true);
       }},
      // The mail window and the room manager are made at their first show.
      {"mail receivers", "FrameLobby",
       [](M& m, T t) {
         m.getEmail()->show();
         m.getEmail()->addReceiver(1017, t);
       }},
      {"message box", "FrameLobby", [](M& m, T t) { m.getMsgBox()->show(0, t); }},
      {"tip", "FrameLobby", [](M& m, T t) { m.getTip()->show(t); }},
      {"friend request", "FrameLobby", [](M& m, T t) { m.getAddFriendMsg()->show(1011, t, t); }},
      {"give item friends", "FrameLobby", [](M& m, T t) { m.getGiveItem()->addFriend(1016, t); }},
      {"room users", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiRoomUserInfo user;
         user.userId = 1004;
         user.name = t;
         m.getRoomControl()->addUser(user);
       },
       [](M& m) { m.getRoomControl()->clear(); }},
      {"room members", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiRoomMemberMgr member;
         member.playerId = 1005;
         member.name = t;
         m.getRoomManager()->show();
         m.getRoomManager()->addMember(member);
       },
       [](M& m) { m.getRoomManager()->removeMember(1005); }},
      {"room black list", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiRoomBlack black;
         black.playerId = 1006;
         black.name = t;
         m.getRoomManager()->show();
         m.getRoomManager()->addBlack(black);
       },
       [](M& m) { m.getRoomManager()->removeBlack(1006); }},
      {"room applies", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiRoomMemberApply apply;
         apply.playerId = 1007;
         apply.name = t;
         apply.applyText = t;
         m.getRoomManager()->show();
         m.getRoomManager()->addApply(apply);
       },
       [](M& m) { m.getRoomManager()->removeApply(1007); }},
      {"room notices", "FrameRoom",
       [](M& m, T t) {
         m.getRoomManager()->show();
         m.getRoomManager()->setRoomTexts(t, t);
       },
       nullptr, 1024},
      {"income texts", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiRoomShareLog log;
         log.index = 9;
         log.text = t;
         m.getRoomManager()->show();
         m.getRoomManager()->addShareLog(log);
       },
       [](M& m) { m.getRoomManager()->clearShareLogs(); }},
      {"friends", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiFriendInfo info;
         info.id = 1008;
         info.name = t;
         m.getFriendList()->addFriend(info);
       },
       [](M& m) { m.getFriendList()->deleteFriend(1008); }},
      {"black list", "FrameRoom",
       [](M& m, T t) {
         Gui::_tGuiBlackInfo info;
         info.id = 1009;
         info.name = t;
         m.getFriendList()->addBlack(info);
       },
       [](M& m) { m.getFriendList()->deleteBlack(1009); }},
      {"chat targets", "FrameRoom", [](M& m, T t) { m.getChat()->addTarget(1014, t); },
       [](M& m) { m.getChat()->removeTarget(1014); }},
      {"gift receivers", "FrameRoom", [](M& m, T t) { m.getGifts()->addReceiver(1015, t); }},
      {"singer video", "FrameRoom", [](M& m, T t) { m.getPlayerVideo()->setPlayer(t, 1012); }},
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
    for (const Hostile& hostile : hostileTexts()) {
      SCOPED_TRACE(std::string(shower.name) + ", " + hostile.name);
      if (shower.clear) shower.clear(*m_mgr);
      const CEGUI::String probe = Ci::CUtility::mbc2CeguiString(hostile.text.substr(0, hostile.probeBytes));
      const Found before = findShown(probe);
      ASSERT_NO_THROW(shower.show(*m_mgr, hostile.text));
      m_mgr->update(0.25f);
      const Found found = findShown(probe);
      // A window that did not show it before shows it now.
      bool shown = false;
      for (CEGUI::Window* holder : found.holders)
        shown = shown || std::find(before.holders.begin(), before.holders.end(), holder) == before.holders.end();
      EXPECT_TRUE(shown || hostile.text.size() > shower.maxBytes) << "the text is shown as given";
      EXPECT_EQ(found.parsed, 0) << "a window reads it as markup";
      // What shows it is drawn, as the frame draws it.
      for (CEGUI::Window* holder : found.holders) {
        for (CEGUI::Window* w = holder; w; w = w->getParent()) w->setVisible(true);
        EXPECT_NO_THROW(holder->render()) << Ci::CUtility::CeguiString2mbc(holder->getNamePath());
      }
    }
  }
}

}  // namespace
}  // namespace formstest
