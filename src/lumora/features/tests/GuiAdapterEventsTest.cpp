// Every report of the fifty window adapters, the friend list and the scene listener
// against the recording state: the event it raises and its arguments, or nothing.
#include <deque>
#include <functional>

#include "AdapterFixture.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CSceneListener.h"

namespace adaptertest {
namespace {

// Lvalues for the reports that take references.
int& intRef(int value) {
  // The container is static and a deque because adding at the end of a deque leaves references to
  // its earlier elements valid. In a vector, a later push could move the elements and leave an
  // earlier report argument dangling.
  static std::deque<int> kept;
  // Each call adds its own element, so a report with several reference parameters gets distinct
  // objects. In onSaveAccount("ann", "pw", intRef(2), intRef(5)) a single shared int would make
  // both parameters show the same number, whichever was written last.
  kept.push_back(value);
  // The reference names the element just added. Nothing is removed, so it stays usable until the
  // program ends and a receiver may also write through it.
  return kept.back();
}
std::string& textRef(const char* value) {
  // Works as intRef does, for reports that take std::string&. A row such as
  // getAccount(textRef("a"), textRef("p"), ...) needs two separate strings alive at once.
  static std::deque<std::string> kept;
  // Builds the string in place from the C string, so value must not be null.
  kept.emplace_back(value);
  return kept.back();
}

// A report's result as an int; 0 for a report without one.
template <class F>
int run(F call) {
  // Decided at compile time, because the cast in the other branch is ill-formed for a void call;
  // the branch not chosen is never instantiated. The decltype operand is not evaluated, so the
  // report still runs exactly once, in the branch that is kept.
  if constexpr (std::is_void<decltype(call())>::value) {
    call();
    return 0;
  } else {
    // A bool becomes 0 or 1. The table's test expects 0 from every row, so a report that does give
    // a result, such as onSendChat, has to give false or zero there.
    return static_cast<int>(call());
  }
}

// The receivers a row may call, passed in when the row runs. The table is a namespace-scope
// constant, built before a test fixture exists, so its rows cannot hold these objects themselves.
// The two pointers own nothing: what they point to must outlive the loop over the rows.
struct Subjects {
  // Turns a window number into the listener registered for it, with its type erased so that one
  // function serves every interface. WIN casts the result back, so the number and the interface
  // named in a row must belong together; the compiler cannot check that pairing.
  std::function<void*(int)> window;
  CFriendList* friends;
  CSceneListener* scene;
};

// One report and the single event expected from it. The format has room for no event or exactly
// one, so a report that raises two, such as the bag's onQueryItem, cannot be listed here and has a
// test of its own.
struct Row {
  // The call as written in the row, for example IGuiLobbyList.onEnterLobby(12). It only labels
  // failures. The macros make it from a string literal, so the plain pointer stays valid for the
  // whole run.
  const char* report;
  // Makes the call on one of the subjects and gives its result as an int, by way of run. It
  // captures nothing from a test, which is what lets the row be built in advance.
  std::function<int(Subjects&)> call;
  // Has to match the recorder's text character for character: the event name, then the arguments
  // separated by a comma and a space, with true or false for a bool and 1.5 for 1.5f. Records,
  // lists and the null pointers passed here appear as {}, so their contents are not checked by the
  // table. Must not be null, because the test reads its first character.
  const char* event;  // "" when the report raises nothing
};

// Builds a row for a window's listener. WIN(2, IGuiLobbyList, onEnterLobby(12), ...) gives a
// lambda that asks the subjects for window 2, casts the pointer to IGuiLobbyList::IListener* and
// calls onEnterLobby(12) on it. The call text is pasted behind the arrow, so its arguments, intRef
// and textRef included, are evaluated when the row runs and not when the table is built. Commas
// inside the call's parentheses do not split the macro's arguments.
#define WIN(id, iface, call, event)                                             \
  Row {                                                                         \
#iface "." #call,                                                             \
        [](Subjects& s) {                                                         \
          iface::IListener* l = static_cast<iface::IListener*>(s.window(id));     \
          return run([&] { return l->call; });                                    \
        },                                                                        \
        event \
  }
// The same for the friend list, which the test creates itself. No number and no cast are needed:
// the call is made on the concrete class, so the compiler checks the method and its arguments.
#define FRIENDS(call, event)                                                                      \
  Row {                                                                                           \
    "CFriendList." #call, [](Subjects& s) { return run([&] { return s.friends->call; }); }, event \
  }
// The same for the scene listener, again a concrete object supplied by the test and not looked up
// by a window number.
#define SCENE(call, event)                                                                         \
  Row {                                                                                            \
    "CSceneListener." #call, [](Subjects& s) { return run([&] { return s.scene->call; }); }, event \
  }

// A non-empty list for the two search reports. The expected text shows it as {}, so those rows
// prove that the event gets an argument in that place, not that both keys arrive.
const std::vector<std::string> kKeys = {"k1", "k2"};
// Ids for the two mail deletion reports, onDeleteEmails of window 39 and onConfirm of window 54;
// they too are shown as {} in the expected text.
const std::vector<int> kIds = {4, 5};

// The rows run in this order on one fixture, so none of them may leave behind a state that changes
// the result of a later one. An event is paired with the report that really raises it, even where
// the names differ: onMicOrderMenu(51) of window 21 gives eventGuiRoomControlOnUserMenu(51), and
// onUserMenu(52) gives the other menu event. Do not align these names by eye. Arguments mostly
// differ between neighbouring reports and within one call, so that a swapped slot or a swapped
// parameter changes the text.
const Row kRows[] = {
    // Login (1)
    WIN(1, IGuiLogin, onClickedBtnLogin("ann", "pw", intRef(3)), "eventGuiLoginOnClickBtnLogin(ann, pw, 3)"),
    WIN(1, IGuiLogin, onCancel(), "eventGuiLoginOnCancel()"),
    WIN(1, IGuiLogin, onClickedBtn3(), "eventGuiLoginOnClickedBtn3()"),
    WIN(1, IGuiLogin, onClickedBtn4(), "eventGuiLoginOnClickedBtn4()"),
    WIN(1, IGuiLogin, onClickedBtnRegister(), "eventGuiLoginOnClickBtnRegister()"),
    WIN(1, IGuiLogin, onClickedBtnResetPassword(), "eventGuiLoginOnClickBtnResetPassword()"),
    WIN(1, IGuiLogin, onSaveAccount("ann", "pw", intRef(2), intRef(5)), "eventGuiLoginOnSaveAccount(ann, pw, 2, 5)"),
    WIN(1, IGuiLogin, getAccount(textRef("a"), textRef("p"), intRef(1), intRef(6)),
        "eventGuiLoginGetAccount(a, p, 1, 6)"),
    WIN(1, IGuiLogin, onPlaySound("kind", "file.wav"), "eventGuiLoginOnPlaySound(kind, file.wav)"),
    // Lobby list (2)
    WIN(2, IGuiLobbyList, onEnterLobby(12), "eventGuiLobbyListOnEnterLobby(12)"),
    WIN(2, IGuiLobbyList, onCancel(), "eventGuiLobbyListOnCancel()"),
    // My info (4)
    WIN(4, IGuiMyInfo, onRotateAvatar(true, 1.5f), "eventGuiMyInfoOnRotateAvatar(true, 1.5)"),
    // Chat (5)
    WIN(5, IGuiChat, onSendChat(Gui::_tGuiChatInfo()), "eventGuiChatOnSendChat({})"),
    WIN(5, IGuiChat, onClickedBtnFaces(), "eventGuiChatOnClickedBtnFaces()"),
    WIN(5, IGuiChat, onClickedBtnPhrase(), "eventGuiChatOnClickedBtnPhrase()"),
    WIN(5, IGuiChat, onSelectTarget(8), "eventGuiChatOnSelectTarget(8)"),
    WIN(5, IGuiChat, onClickedLink("link"), "eventGuiChatOnClickedLink(link)"),
    WIN(5, IGuiChat, onClickedBtnSpeaker(), "eventGuiChatOnShowFriendRequest()"),
    // Chat settings (7)
    WIN(7, IGuiChatSet, onApply(true, false, true, false, true, "away"),
        "eventGuiChatSetOnApply(true, false, true, false, true, away)"),
    // Room list (8)
    WIN(8, IGuiRoomList, onEnterRoom(31), "eventGuiRoomListOnEnterRoom(31)"),
    WIN(8, IGuiRoomList, onSearch(intRef(2), kKeys, IGuiRoomList::GroupMap()), "eventGuiRoomListOnSearch(2, {}, {})"),
    WIN(8, IGuiRoomList, onRefresh(), "eventGuiRoomListOnRefresh()"),
    WIN(8, IGuiRoomList, onClose(), "eventGuiRoomListOnClose()"),
    // Loudspeaker (9), its settings (10) and input (11)
    WIN(9, IGuiSpeaker, onSelectLink("l1"), "eventGuiSpeakerOnSelectLink(l1)"),
    WIN(10, IGuiSpeakerSet, onApply(3), "eventGuiSpeakerSetOnApply(3)"),
    WIN(10, IGuiSpeakerSet, onSoundChanged(false), "eventGuiSpeakerSetOnSoundChanged(false)"),
    WIN(11, IGuiSpeakerSend, onSend(Gui::_tGuiChatInfo()), "eventGuiSpeakerSendOnSend({})"),
    WIN(11, IGuiSpeakerSend, onClickedBtnFaces(), "eventGuiSpeakerSendOnClickedBtnFaces()"),
    WIN(11, IGuiSpeakerSend, onClickedBtnPhrase(), "eventGuiSpeakerSendOnClickedBtnPhrase()"),
    // Console (13)
    WIN(13, IGuiConsole, onCommand("help"), "eventGuiConsoleOnCommand(help)"),
    // Message box (15) by kind
    WIN(15, IGuiMsgBox, onOK(0), "eventGuiMsgBoxAddBlackOnClickBtnOK()"),
    WIN(15, IGuiMsgBox, onCancel(0), "eventGuiMsgBoxAddBlackOnClickBtnCancel()"),
    WIN(15, IGuiMsgBox, onOK(1), "eventGuiMsgBoxLeaveMicOrderOnClickBtnOK()"),
    WIN(15, IGuiMsgBox, onCancel(1), "eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel()"),
    WIN(15, IGuiMsgBox, onOK(2), "eventGuiMsgBoxSetPermissionOnClickBtnOK()"),
    WIN(15, IGuiMsgBox, onCancel(2), "eventGuiMsgBoxSetPermissionOnClickBtnCancel()"),
    WIN(15, IGuiMsgBox, onOK(3), "eventGuiMsgBoxQuitMemberOnClickBtnOK()"),
    WIN(15, IGuiMsgBox, onCancel(3), "eventGuiMsgBoxQuitMemberOnClickBtnCancel()"),
    WIN(15, IGuiMsgBox, onOK(4), ""),
    WIN(15, IGuiMsgBox, onCancel(4), ""),
    WIN(15, IGuiMsgBox, onOK(-1), ""),
    // Exit confirmation (16)
    WIN(16, IGuiMsgBoxConfirm, onOK(), "eventGuiMsgBoxConfirmOnClickBtnOK()"),
    WIN(16, IGuiMsgBoxConfirm, onCancel(), "eventGuiMsgBoxConfirmOnClickBtnCancel()"),
    // Host video (17)
    WIN(17, IGuiMasterVideo, onClickedBtnGetVjMic(), "eventGuiVideoVjOnClickBtnGetVjMic()"),
    WIN(17, IGuiMasterVideo, onClickedBtnGiveupVjMic(), "eventGuiVideoVjOnClickBtnGiveupVjMic()"),
    WIN(17, IGuiMasterVideo, onClickedBtnMute(), "eventGuiVideoVjOnClickedBtn3()"),
    WIN(17, IGuiMasterVideo, onClickedBtnTakePic(), "eventGuiVideoVjOnClickedBtnMute()"),
    WIN(17, IGuiMasterVideo, onClickedBtnVideo(), "eventGuiVideoVjOnClickedBtn7()"),
    WIN(17, IGuiMasterVideo, onSelectPlayer(41), "eventGuiVideoOnGiveGiftTo(41)"),
    WIN(17, IGuiMasterVideo, onPlayerMenu(42), "eventGuiVideoOnShowPlayerInfo(42)"),
    // Stage (18)
    WIN(18, IGuiStage, onClickedBtn1(), "eventGuiStageOnClickBtnGetMic()"),
    WIN(18, IGuiStage, onClickedBtn2(), "eventGuiStageOnClickBtnOrigin()"),
    WIN(18, IGuiStage, onClickedBtn3(), "eventGuiStageAction3()"),
    WIN(18, IGuiStage, onClickedBtn4(), "eventGuiStageOnClickBtnSingSetting()"),
    WIN(18, IGuiStage, onClickedBtn5(), "eventGuiStageOnClickBtnSetup()"),
    WIN(18, IGuiStage, onClickedBtn1Alt(), "eventGuiStageOnClickBtnLeaveMicOrder()"),
    WIN(18, IGuiStage, onClickedBtnQuitMember(), "eventGuiStageOnClickBtnQuitRoom()"),
    // System menu (19); the drags and the minimise raise nothing
    WIN(19, IGuiSystemMenu, onClickedBtnShop(), "eventGuiOpenShop()"),
    WIN(19, IGuiSystemMenu, onClickedBtnShop2(), "eventGuiSystemMenuOnClickedBtnShop2()"),
    WIN(19, IGuiSystemMenu, onClickedBtn3(), "eventGuiSystemMenuAction3()"),
    WIN(19, IGuiSystemMenu, onClickedBtn4(), "eventGuiSystemMenuAction4()"),
    WIN(19, IGuiSystemMenu, onClickedBtn5(), "eventGuiSystemMenuAction5()"),
    WIN(19, IGuiSystemMenu, onClickedBtnSong(), "eventGuiSystemMenuOnClickedBtnSong()"),
    WIN(19, IGuiSystemMenu, onClickedBtnSetup(), "eventGuiSystemMenuOnClickedBtnSetup()"),
    WIN(19, IGuiSystemMenu, onClickedBtnBack(), "eventGuiSystemMenuOnClickBtnBack()"),
    WIN(19, IGuiSystemMenu, onClickedBtnExit(), "eventGuiSystemMenuOnClickBtnExit()"),
    WIN(19, IGuiSystemMenu, onDragStart(), ""),
    WIN(19, IGuiSystemMenu, onDragEnd(), ""),
    WIN(19, IGuiSystemMenu, onClickedBtnMinimize(), ""),
    // Lobby control (20)
    WIN(20, IGuiLobbyCtrl, onClickedBtnShop(), "eventGuiOpenShop()"),
    WIN(20, IGuiLobbyCtrl, onClickedBtnGreenHandMission(), "eventGuiLobbyCtrlOnClickedBtnGreenHandMission()"),
    WIN(20, IGuiLobbyCtrl, onClickedBtnGreenRoomList(), "eventGuiLobbyCtrlOnClickedBtnCreateRoom()"),
    // Room control (21), by slot
    WIN(21, IGuiRoomControl, onClickedBtnJoinMic(), "eventGuiRoomControlOnClickedBtnJoinMic()"),
    WIN(21, IGuiRoomControl, onSearchUser("bo"), "eventGuiRoomControlOnSearchUser(bo)"),
    WIN(21, IGuiRoomControl, onClickedBtnManage(), "eventGuiRoomControlOnClickBtnManage()"),
    WIN(21, IGuiRoomControl, onMicOrderMenu(51), "eventGuiRoomControlOnUserMenu(51)"),
    WIN(21, IGuiRoomControl, onUserMenu(52), "eventGuiRoomControlOnMicOrderMenu(52)"),
    WIN(21, IGuiRoomControl, onManagerMenu(53), "eventGuiRoomControlOnManagerMenu(53)"),
    WIN(21, IGuiRoomControl, onRoomEvent7(54), ""),
    WIN(21, IGuiRoomControl, onSelectPlayer(55), "eventGuiRoomControlOnSelectPlayer(55)"),
    WIN(21, IGuiRoomControl, onLeaveMicOrder(), "eventGuiRoomControlOnLeaveMicOrder()"),
    WIN(21, IGuiRoomControl, onClickedUserList(), "eventGuiRoomControlOnClickedUserList()"),
    WIN(21, IGuiRoomControl, onOpen(), "eventGuiRoomControlOnShow()"),
    WIN(21, IGuiRoomControl, onClose(), "eventGuiRoomControlOnHide()"),
    // Emoticons (24), font colours (25)
    WIN(24, IGuiFaces, onSelectFace("set", "img", "f.png"), "eventGuiFacesOnSelectFace(set, img, f.png)"),
    WIN(25, IGuiFontColor, onSelectColor("FF00FF00"), "eventGuiFontColorOnSelectColor(FF00FF00)"),
    // Singer video (26)
    WIN(26, IGuiPlayerVideo, onClickedBtnGetMic(), "eventGuiVideoPlayerOnClickBtnGetMic()"),
    WIN(26, IGuiPlayerVideo, onClickedBtnGiveupMic(), "eventGuiVideoPlayerOnClickBtnGiveupMic()"),
    WIN(26, IGuiPlayerVideo, onClickedBtnMute(), "eventGuiVideoPlayerOnClickBtnMute()"),
    WIN(26, IGuiPlayerVideo, onClickedBtnTakePic(), "eventGuiVideoPlayerOnClickBtnTakePic()"),
    WIN(26, IGuiPlayerVideo, onClickedBtnVideo(), "eventGuiVideoPlayerOnClickBtnVideo()"),
    WIN(26, IGuiPlayerVideo, onSelectPlayer(61), "eventGuiVideoOnGiveGiftTo(61)"),
    WIN(26, IGuiPlayerVideo, onPlayerMenu(62), "eventGuiVideoOnShowPlayerInfo(62)"),
    // Song selection (27); the drags raise nothing
    WIN(27, IGuiSongSelect, onSelectSong(3, 1), "eventGuiSongSelectOnDownloadSong(3, 1)"),
    WIN(27, IGuiSongSelect, onOrderSong(4, 2), "eventGuiSongSelectOnOrderSong(4, 2)"),
    WIN(27, IGuiSongSelect, onDragStart(), ""),
    WIN(27, IGuiSongSelect, onDragEnd(), ""),
    // Gifts (30)
    WIN(30, IGuiGifts, onGiveGift(1, 2, 3, 4, 5, 6), "eventGuiGiftsOnGiveGift(1, 2, 3, 4, 5, 6)"),
    WIN(30, IGuiGifts, onClickedBtnRecharge(), "eventGuiOpenRechargePage()"),
    WIN(30, IGuiGifts, onClickedBtnShop(), "eventGuiOpenShop()"),
    WIN(30, IGuiGifts, onShowRoomGifts(), "eventGuiGiftsOnShowRoomGifts()"),
    WIN(30, IGuiGifts, onShowMyItems(), "eventGuiGiftsOnShowMyItems()"),
    // Player card (31)
    WIN(31, IGuiToolTip, onShowPlayer(71), "eventGuiPlayerCardOnShowPlayer(71)"),
    WIN(31, IGuiToolTip, onClickedBtn1(), ""),
    WIN(31, IGuiToolTip, onClickedBtn2(), ""),
    // Phrases (32), avatar editor (33)
    WIN(32, IGuiPhrase, onSelectPhrase("hi", intRef(1)), "eventGuiPhraseOnSelectPhrase(hi, 1)"),
    WIN(33, IGuiEditAvatar, onConfirm("nick"), "eventGuiCreateAvatarOnConfirm(nick)"),
    WIN(33, IGuiEditAvatar, onCancel(), "eventGuiCreateAvatarOnReset()"),
    WIN(33, IGuiEditAvatar, onRotateAvatar(1, 0.5f), "eventGuiCreateAvatarOnRotateAvatar(1, 0.5)"),
    WIN(33, IGuiEditAvatar, onSelectPart(81), "eventGuiCreateAvatarOnSelectPart(81)"),
    // Shop (34), by slot
    WIN(34, IGuiShop, onQueryGoods(1, 2, 3, 4, 5, "red", 7), "eventGuiShopOnQueryGoods(1, 2, 3, 4, 5, red, 7)"),
    WIN(34, IGuiShop, onTryOn(1, 2, 3, 4), "eventGuiShopOnTryOn(1, 2, 3, 4)"),
    WIN(34, IGuiShop, onBuyItem(1, 2, "to", 4, 5, 6, 7, "msg"), "eventGuiShopOnGiveGoods(1, 2, to, 4, 5, 6, 7, msg)"),
    WIN(34, IGuiShop, onAddToCart(1, "hat", 3, 4, 5, 6, "pic"), "eventGuiShopOnAddToCart(1, hat, 3, 4, 5, 6, pic)"),
    WIN(34, IGuiShop, onRemoveFromCart(9), "eventGuiShopOnQueryItemType(9)"),
    WIN(34, IGuiShop, onCartCleared(), "eventGuiShopOnClose()"),
    WIN(34, IGuiShop, onBuyCart(nullptr), "eventGuiShopOnBuyCart({})"),
    WIN(34, IGuiShop, onRotateAvatar(false, 2.5f), "eventGuiShopOnRotateAvatar(false, 2.5)"),
    WIN(34, IGuiShop, onResetAvatar(), "eventGuiShopOnResetAvatar()"),
    WIN(34, IGuiShop, onOpenPack(), "eventGuiShopOnShow()"),
    WIN(34, IGuiShop, onChangeModel(true), "eventGuiShopOnChangeGender(true)"),
    WIN(34, IGuiShop, onClickedBtnRecharge(), "eventGuiOpenRechargePage()"),
    // Bag (35), by slot; its third report raises two events
    WIN(35, IGuiPack, onQueryBag(1, 2, 3, 4, 5, "hat", 7), "eventGuiPackOnQueryBag(1, 2, 3, 4, 5, hat, 7)"),
    WIN(35, IGuiPack, onWearItem(1, 2, 3), "eventGuiPackOnWearItem(1, 2, 3)"),
    WIN(35, IGuiPack, onRotateAvatar(true, 0.25f), "eventGuiPackOnRotateAvatar(true, 0.25)"),
    WIN(35, IGuiPack, onUseItem(), "eventGuiPackOnSaveLook()"),
    WIN(35, IGuiPack, onSaveAvatar(), "eventGuiPackOnResetAvatar()"),
    WIN(35, IGuiPack, onClickedBtnRecharge(), "eventGuiPackOnClickedBtn3()"),
    WIN(35, IGuiPack, onOpenShop(), "eventGuiPackOnShow()"),
    // Gift dialog (37): three values given, three zeros
    WIN(37, IGuiGiveGifts, onGiveGift(11, 12, 13), "eventGuiGiftsOnGiveGift(11, 12, 0, 0, 0, 13)"),
    // Friend request (38), mail (39)
    WIN(38, IGuiAddFriendMsg, onAnswer(1, 91), "eventGuiAddFriendMsgOnAnswer(1, 91)"),
    WIN(39, IGuiEmail, onRequestPage(1, 2, 3), "eventGuiEmailOnRequestPage(1, 2, 3)"),
    WIN(39, IGuiEmail, onSendEmail(Gui::_tEmailSend()), "eventGuiEmailOnSendEmail({})"),
    WIN(39, IGuiEmail, onDeleteEmails(1, 2, 3, kIds), "eventGuiEmailOnDeleteEmails(1, 2, 3, {})"),
    WIN(39, IGuiEmail, onOpenEmail(5), "eventGuiEmailOnOpenEmail(5)"),
    // Item card (41), room password (42)
    WIN(41, IGuiToolTipItems, onShowItem(101), "eventGuiItemsCardOnShowItem(101)"),
    WIN(42, IGuiRoomPswConfirm, onConfirm("10.0.0.1", 6000, 7, "secret"),
        "eventGuiRoomPswConfirmOnConfirm(10.0.0.1, 6000, 7, secret)"),
    WIN(42, IGuiRoomPswConfirm, onCancel(), ""),
    // Tips (46 to 50): button 1, other buttons, the time-out
    WIN(46, IGuiMsgTips, onClickBtn(1), ""),
    WIN(46, IGuiMsgTips, onTimeout(), ""),
    WIN(47, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxLogoutOnClickBtnOK()"),
    WIN(47, IGuiMsgTips, onClickBtn(0), ""),
    WIN(47, IGuiMsgTips, onClickBtn(5), ""),
    WIN(47, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxLogoutOnClickBtnOK()"),
    WIN(48, IGuiMsgTips, onClickBtn(0), "eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(7, 0)"),
    WIN(48, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(7, 1)"),
    WIN(48, IGuiMsgTips, onClickBtn(2), "eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(7, 2)"),
    WIN(48, IGuiMsgTips, onClickBtn(3), ""),
    WIN(48, IGuiMsgTips, onClickBtn(5), ""),
    WIN(48, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(7, 0)"),
    WIN(49, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxLoginElsewhereOnClickBtnOK()"),
    WIN(49, IGuiMsgTips, onClickBtn(2), "eventGuiMsgBoxLoginElsewhereAction()"),
    WIN(49, IGuiMsgTips, onClickBtn(0), ""),
    WIN(49, IGuiMsgTips, onClickBtn(5), ""),
    WIN(49, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxLoginElsewhereOnClickBtnOK()"),
    WIN(50, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxSpeakerPaidOnClickBtnOK()"),
    WIN(50, IGuiMsgTips, onClickBtn(5), ""),
    WIN(50, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxSpeakerPaidOnClickBtnOK()"),
    // Practice rooms (52, 53), mail deletion (54)
    WIN(52, IGuiGreenRoomList, onEnterRoom(32), "eventGuiRoomListOnEnterRoom(32)"),
    WIN(52, IGuiGreenRoomList, onSearch(intRef(1), kKeys), "eventGuiGreenRoomListOnSearch(1, {})"),
    WIN(52, IGuiGreenRoomList, onClickedBtnCreateRoom(), "eventGuiGreenRoomListOnClickedBtnCreateRoom()"),
    WIN(52, IGuiGreenRoomList, onRefresh(), "eventGuiGreenRoomListOnRefresh()"),
    WIN(52, IGuiGreenRoomList, onClose(), "eventGuiGreenRoomListOnClose()"),
    WIN(53, IGuiCreateGreenRoom, onCreateRoom(IGuiCreateGreenRoom::_tCreateInfo()),
        "eventGuiCreateGreenRoomOnCreateRoom({})"),
    WIN(53, IGuiCreateGreenRoom, onCancel(), ""),
    WIN(54, IGuiConfirmDelMail, onConfirm(1, 2, 3, kIds), "eventGuiConfirmDelMailOnConfirm(1, 2, 3, {})"),
    WIN(54, IGuiConfirmDelMail, onCancel(), "eventGuiConfirmDelMailOnCancel()"),
    // Setup (55), by slot
    WIN(55, IGuiSetup, onShow(), "eventGuiSetupOnShow()"),
    WIN(55, IGuiSetup, onEnumVideoDevice(), "eventGuiSetupOnEnumVideoDevice()"),
    WIN(55, IGuiSetup, onEnumAudioDevice(), "eventGuiSetupOnEnumAudioDevice()"),
    WIN(55, IGuiSetup, onCloseVideo(), "eventGuiSetupOnClose()"),
    WIN(55, IGuiSetup, onApply(), "eventGuiSetupOnApplyVideoSet()"),
    WIN(55, IGuiSetup, onLoadSettings(), "eventGuiSetupOnReload()"),
    WIN(55, IGuiSetup, onSelectVideoDevice(2), "eventGuiSetupOnCloseSetupVideo(2)"),
    WIN(55, IGuiSetup, onSelectAudioDevice("in", "out"), "eventGuiSetupOnSetAudioDevice(in, out)"),
    WIN(55, IGuiSetup, onReverbMixChanged(40), "eventGuiSetupOnReverbMixChanged(40)"),
    WIN(55, IGuiSetup, onEnableMicEffect(true), "eventGuiSetupOnEnableMicEffect(true)"),
    WIN(55, IGuiSetup, onEnableMicMonitor(false), "eventGuiSetupOnEnableMicMonitor(false)"),
    WIN(55, IGuiSetup, onEnableAutoTone(true), "eventGuiSetupOnEnableAutoTone(true)"),
    WIN(55, IGuiSetup, onEnableSoftwareMix(false), "eventGuiSetupOnEnableSoftwareMix(false)"),
    WIN(55, IGuiSetup, onMicTestStart(), "eventGuiSetupOnMicTestStart()"),
    WIN(55, IGuiSetup, onMicTestStop(), "eventGuiSetupOnMicTestStop()"),
    WIN(55, IGuiSetup, onLevelsChanged(nullptr), "eventGuiSetupOnApplyAudioSetting({})"),
    WIN(55, IGuiSetup, onChangePassword("old", "new"), "eventGuiSetupOnChangePassword(old, new)"),
    WIN(55, IGuiSetup, onSaveNickname("nick"), "eventGuiSetupOnSaveNickname(nick)"),
    WIN(55, IGuiSetup, onShowActorChanged(), "eventGuiSetupOnApplySingSetting()"),
    // Stamps (56), ranking (57), gift statistics (58)
    WIN(56, IGuiStampBox, onUseStamp(5, 6), "eventGuiStampOnUseStamp(5, 6)"),
    WIN(57, IGuiRankingList, onRefresh(), "eventGuiRankingListOnRefresh()"),
    WIN(58, IGuiGiftStat, onShowSent(), "eventGuiGiftStatOnShowSent()"),
    WIN(58, IGuiGiftStat, onShowReceived(), "eventGuiGiftStatOnShowReceived()"),
    // Get-back tip (59), missions (60, 61)
    WIN(59, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxGetBackOnClickBtnOK()"),
    WIN(59, IGuiMsgTips, onClickBtn(2), ""),
    WIN(59, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxGetBackOnClickBtnOK()"),
    WIN(60, IGuiMissionStart, onStart(), "eventGuiMissionStartOnStart()"),
    WIN(60, IGuiMissionStart, onCancel(), "eventGuiMissionStartOnCancel()"),
    WIN(61, IGuiMissionGuide, onConfirm(3, 4), "eventGuiMissionGuideOnConfirm(3, 4)"),
    // Delete-friend tip (63): button 1 with the friend's id; the time-out nothing
    WIN(63, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxDeleteFriendOnClickBtnOK(9)"),
    WIN(63, IGuiMsgTips, onClickBtn(0), ""),
    WIN(63, IGuiMsgTips, onClickBtn(5), ""),
    WIN(63, IGuiMsgTips, onTimeout(), ""),
    // Mail tip (64)
    WIN(64, IGuiMsgTips, onClickBtn(1), ""),
    WIN(64, IGuiMsgTips, onTimeout(), ""),
    // Membership invitation (67): buttons 0 and 1, the time-out with 0
    WIN(67, IGuiMsgTips, onClickBtn(0), "eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(8, 0)"),
    WIN(67, IGuiMsgTips, onClickBtn(1), "eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(8, 1)"),
    WIN(67, IGuiMsgTips, onClickBtn(2), ""),
    WIN(67, IGuiMsgTips, onClickBtn(5), ""),
    WIN(67, IGuiMsgTips, onTimeout(), "eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(8, 0)"),
    // The friend list (window 3)
    FRIENDS(onFriendMenu(21), "eventGuiFriendListOnFriendMenu(21)"),
    FRIENDS(onBlackMenu(22), "eventGuiFriendListOnBlackMenu(22)"),
    FRIENDS(onFriendRowButton(23, 24), "eventGuiFriendListAction3(23, 24)"),
    FRIENDS(onBlackTextButton(25), "eventGuiFriendListAction4(25)"),
    FRIENDS(onSearch("who"), "eventGuiFriendListOnSearch(who)"),
    FRIENDS(onAddBlack("26"), "eventGuiFriendListOnAddBlack(26)"),
    FRIENDS(onChatTo(27), "eventGuiFriendListOnChatTo(27)"),
    FRIENDS(onShow(), "eventGuiFriendListOnShow()"),
    FRIENDS(onHide(), "eventGuiFriendListOnHide()"),
    // The scene listener
    SCENE(onSceneEvent("anim", 4), "eventSceneOnSendAnim(anim, 4)"),
    SCENE(onSingReady(), "eventSceneOnLoaded()"),
};

// Adds nothing to the shared fixture; it gives this suite its own name in the test output.
class AdapterEvents : public AdapterTest {};

// Walks through the whole table with one set of subjects. For each row it empties the recorder,
// makes the call, then compares what the current state received with the expected text. To cover a
// new report that raises at most one event, adding a row is enough.
TEST_F(AdapterEvents, EveryReportRaisesItsEventWithItsArguments) {
  // The ids have to be in place before the loop, because the rows for these tips expect them as
  // the event's first argument. Window 48 answers with 7: its time-out gives (7, 0) and its button
  // 2 gives (7, 2).
  mgr->getMsgBoxReInviteToVJMic()->setPendingId(7);
  // Window 67 gets a different number from window 48, so a tip that answered with the other one's
  // id would fail: button 1 must give (8, 1).
  mgr->getMsgBoxReInviteToJoinRoom()->setPendingId(8);
  // Window 63 passes only this id on, without the button number, so its one event reads (9).
  mgr->getMsgBoxDeleteFriend()->setPendingId(9);
  // Created directly and never registered here; the rows call it without going through the window
  // manager. It is a local of the test, and so outlives the subjects that point to it.
  CFriendList friends(&gui);
  CSceneListener sceneListener;
  // The initialisers follow the order of the fields. The lambda captures the fixture, whose lookup
  // with void as the type gives the bare pointer that WIN casts back.
  Subjects subjects{[this](int id) { return listener<void>(id); }, &friends, &sceneListener};
  for (const Row& row : kRows) {
    // All rows share the same checks below, so without this label a failure would not tell which
    // report caused it. The label ends with the iteration.
    SCOPED_TRACE(row.report);
    // Leaves only this row's calls in the recorder. Without it the second row that raises an event
    // would already find two calls and fail the count.
    kit::eventCalls().clear();
    // This is the line that runs the report, so it has to come before the recorder is read.
    // Reports without a result give 0 through run.
    EXPECT_EQ(row.call(subjects), 0);
    // A reference to the recorder's own list, not a copy. It is read only within this iteration,
    // before the next clear empties the list.
    const std::vector<kit::Call>& calls = kit::eventCalls().calls;
    // An empty expected text means that the report must be silent. Such rows guard against a
    // button or drag starting to raise an event unnoticed.
    if (*row.event == '\0') {
      // The streamed message is evaluated only when the check fails, and then the list has at
      // least one element, so front() is never called on an empty list.
      EXPECT_TRUE(calls.empty()) << calls.front().text();
      // Skips the checks below, which need exactly one call.
      continue;
    }
    // An assertion and not an expectation, because the next lines read the first element. It
    // leaves the test function, so a wrong count in one row also keeps the later rows from
    // running.
    ASSERT_EQ(calls.size(), 1u);
    // The name of the state that received the event. It also shows that no earlier row has moved
    // the machine to another state.
    EXPECT_EQ(calls[0].object, "EventState");
    // Compares name and arguments in one step. The text does not contain the receiving state,
    // which is why that is checked separately above.
    EXPECT_EQ(calls[0].text(), row.event);
  }
}

}  // namespace
}  // namespace adaptertest
