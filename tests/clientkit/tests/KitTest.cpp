// The kit's doubles: one ordered log across interfaces, the same double from a getter each
// time, copies of the arguments, settable answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"

namespace {

TEST(ClientKitTest, CallsOfEveryDoubleLandInOneOrderedLog) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  kit::RecINet net(&log);
  kit::RecISceneBase scene(&log);
  {
    // The string is changed after the call and gone before the check, so finding "hello" in the
    // log shows that the argument was copied.
    std::string text = "hello";
    gui.getChat()->insertText(2, text, "simhei", "FFFFFFFF");
    text = "changed after the call";
  }
  net.chatToRoom("markup");
  scene.setPaperDollMePart(101);
  gui.getRoomControl()->removeUser(7);
  // getChat and getRoomControl are logged under IGuiMgr, which this filter leaves out, so they
  // don't appear between the expected lines.
  EXPECT_EQ(log.lines({"IGuiChat", "INet", "ISceneBase", "IGuiRoomControl"}),
            (std::vector<std::string>{"IGuiChat.insertText(2, hello, simhei, FFFFFFFF)", "INet.chatToRoom(markup)",
                                      "ISceneBase.setPaperDollMePart(101)", "IGuiRoomControl.removeUser(7)"}));
  // The getters are calls too, and name the double they hand out.
  EXPECT_EQ(log.count("IGuiMgr", "getChat"), 1u);
  EXPECT_EQ(log.of("IGuiChat")[0].object, "Chat");
}

TEST(ClientKitTest, AGetterHandsOutTheSameDoubleEachTimeAndEachWindowItsOwn) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  EXPECT_EQ(gui.getStage(), gui.getStage());
  // The cast to void* compares plain addresses, whatever the two static types are.
  EXPECT_NE(static_cast<void*>(gui.getMsgBoxLogout()), static_cast<void*>(gui.getMsgBoxLogin()));
  gui.getMsgBoxLogout()->hide();
  // The interface name picks the call; object tells which window received it.
  EXPECT_EQ(log.of("IGuiMsgTips", "hide").at(0).object, "MsgBoxLogout");
}

TEST(ClientKitTest, AnswersAreSettablePerOperation) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  kit::RecIGuiChat& chat = gui.double_getChat();
  // Before an answer is set, the doubles return the empty value of the result type: "", false or
  // 0.
  EXPECT_EQ(chat.getEditPlainText(), "");
  EXPECT_FALSE(gui.isVisible());
  EXPECT_EQ(gui.getModalCount(), 0);
  chat.answer("getEditPlainText", std::string("typed"));
  chat.answer("getFontColour", std::string("FF00FF00"));
  gui.answer("isVisible", true);
  gui.answer("getModalCount", 2);
  // Read through getChat() and not chat, so this also shows that answers set on the double reach
  // code that holds only the getter.
  EXPECT_EQ(gui.getChat()->getEditPlainText(), "typed");
  EXPECT_EQ(gui.getChat()->getFontColour(), "FF00FF00");
  EXPECT_TRUE(gui.isVisible());
  EXPECT_EQ(gui.getModalCount(), 2);

  kit::RecINetGameInfo info(&log);
  info.answer("getMicQueueCount", 4);
  EXPECT_EQ(info.getMicQueueCount(), 4);
  // An answer set for one operation leaves the others at their defaults.
  EXPECT_FALSE(info.isKxSoundCard());
}

TEST(ClientKitTest, RecordsAreKeptAsCopies) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  {
    // user is destroyed before the log is read, so the entry must own its copy.
    Gui::_tGuiRoomUserInfo user;
    user.userId = 12;
    gui.getRoomControl()->addUser(user);
  }
  // The call is taken by value because of() returns a temporary vector; a reference into it would
  // dangle after this statement.
  const kit::Call call = log.of("IGuiRoomControl", "addUser").at(0);
  EXPECT_EQ(call.arg<Gui::_tGuiRoomUserInfo>(0).userId, 12);
  // A record has no text form, hence "{}"; its fields are reached through arg.
  EXPECT_EQ(call.text(), "addUser({})");
}

}  // namespace
