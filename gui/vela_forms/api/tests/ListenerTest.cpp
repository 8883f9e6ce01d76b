// The main program's side of the contract: listeners derived outside the library,
// copied, assigned and called through their interfaces; the interfaces' virtual
// tables and type information come from the library with the slots the windows fill.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "gui/IGuiMgr.h"

namespace {

// Records the calls that reach it.
struct Calls {
  // Because this vector is a plain member of a base, copying or assigning a listener copies the
  // history too, and each object appends only to its own from then on.
  std::vector<std::string> m_calls;
  void add(const std::string& call) { m_calls.push_back(call); }
};

// Copies the listener, assigns the copy over a fresh one and reports through the
// interface; the source keeps its own calls.
template <typename Interface, typename Listener, typename Report>
std::vector<std::string> reportThrough(const Listener& source, Report report) {
  Listener copy(source);
  // The fresh listener starts with an empty history, so whatever it holds after the assignment
  // came from the copy.
  Listener assigned;
  // The assignment replaces the data of both bases, the interface part and the recorded calls, but
  // not the object's dynamic type; the checks below rely on that.
  assigned = copy;
  // Reporting through the interface type makes each call go through a virtual slot. A listener
  // method whose slot did not match the interface would leave its text out of the returned list.
  Interface* base = &assigned;
  report(*base);
  // The cast back needs run-time type information for the interface that matches what the listener
  // was built against, even though the two may come from different binaries.
  EXPECT_NE(dynamic_cast<Listener*>(base), nullptr);
  EXPECT_EQ(typeid(*base), typeid(Listener));
  // The result comes from the assigned object, the last in the chain, so it shows the source's
  // earlier calls followed by those the report made.
  return assigned.m_calls;
}

// The interface is the first base and the recorder the second. Marking each method override makes
// a changed signature in the interface a compile error here instead of a call that is silently
// missed.
struct LobbyListListener : IGuiLobbyList::IListener, Calls {
  void onEnterLobby(int lobbyId) override { add("enter " + std::to_string(lobbyId)); }
  void onCancel() override { add("cancel"); }
};

struct FacesListener : IGuiFaces::IListener, Calls {
  void onSelectFace(const std::string& imageset, const std::string& image, const std::string& file) override {
    add(imageset + "/" + image + "/" + file);
  }
};

struct PswListener : IGuiRoomPswConfirm::IListener, Calls {
  void onConfirm(const std::string& address, unsigned short port, int roomId, const std::string& password) override {
    add(address + ":" + std::to_string(port) + " " + std::to_string(roomId) + " " + password);
  }
  void onCancel() override { add("cancel"); }
};

struct SetSoundListener : IGuiSetSound::IListener, Calls {
  void onVolumeChanged(const Gui::_tGuiSoundInfo* sound) override {
    // The cast drops the fraction, so the text has steps of one tenth: 0.5 gives 5, and 0.59 would
    // give 5 as well.
    add("volume " + std::to_string(static_cast<int>(sound->masterVolume * 10)));
  }
  void onClose() override { add("close"); }
};

struct MenuListener : IGuiMenu::IListener, Calls {
  void onClickedMenuItem(int id) override { add("item " + std::to_string(id)); }
};

// Only the interface is named in each call; the listener and report types are deduced. The
// parentheses around each expected vector are needed because the macro would otherwise split its
// arguments at the commas inside the braces.
TEST(ContractListeners, ReportThroughTheirInterfaces) {
  LobbyListListener lobby;
  // Recorded before any copy is made, so "before" can reach the result only if both the copy
  // constructor and the assignment carry the state over.
  lobby.add("before");
  EXPECT_EQ((reportThrough<IGuiLobbyList::IListener>(lobby,
                                                     [](IGuiLobbyList::IListener& l) {
                                                       l.onEnterLobby(3);
                                                       l.onCancel();
                                                     })),
            (std::vector<std::string>{"before", "enter 3", "cancel"}));
  // The source still has its single entry: "enter 3" and "cancel" went to the assigned object and
  // did not leak back.
  EXPECT_EQ(lobby.m_calls.size(), 1u);

  // The temporary listener lives until the end of the whole expression, long enough for it to be
  // copied. It has no history, so the result holds just the one reported call.
  EXPECT_EQ((reportThrough<IGuiFaces::IListener>(
                FacesListener(), [](IGuiFaces::IListener& l) { l.onSelectFace("Skin2", "Face3", "f3.png"); })),
            (std::vector<std::string>{"Skin2/Face3/f3.png"}));

  EXPECT_EQ((reportThrough<IGuiRoomPswConfirm::IListener>(
                PswListener(), [](IGuiRoomPswConfirm::IListener& l) { l.onConfirm("10.0.0.2", 6102, 77, "pw"); })),
            (std::vector<std::string>{"10.0.0.2:6102 77 pw"}));

  EXPECT_EQ((reportThrough<IGuiSetSound::IListener>(SetSoundListener(),
                                                    [](IGuiSetSound::IListener& l) {
                                                      Gui::_tGuiSoundInfo sound;
                                                      // One half is exact in binary floating point and ten
                                                      // times it is exactly 5, so the truncating cast in
                                                      // the listener cannot land on 4.
                                                      sound.masterVolume = 0.5f;
                                                      // The record is a local of the report; the listener
                                                      // formats the value during the call and keeps no
                                                      // pointer to it.
                                                      l.onVolumeChanged(&sound);
                                                      l.onClose();
                                                    })),
            (std::vector<std::string>{"volume 5", "close"}));

  EXPECT_EQ(
      (reportThrough<IGuiMenu::IListener>(MenuListener(), [](IGuiMenu::IListener& l) { l.onClickedMenuItem(12); })),
      (std::vector<std::string>{"item 12"}));
}

// A player window that keeps the empty default of updatePlayerInfo.
class PlainMyInfo : public IGuiMyInfo {
 public:
  void setMyInfo(const Gui::_tGuiMyInfo&) override {}
  // Folds both amounts into one number so that the order of the arguments shows: 2 and 5 give
  // 2005, while swapped they would give 5002. The amounts stay distinguishable as long as silver
  // is below 1000.
  void setMoney(int gold, int silver) override { m_money = gold * 1000 + silver; }
  void setCrownTooltip(const std::string&) override {}
  void setOnlineTime(int) override {}
  int m_money = 0;
};

TEST(ContractInterfaces, BasePublicDefaultAndCopies) {
  PlainMyInfo window;
  IGuiBasePublic* base = &window;
  Gui::_tGuiPlayerInfo info;
  info.level = 9;
  // PlainMyInfo does not override this method, so the call runs the inherited default. There is no
  // result to compare; the point is that it links and returns.
  base->updatePlayerInfo(info);
  window.setMoney(2, 5);
  // The money is set before this copy, so both the construction here and the assignment after it
  // have to carry 2005 through the interface's own copy operations.
  PlainMyInfo copy(window);
  copy = window;
  EXPECT_EQ(copy.m_money, 2005);
  // Casts from the common base down to the window interface, not to the test's class, so it relies
  // on the type information of the interfaces in between.
  EXPECT_NE(dynamic_cast<IGuiMyInfo*>(base), nullptr);

  // The interface itself is created here, which compiles only while it has no pure virtual
  // methods; it must also stay copyable and assignable.
  IGuiSpeakerTip tip;
  tip.Show();
  IGuiSpeakerTip tipCopy(tip);
  tipCopy = tip;
}

// Each exported class with the number of virtual slots it has, the destructor
// counted once (it takes two entries of the table).
struct Exported {
  // A pointer, because type_info objects cannot be copied; they live until the program ends, so it
  // stays valid.
  const std::type_info* type;
  int slots;
};

// The counts include inherited slots. IGuiMyInfo has 6: the destructor and updatePlayerInfo from
// its base, plus the four setters that PlainMyInfo overrides. Adding or removing a virtual method
// changes the number here, and in a base also that of the interfaces derived from it.
const Exported kExported[] = {
    {&typeid(IGuiBasePublic), 2},
    // lobby windows
    {&typeid(IGuiLobbyList), 7},
    {&typeid(IGuiLobbyList::IListener), 3},
    {&typeid(IGuiRoomList), 20},
    {&typeid(IGuiRoomList::IListener), 5},
    {&typeid(IGuiGreenRoomList), 15},
    {&typeid(IGuiGreenRoomList::IListener), 6},
    {&typeid(IGuiCreateGreenRoom), 8},
    {&typeid(IGuiCreateGreenRoom::IListener), 3},
    {&typeid(IGuiLobbyCtrl), 7},
    {&typeid(IGuiLobbyCtrl::IListener), 4},
    {&typeid(IGuiMyInfo), 6},
    {&typeid(IGuiMyInfo::IListener), 2},
    {&typeid(IGuiRankingList), 6},
    {&typeid(IGuiRankingList::IListener), 2},
    {&typeid(IGuiMissionStart), 5},
    {&typeid(IGuiMissionStart::IListener), 3},
    {&typeid(IGuiMissionGuide), 5},
    {&typeid(IGuiMissionGuide::IListener), 2},
    // room windows
    {&typeid(IGuiRoomControl), 39},
    {&typeid(IGuiRoomControl::IListener), 13},
    {&typeid(IGuiRoomManager), 38},
    {&typeid(IGuiRoomManager::IListener), 23},
    {&typeid(IGuiRoomPswConfirm), 3},
    {&typeid(IGuiRoomPswConfirm::IListener), 3},
    // stage, song and video windows
    {&typeid(IGuiStage), 51},
    {&typeid(IGuiStage::IListener), 8},
    {&typeid(IGuiSong), 17},
    {&typeid(IGuiSong::IListener), 12},
    {&typeid(IGuiSongSelect), 7},
    {&typeid(IGuiSongSelect::IListener), 5},
    {&typeid(IGuiMasterVideo), 20},
    {&typeid(IGuiMasterVideo::IListener), 8},
    {&typeid(IGuiPlayerVideo), 15},
    {&typeid(IGuiPlayerVideo::IListener), 8},
    {&typeid(IGuiSetSound), 5},
    {&typeid(IGuiSetSound::IListener), 3},
    // social and shop windows
    {&typeid(IGuiChat), 33},
    {&typeid(IGuiChat::IListener), 7},
    {&typeid(IGuiLobbyChat), 11},
    {&typeid(IGuiSpeaker), 12},
    {&typeid(IGuiSpeaker::IListener), 2},
    {&typeid(IGuiSpeakerSet), 4},
    {&typeid(IGuiSpeakerSet::IListener), 3},
    {&typeid(IGuiSpeakerSend), 14},
    {&typeid(IGuiSpeakerSend::IListener), 4},
    {&typeid(IGuiFaces), 3},
    {&typeid(IGuiFaces::IListener), 2},
    {&typeid(IGuiFontColor), 3},
    {&typeid(IGuiFontColor::IListener), 2},
    {&typeid(IGuiPhrase), 7},
    {&typeid(IGuiPhrase::IListener), 2},
    {&typeid(IGuiAddPhrase), 4},
    {&typeid(IGuiAddPhrase::IListener), 1},
    {&typeid(IGuiChatSet), 12},
    {&typeid(IGuiChatSet::IListener), 2},
    {&typeid(IGuiFriendList), 12},
    {&typeid(IGuiFriendList::IListener), 10},
    {&typeid(IGuiAddFriendMsg), 3},
    {&typeid(IGuiAddFriendMsg::IListener), 2},
    {&typeid(IGuiEmail), 16},
    {&typeid(IGuiEmail::IListener), 5},
    {&typeid(IGuiEmailShow), 3},
    {&typeid(IGuiEmailShow::IListener), 1},
    {&typeid(IGuiConfirmDelMail), 3},
    {&typeid(IGuiConfirmDelMail::IListener), 3},
    {&typeid(IGuiGifts), 16},
    {&typeid(IGuiGifts::IListener), 6},
    {&typeid(IGuiGiveGifts), 6},
    {&typeid(IGuiGiveGifts::IListener), 2},
    {&typeid(IGuiGiveItem), 5},
    {&typeid(IGuiGiveItem::IListener), 1},
    {&typeid(IGuiGiftStat), 9},
    {&typeid(IGuiGiftStat::IListener), 3},
    {&typeid(IGuiShop), 18},
    {&typeid(IGuiShop::IListener), 13},
    {&typeid(IGuiShopCarMsg), 3},
    {&typeid(IGuiShopCarMsg::IListener), 1},
    {&typeid(IGuiPack), 13},
    {&typeid(IGuiPack::IListener), 9},
    {&typeid(IGuiStampBox), 7},
    {&typeid(IGuiStampBox::IListener), 2},
    {&typeid(IGuiEditAvatar), 4},
    {&typeid(IGuiEditAvatar::IListener), 5},
    {&typeid(IGuiToolTip), 3},
    {&typeid(IGuiToolTip::IListener), 4},
    {&typeid(IGuiToolTipItems), 3},
    {&typeid(IGuiToolTipItems::IListener), 2},
    {&typeid(IGuiIME), 5},
    {&typeid(IGuiIME::IListener), 1},
    {&typeid(IGuiSpeakerTip), 2},
    {&typeid(IGuiSpeakerTip::IListener), 2},
    // shell windows and services
    {&typeid(IGuiLogin), 3},
    {&typeid(IGuiLogin::IListener), 10},
    {&typeid(IGuiMsgBox), 4},
    {&typeid(IGuiMsgBox::IListener), 3},
    {&typeid(IGuiMsgBoxConfirm), 4},
    {&typeid(IGuiMsgBoxConfirm::IListener), 3},
    {&typeid(IGuiConfirmMsg), 3},
    {&typeid(IGuiConfirmMsg::IListener), 1},
    {&typeid(IGuiTip), 3},
    {&typeid(IGuiTip::IListener), 1},
    {&typeid(IGuiMsgTips), 5},
    {&typeid(IGuiMsgTips::IListener), 3},
    {&typeid(IGuiMenu), 2},
    {&typeid(IGuiMenu::IListener), 2},
    {&typeid(IGuiSystemMenu), 11},
    {&typeid(IGuiSystemMenu::IListener), 13},
    {&typeid(IGuiFPS), 4},
    {&typeid(IGuiFPS::IListener), 1},
    {&typeid(IGuiSetup), 27},
    {&typeid(IGuiSetup::IListener), 20},
    {&typeid(IGuiConsole), 12},
    {&typeid(IGuiConsole::IListener), 2},
    {&typeid(IGuiWndNotice), 7},
    {&typeid(IGuiMgr), 80},
    {&typeid(IGuiInputSystem), 2},
    {&typeid(IGuiResourceLoader), 7},
};

TEST(ContractExports, TablesAndTypeInfoComeFromTheLibraryWithTheirSlots) {
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so the test looks
  // at the copy the program is linked with and does not load another.
  void* library = dlopen("libvela_forms.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const Exported& entry : kExported) {
    // With the Itanium C++ ABI the name is the mangled type without its prefix: IGuiBasePublic
    // gives "14IGuiBasePublic", so its symbols are _ZTI14IGuiBasePublic and _ZTV14IGuiBasePublic.
    const std::string mangled = entry.type->name();
    EXPECT_NE(dlsym(library, ("_ZTI" + mangled).c_str()), nullptr) << "type info of " << mangled;
    void* table = dlsym(library, ("_ZTV" + mangled).c_str());
    ASSERT_NE(table, nullptr) << "virtual table of " << mangled;
    Dl_info info;
    void* extra = nullptr;
    // The plain address lookup gives only a name and an address. This flag also asks for the ELF
    // symbol entry, whose size field tells how long the table is.
    ASSERT_NE(dladdr1(table, &info, &extra, RTLD_DL_SYMENT), 0);
    const auto* symbol = static_cast<const ElfW(Sym)*>(extra);
    ASSERT_NE(symbol, nullptr);
    // offset to top and type info, then the slots; the destructor has two entries.
    const int entries = static_cast<int>(symbol->st_size / sizeof(void*));
    // Three entries are not counted as slots: the two header words and the destructor's second
    // entry. For IGuiBasePublic with 8-byte pointers, 40 bytes make 5 entries and so 2 slots. This
    // holds for a class with a single table; a second polymorphic base would add its own header.
    EXPECT_EQ(entries - 3, entry.slots) << mangled;
  }
  // Opening with RTLD_NOLOAD still takes a reference, which is given back here; the program's own
  // reference keeps the library loaded.
  dlclose(library);
}

TEST(ContractIds, WindowIdsOfTheTable) {
  // The numbers are written out, so an id inserted in the middle that shifts later ones fails here
  // instead of quietly changing which window a stored number means.
  const std::pair<GuiWindowId, int> ids[] = {
      {GuiWnd::Login, 1},         {GuiWnd::ChatSet, 7},       {GuiWnd::RoomList, 8},
      {GuiWnd::Console, 13},      {GuiWnd::MsgTips, 23},      {GuiWnd::ToolTip, 31},
      {GuiWnd::ToolTipItems, 41}, {GuiWnd::ConfirmMsg, 44},   {GuiWnd::MsgBoxLogin, 46},
      {GuiWnd::Setup, 55},        {GuiWnd::MissionGuide, 61}, {GuiWnd::MsgBoxDeleteFriend, 63},
      {GuiWnd::WndNotice, 65},    {GuiWnd::FriendMenu, 66},   {GuiWnd::MsgBoxReInviteToJoinRoom, 67},
  };
  for (const auto& id : ids) EXPECT_EQ(id.first, id.second);
  // Minus one converted to an unsigned 16-bit type becomes 65535, which is above zero; a signed
  // type would keep -1 and stop the build.
  static_assert(sizeof(GuiWindowId) == 2 && GuiWindowId(-1) > 0, "window ids are 16-bit unsigned");
}

}  // namespace
