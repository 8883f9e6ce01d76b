/*
 * Runs a hierarchical state machine: a request names a target state, and the machine leaves and
 * enters states along the tree until no request is left. Starting a state only records the target
 * and its initializer; the loop then exits up to a common ancestor, enters down to the target and
 * runs the initializer, which may record the next request. At most one request is pending at a
 * time, and the machine owns its initializer until it is destroyed. State objects learn their
 * instance through a thread-local pointer that is set only while they are being constructed.
 */
#include "lumora/frame/StateMachine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "lumora/frame/ChannelLog.h"

namespace StateMachine {

namespace {
_DefaultInitializer g_defaultInitializer;
_HistoryInitializer g_historyInitializer;
_EmptyBox g_emptyBox;
}  // namespace

void _logError(const std::string& text) { Frame::gameLog().error(text); }
void _logInfo(const std::string& text) { Frame::gameLog().info(text); }

// __cxa_demangle returns malloc memory, hence the free deleter. A name it cannot read is returned
// as it came.
std::string _demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

_EmptyBox* _getEmptyBox() { return &g_emptyBox; }
_Initializer* _defaultInitializer() { return &g_defaultInitializer; }
_Initializer* _historyInitializer() { return &g_historyInitializer; }

void _DefaultInitializer::execute(_StateInstance& instance) { instance.init(false); }
void _HistoryInitializer::execute(_StateInstance& instance) { instance.init(true); }

// ---------------------------------------------------------------------------------------
thread_local _StateInstance* _StateBase::s_constructing = nullptr;

// Reads the instance that _constructStateObject has just published, so derived states need no
// constructor argument for it.
_StateBase::_StateBase() : m_self(s_constructing) {}

void _StateBase::_setInstance(_StateInstance& instance) { instance.machine().m_current = &instance; }

void _StateBase::_shutdown() {
  _MachineBase& machine = _machine();
  machine.setPendingState(machine.rootInstance(), _defaultInitializer());
}

// ---------------------------------------------------------------------------------------
_StateInstance::_StateInstance(_MachineBase& machine, _StateInstance* parent) : m_machine(machine), m_parent(parent) {
  m_name[0] = '\0';
}

_StateInstance::~_StateInstance() { delete m_stateObject; }

// A name that does not fit with its terminator becomes empty instead of being cut short.
void _StateInstance::setName(const char* name) {
  const size_t length = name ? std::strlen(name) : 0;
  if (length >= sizeof(m_name)) {
    m_name[0] = '\0';
    return;
  }
  std::memcpy(m_name, name, length + 1);
}

// The previous pointer is put back, also on an exception, so that constructing one state object
// inside another leaves the outer one with its own instance.
void _StateInstance::_constructStateObject() {
  _StateInstance* outer = _StateBase::s_constructing;
  _StateBase::s_constructing = this;
  try {
    m_stateObject = _newStateObject();
  } catch (...) {
    _StateBase::s_constructing = outer;
    throw;
  }
  _StateBase::s_constructing = outer;
}

_StateBase* _StateInstance::stateObject() const {
  if (!m_stateObject) _logError("stateObject() : the state object is null");
  return m_stateObject;
}

void* _StateInstance::box() const {
  if (!m_box) _logError("box() : Box is null");
  return m_box;
}

// A box already held is never replaced; the call only logs. Storage kept in m_place is given back
// as raw memory, without running a destructor.
void _StateInstance::setBox(void* box) {
  if (m_box) {
    _logError("setBox() : Box is not null");
    return;
  }
  if (m_place) {
    ::operator delete(m_place);
    m_place = nullptr;
  }
  m_box = box;
}

bool _StateInstance::isChild(const _StateInstance* other) const {
  for (const _StateInstance* i = this; i; i = i->m_parent)
    if (i == other) return true;
  return false;
}

// Unlike isChild, which counts a state as its own child, this starts the search at the parent.
bool _StateInstance::isStrictChild(const _StateInstance* other) const { return m_parent && m_parent->isChild(other); }

_StateInstance* _StateInstance::boxOwner() {
  for (_StateInstance* i = this; i; i = i->m_parent)
    if (i->hasOwnBox()) return i;
  return nullptr;
}

// The box comes first so that the state's entry code can already use it.
void _StateInstance::entry() {
  createBox();
  if (m_stateObject) m_stateObject->entry();
}

void _StateInstance::exit() {
  if (m_stateObject) m_stateObject->exit();
  // The empty box is one shared static object and must not be released.
  if (m_box == _getEmptyBox()) return;
  if (m_stateObject)
    m_stateObject->_releaseBox(*this);
  else
    deleteBox();
}

// The remembered child is used once, then forgotten. It is requested with the default initializer,
// so it starts from its own default and not from its own history.
void _StateInstance::init(bool history) {
  if (history && m_history) {
    _StateInstance* child = m_history;
    m_history = nullptr;
    m_machine.setPendingState(*child, _defaultInitializer());
    return;
  }
  m_history = nullptr;
  if (m_stateObject) m_stateObject->init();
}

// ---------------------------------------------------------------------------------------
_RootInstance::_RootInstance(_MachineBase& machine) : _StateInstance(machine, nullptr) {
  setName("Root");
  _constructStateObject();
}

_StateBase* _RootInstance::_newStateObject() { return new _StateBase(); }

// ---------------------------------------------------------------------------------------
_MachineBase::_MachineBase(int stateCount) {
  m_instances.assign(stateCount > 1 ? stateCount : 1, nullptr);
  m_instances[0] = new _RootInstance(*this);
}

_MachineBase::~_MachineBase() {
  for (int id = static_cast<int>(m_instances.size()) - 1; id >= 0; --id) {
    delete m_instances[id];
    m_instances[id] = nullptr;
  }
  if (m_pendingInit) m_pendingInit->destroy();
}

void _MachineBase::setInstance(int id, _StateInstance* instance) {
  if (id < 0) return;
  if (id >= static_cast<int>(m_instances.size())) m_instances.resize(id + 1, nullptr);
  m_instances[id] = instance;
}

// Takes over the initializer: it is kept with the request or destroyed here. The first request
// wins; a different one made while it is pending is dropped, and repeating the same pair changes
// nothing.
void _MachineBase::setPendingState(_StateInstance& target, _Initializer* init) {
  if (!m_pending || (m_pending == &target && m_pendingInit == init)) {
    m_pending = &target;
    m_pendingInit = init;
    return;
  }
  init->destroy();
}

void _MachineBase::start(const Alias& alias) {
  Key key = alias.initializer()->adapt(alias.key());
  if (!key) return;
  _StateInstance& target = key->instanceGenerator(*this);
  setPendingState(target, alias.initializer()->clone());
  const bool wasBusy = m_busy;
  m_busy = true;
  rattleOn();
  m_busy = wasBusy;
}

// Makes the root current first, because rattleOn expects a current state to leave from.
void _MachineBase::_startRoot(const Alias& alias) {
  m_instances[0]->stateObject()->_setInstance(*m_instances[0]);
  start(alias);
}

void _MachineBase::rattleOn() {
  if (!m_current) _logError("Current state is null");
  const bool wasBusy = m_busy;
  m_busy = true;
  while (m_pending) {
    _StateInstance* target = m_pending;
    _StateInstance* left = m_current;
    _logInfo(std::string("_MachineBase::rattleOn() ") + (left ? left->name() : ""));

    // Exit up to the first strict ancestor of the target; the root is never left.
    _StateInstance* stop = left;
    // The ancestor must be strict, so a target that is current, or a parent of the current state,
    // is itself left and entered again. With Root/A/B current and A as target, B and A exit, and
    // then A enters.
    while (stop && stop->parent()) {
      if (target->isStrictChild(stop)) break;
      _StateInstance* parent = stop->parent();
      stop->exit();
      if (parent->m_stateObject) parent->m_stateObject->_noteHistory(*parent, *stop, *left);
      stop = parent;
    }

    target->stateObject()->_setInstance(*target);

    // Enter from below the stop down to the target.
    if (target->parent()) {
      std::vector<_StateInstance*> path;
      for (_StateInstance* i = target; i && i != stop && i->parent(); i = i->parent()) path.push_back(i);
      for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->entry();
    }

    _Initializer* init = m_pendingInit;
    // The request is cleared before the initializer runs, because the initializer may request a
    // further state, which setPendingState would otherwise drop. The loop then picks that one up.
    m_pending = nullptr;
    m_pendingInit = nullptr;
    if (init) {
      init->execute(*target);
      init->destroy();
    }
  }
  m_busy = wasBusy;
}

void _MachineBase::_shutdown() {
  // An open request has to go first, or it would win over the request for the root that the
  // state's _shutdown makes.
  if (m_pendingInit) m_pendingInit->destroy();
  m_pending = nullptr;
  m_pendingInit = nullptr;
  if (m_current && m_current->m_stateObject) {
    m_current->m_stateObject->_shutdown();
    const bool wasBusy = m_busy;
    m_busy = true;
    rattleOn();
    m_busy = wasBusy;
  }
  m_current = nullptr;
}

void* _MachineBase::box() const {
  if (!m_current) {
    _logError("box() : Current state is null");
    return nullptr;
  }
  // Climbs to the state directly below the root, whose box serves the whole branch. With the root
  // itself current there is no such state and the result is null.
  _StateInstance* i = m_current;
  while (i->parent() && i->parent()->parent()) i = i->parent();  // the top state
  return i->parent() ? i->box() : nullptr;
}

}  // namespace StateMachine
