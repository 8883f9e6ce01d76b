#include "lumora/features/CGuiMgr.h"

#include <type_traits>

#include "gui/IGuiMgr.h"
#include "lumora/features/GuiAdapters.h"

namespace {

// The song selection's drag step runs once this much time has gathered; the small
// tolerance lets frame times whose float sum falls just short of it (five of 0.04
// seconds) reach it.
const float kSongSelectDragPeriod = 0.2f;
const float kDragPeriodTolerance = 1e-4f;

// The adapters' constructor arguments: the drag window for the two that drag, the
// manager for the message handlers, nothing for the others.
template <class Adapter>
std::unique_ptr<Adapter> make(CGuiMgr* mgr, IDragWindow* window) {
  if constexpr (std::is_constructible<Adapter, IDragWindow*>::value) {
    (void)mgr;
    return std::make_unique<Adapter>(window);
  } else if constexpr (std::is_constructible<Adapter, IGuiAdapterHost*>::value) {
    (void)window;
    return std::make_unique<Adapter>(static_cast<IGuiAdapterHost*>(mgr));
  } else {
    (void)mgr;
    (void)window;
    return std::make_unique<Adapter>();
  }
}

}  // namespace

CGuiMgr::CGuiMgr(ISceneBase* scene, IGuiMgr* gui, IDragWindow* window) : m_scene(scene), m_gui(gui) {
  if (!window) {
    m_frameWindow = std::make_unique<CFrameDragWindow>();
    window = m_frameWindow.get();
  }
#define VELA_GUI_MAKE_ADAPTER(adapter, windowType, kind) m_##adapter = make<adapter>(this, window);
  VELA_GUI_ADAPTERS(VELA_GUI_MAKE_ADAPTER)
#undef VELA_GUI_MAKE_ADAPTER
}

CGuiMgr::~CGuiMgr() {
#define VELA_GUI_DELETE_ADAPTER(adapter, window, kind) m_##adapter.reset();
  VELA_GUI_ADAPTERS(VELA_GUI_DELETE_ADAPTER)
#undef VELA_GUI_DELETE_ADAPTER
  m_scene = nullptr;
  m_gui = nullptr;
}

void CGuiMgr::registerListeners(IGuiMgr* gui) {
  // A window takes its listener interface, the adapter's first base.
#define VELA_GUI_REGISTER(windowId, adapter, operation) \
  gui->operation(windowId, static_cast<GuiAdapters::Listener<adapter>*>(m_##adapter.get()));
  if (gui) {
    VELA_GUI_REGISTRATIONS(VELA_GUI_REGISTER)
  }
#undef VELA_GUI_REGISTER
  CMsgCenter* centre = CMsgCenter::getSingletonPtr();
  if (!centre) return;
  for (CMsgHandler* handler : messageHandlers()) centre->addHandler(handler);
}

void CGuiMgr::unregisterListeners() {
  CMsgCenter* centre = CMsgCenter::getSingletonPtr();
  if (!centre) return;
  for (CMsgHandler* handler : messageHandlers()) centre->removeHandler(handler);
}

std::vector<CMsgHandler*> CGuiMgr::messageHandlers() const {
  return {m_CGuiRoomControl.get(), m_CGuiMyInfo.get(), m_CGuiPack.get(), m_CGuiGifts.get(), m_CGuiSpeaker.get()};
}

void CGuiMgr::update(float elapsedSeconds) {
  m_CGuiSystemMenu->updateDrag(elapsedSeconds);
  m_dragClock += elapsedSeconds;
  if (m_dragClock + kDragPeriodTolerance < kSongSelectDragPeriod) return;
  if (m_CGuiSongSelect) m_CGuiSongSelect->updateDrag(elapsedSeconds);
  m_dragClock = 0;
}
