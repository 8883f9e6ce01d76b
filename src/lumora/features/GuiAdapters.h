#pragma once
// The window adapters, declared from their table (GuiAdapterTable.h). Every report goes
// through GuiAdapters::forward to one event of the current game state.
#include <type_traits>
#include <utility>

#include "lumora/features/GuiAdapterHost.h"
#include "lumora/features/GuiAdapterTable.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/DragWindow.h"

namespace GuiAdapters {

// The one calling function: raises event S on the current game state through the state
// machine's guard, which runs a transition the event requested before this returns and
// is released also when the event throws. Gives the event's result when the report has
// the event's result type, else 0.
template <class R, int S, class... A>
R forward(A&&... args) {
  if constexpr (std::is_same<R, GameEvents::Result<S>>::value) {
    return GameEvents::raise<S>(std::forward<A>(args)...);
  } else {
    GameEvents::raise<S>(std::forward<A>(args)...);
    return R();
  }
}

// The window listener interface an adapter derives from first.
template <class Adapter>
struct ListenerOf;
template <class Adapter>
using Listener = typename ListenerOf<Adapter>::type;

}  // namespace GuiAdapters

// A report's declaration in an adapter, by its row.
#define VELA_GUI_SLOT_F(result, report, params, args, event) \
  result report params override { return GuiAdapters::forward<result, GameEvents::event> args; }
#define VELA_GUI_SLOT_N(result, report, params) \
  result report params override { return result(); }
#define VELA_GUI_SLOT_S(result, report, params) result report params override;
#define VELA_GUI_SLOTS(adapter) VELA_GUI_SLOTS_##adapter(VELA_GUI_SLOT_F, VELA_GUI_SLOT_N, VELA_GUI_SLOT_S)

// The adapters without data of their own.
#define VELA_GUI_DECLARE_ADAPTER_PLAIN(adapter, window) \
  class adapter : public window::IListener {            \
   public:                                              \
    VELA_GUI_SLOTS(adapter)                             \
  };
#define VELA_GUI_DECLARE_ADAPTER_OWN(adapter, window)
#define VELA_GUI_DECLARE_ADAPTER(adapter, window, kind) VELA_GUI_DECLARE_ADAPTER_##kind(adapter, window)
VELA_GUI_ADAPTERS(VELA_GUI_DECLARE_ADAPTER)
#undef VELA_GUI_DECLARE_ADAPTER

// The system menu bar drags the main window every frame and minimises it.
class CGuiSystemMenu : public IGuiSystemMenu::IListener {
 public:
  // The window the drag moves; not owned.
  explicit CGuiSystemMenu(IDragWindow* window) : m_window(window) {}
  VELA_GUI_SLOTS(CGuiSystemMenu)
  void updateDrag(float seconds);
  bool dragging() const { return m_drag.dragging(); }

 private:
  IDragWindow* m_window;
  CWindowDrag m_drag;
};

// The song selection drags the main window too; the manager steps it every 0.2 seconds.
class CGuiSongSelect : public IGuiSongSelect::IListener {
 public:
  explicit CGuiSongSelect(IDragWindow* window) : m_window(window) {}
  VELA_GUI_SLOTS(CGuiSongSelect)
  void updateDrag(float seconds);
  bool dragging() const { return m_drag.dragging(); }

 private:
  IDragWindow* m_window;
  CWindowDrag m_drag;
};

// The adapters that refresh their windows on the message centre's messages; they reach
// the window manager and the scene through their adapter manager.
#define VELA_GUI_DECLARE_MSG_ADAPTER(adapter, window)            \
  class adapter : public window::IListener, public CMsgHandler { \
   public:                                                       \
    explicit adapter(IGuiAdapterHost* mgr) : m_mgr(mgr) {}       \
    VELA_GUI_SLOTS(adapter)                                      \
    void onMsg(int msgId, CDataPack& pack) override;             \
                                                                 \
   private:                                                      \
    IGuiAdapterHost* m_mgr;                                      \
  };
VELA_GUI_DECLARE_MSG_ADAPTER(CGuiRoomControl, IGuiRoomControl)
VELA_GUI_DECLARE_MSG_ADAPTER(CGuiSpeaker, IGuiSpeaker)
VELA_GUI_DECLARE_MSG_ADAPTER(CGuiMyInfo, IGuiMyInfo)
VELA_GUI_DECLARE_MSG_ADAPTER(CGuiPack, IGuiPack)
VELA_GUI_DECLARE_MSG_ADAPTER(CGuiGifts, IGuiGifts)
#undef VELA_GUI_DECLARE_MSG_ADAPTER

// Has the message handler's base but keeps its empty onMsg; never added to the centre.
class CGuiGiveGifts : public IGuiGiveGifts::IListener, public CMsgHandler {
 public:
  VELA_GUI_SLOTS(CGuiGiveGifts)
};

// The tips that answer for someone: whoever shows the tip sets the id first.
#define VELA_GUI_DECLARE_PENDING_ADAPTER(adapter)   \
  class adapter : public IGuiMsgTips::IListener {   \
   public:                                          \
    VELA_GUI_SLOTS(adapter)                         \
    void setPendingId(int id) { m_pendingId = id; } \
    int pendingId() const { return m_pendingId; }   \
                                                    \
   private:                                         \
    int m_pendingId = 0;                            \
  };
VELA_GUI_DECLARE_PENDING_ADAPTER(CGuiMsgBoxReInviteToVJMic)
VELA_GUI_DECLARE_PENDING_ADAPTER(CGuiMsgBoxReInviteToJoinRoom)
VELA_GUI_DECLARE_PENDING_ADAPTER(CGuiMsgBoxDeleteFriend)
#undef VELA_GUI_DECLARE_PENDING_ADAPTER

#define VELA_GUI_LISTENER_OF(adapter, window, kind) \
  template <>                                       \
  struct GuiAdapters::ListenerOf<adapter> {         \
    typedef window::IListener type;                 \
  };
VELA_GUI_ADAPTERS(VELA_GUI_LISTENER_OF)
#undef VELA_GUI_LISTENER_OF
