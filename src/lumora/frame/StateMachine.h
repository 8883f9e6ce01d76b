#pragma once
// Hierarchical state machines.
//
// A state is a class derived from its parent state through Link<State, Parent>; a top
// state derives from TopBase<Top>. Events are virtual operations of the top state that
// substates override. Callers reach the current state through the machine's guard:
//
//   StateMachine::Machine<CTop> machine;
//   machine->eventSomething(1);
//
// A state requests a transition with setState<Target>(args...); it is performed when the
// outermost guarded call returns: exits up to the common ancestor, entries down to the
// target, then the target's init overload with the request's arguments.
//
// A state may declare `struct Box`: a record constructed at each entry of the state and
// destroyed at its exit. A state without its own Box reaches the nearest ancestor's box.
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace StateMachine {

class _MachineBase;
class _StateInstance;
class _StateBase;
class _Initializer;

// Log lines of the framework go to the common manager's log.
void _logError(const std::string& text);
void _logInfo(const std::string& text);
// The readable name of a type_info name.
std::string _demangle(const char* mangled);

// One static record per state class.
struct _KeyData {
  typedef _StateInstance& (*Generator)(_MachineBase& machine);
  typedef bool (*Predicate)(const _KeyData* key);
  typedef const char* (*NameFn)();
  Generator instanceGenerator;
  Predicate childPredicate;
  NameFn name;
  int id;
};
typedef const _KeyData* Key;

// The box of states that declare none; one object shared by all of them.
struct _EmptyBox {};
_EmptyBox* _getEmptyBox();

// ---------------------------------------------------------------------------------------
// Initializers: what runs on the target state once a transition has entered it.
class _Initializer {
 public:
  virtual ~_Initializer() = default;
  // The initializer kept with a pending target: a copy, or the object itself when static.
  virtual _Initializer* clone() = 0;
  // Deletes a copy; nothing for a static initializer.
  virtual void destroy() = 0;
  virtual Key adapt(Key key) { return key; }
  virtual void execute(_StateInstance& instance) = 0;
};

class _StaticInitializer : public _Initializer {
 public:
  _Initializer* clone() override { return this; }
  void destroy() override {}
};

// The argument-less init.
class _DefaultInitializer : public _StaticInitializer {
 public:
  void execute(_StateInstance& instance) override;
};

// The init with history: a remembered child becomes the next target.
class _HistoryInitializer : public _StaticInitializer {
 public:
  void execute(_StateInstance& instance) override;
};

_Initializer* _defaultInitializer();
_Initializer* _historyInitializer();

// Holds copies of the transition's arguments and calls S's matching init overload.
template <class S, class... A>
class _InitializerArgs : public _Initializer {
 public:
  explicit _InitializerArgs(const A&... args) : m_args(args...) {}
  _Initializer* clone() override { return new _InitializerArgs(*this); }
  void destroy() override { delete this; }
  void execute(_StateInstance& instance) override;

 private:
  std::tuple<A...> m_args;
};

template <class S, class A1>
using _Initializer1 = _InitializerArgs<S, A1>;
template <class S, class A1, class A2>
using _Initializer2 = _InitializerArgs<S, A1, A2>;
template <class S, class A1, class A2, class A3>
using _Initializer3 = _InitializerArgs<S, A1, A2, A3>;
template <class S, class A1, class A2, class A3, class A4>
using _Initializer4 = _InitializerArgs<S, A1, A2, A3, A4>;
template <class S, class A1, class A2, class A3, class A4, class A5>
using _Initializer5 = _InitializerArgs<S, A1, A2, A3, A4, A5>;

// Stored argument type: texts given as character pointers are kept as std::string.
template <class T>
struct _StoreType {
  typedef std::decay_t<T> D;
  typedef std::conditional_t<std::is_same<D, char*>::value || std::is_same<D, const char*>::value, std::string, D> type;
};

// ---------------------------------------------------------------------------------------
// Names a target state and carries its initializer.
class Alias {
 public:
  explicit Alias(Key key, _Initializer* init = _defaultInitializer()) : m_key(key), m_init(init) {}
  Alias(const Alias& other) : m_key(other.m_key), m_init(other.m_init->clone()) {}
  Alias& operator=(const Alias& other) {
    if (this != &other) {
      _Initializer* copy = other.m_init->clone();
      m_init->destroy();
      m_init = copy;
      m_key = other.m_key;
    }
    return *this;
  }
  ~Alias() { m_init->destroy(); }
  Key key() const { return m_key; }
  _Initializer* initializer() const { return m_init; }

 private:
  Key m_key;
  _Initializer* m_init;
};

// ---------------------------------------------------------------------------------------
// One record per state class and machine.
class _StateInstance {
 public:
  _StateInstance(_MachineBase& machine, _StateInstance* parent);
  virtual ~_StateInstance();
  _StateInstance(const _StateInstance&) = delete;
  _StateInstance& operator=(const _StateInstance&) = delete;

  virtual int id() const = 0;
  virtual Key key() const = 0;
  virtual const char* name() const { return m_name; }
  // A new instance of this state class for `machine` under `parent`.
  virtual _StateInstance* create(_MachineBase& machine, _StateInstance* parent) const = 0;
  virtual void createBox() = 0;
  virtual void deleteBox() = 0;

  _MachineBase& machine() const { return m_machine; }
  _StateInstance* parent() const { return m_parent; }
  _StateBase* stateObject() const;
  void* box() const;
  void* rawBox() const { return m_box; }
  void setBox(void* box);
  // True when `other` is this instance or one of its ancestors.
  bool isChild(const _StateInstance* other) const;
  // True when `other` is one of this instance's ancestors (not this instance).
  bool isStrictChild(const _StateInstance* other) const;
  // The nearest instance, this one or an ancestor, whose state declares its own box.
  _StateInstance* boxOwner();
  virtual bool hasOwnBox() const = 0;

  _StateInstance* history() const { return m_history; }
  void setHistory(_StateInstance* child) { m_history = child; }

  void entry();
  void exit();
  void init(bool history);

 protected:
  void setName(const char* name);
  void _constructStateObject();
  virtual _StateBase* _newStateObject() = 0;

  _MachineBase& m_machine;
  _StateBase* m_stateObject = nullptr;
  _StateInstance* m_history = nullptr;
  _StateInstance* m_parent;
  void* m_box = nullptr;
  void* m_place = nullptr;  // storage of a former box, reused at the next entry
  char m_name[64];

  friend class _MachineBase;
};

// ---------------------------------------------------------------------------------------
// The base of every state class.
class _StateBase {
 public:
  _StateBase();
  virtual ~_StateBase() = default;
  _StateBase(const _StateBase&) = delete;
  _StateBase& operator=(const _StateBase&) = delete;

  // Makes `instance` the machine's current state.
  virtual void _setInstance(_StateInstance& instance);
  // Asks for the transition to the root that ends the machine.
  virtual void _shutdown();
  // History hook: `self` is this state's instance, `child` the child just left and `deep`
  // the state that was current. Empty unless a state keeps a history.
  virtual void _saveHistory(_StateInstance& self, _StateInstance& child, _StateInstance& deep) {
    (void)self;
    (void)child;
    (void)deep;
  }

 protected:
  virtual void exit() {}
  virtual void entry() {}
  virtual void init() {}

 public:
  // Release box: the instance's box goes back to its place when the state is left.
  virtual void _releaseBox(_StateInstance& instance) { instance.deleteBox(); }
  // Note history: `parent` was left through `child`; `deep` was the current state.
  virtual void _noteHistory(_StateInstance& parent, _StateInstance& child, _StateInstance& deep) {
    _saveHistory(parent, child, deep);
  }

 protected:
  // Keeps `child` as the history of `self`; call from an overridden _saveHistory.
  static void _keepHistory(_StateInstance& self, _StateInstance& child) { self.setHistory(&child); }

 public:
  // Requests a transition to S whose init overload receives copies of `args`.
  template <class S, class... A>
  void setState(const A&... args);
  // Requests a transition to S that resumes S's remembered child, if any.
  template <class S>
  void setStateHistory();

  _MachineBase& _machine() const { return m_self->machine(); }
  _StateInstance& _instance() const { return *m_self; }

 private:
  _StateInstance* m_self;  // the instance of the most derived state

  static thread_local _StateInstance* s_constructing;

  friend class _StateInstance;
  friend class _MachineBase;
  template <class T>
  friend class TopBase;
  template <class S, class P>
  friend class Link;
  friend class _DefaultInitializer;
};

// ---------------------------------------------------------------------------------------
// The machine core.
class _MachineBase {
 public:
  _MachineBase(const _MachineBase&) = delete;
  _MachineBase& operator=(const _MachineBase&) = delete;

  _StateInstance* current() const { return m_current; }
  _StateInstance* pending() const { return m_pending; }
  _StateInstance& rootInstance() { return *m_instances[0]; }
  _StateInstance* instance(int id) const {
    return id >= 0 && id < static_cast<int>(m_instances.size()) ? m_instances[id] : nullptr;
  }
  void setInstance(int id, _StateInstance* instance);

  // Records a transition request; the first request wins until it has run.
  void setPendingState(_StateInstance& target, _Initializer* init);
  // Requests the alias's target and runs the transitions at once.
  void start(const Alias& alias);
  // Performs pending transitions until none is left.
  void rattleOn();

  // True while a guarded call or the transition loop is running.
  bool busy() const { return m_busy; }
  void setBusy(bool busy) { m_busy = busy; }

  // The top state's box.
  void* box() const;

 protected:
  explicit _MachineBase(int stateCount);
  ~_MachineBase();
  void _startRoot(const Alias& alias);
  void _shutdown();

  _StateInstance* m_current = nullptr;
  _StateInstance* m_pending = nullptr;
  _Initializer* m_pendingInit = nullptr;
  std::vector<_StateInstance*> m_instances;
  bool m_busy = false;

  friend class _StateBase;
};

// The root of every machine: id 0, no parent, no box, nothing on entry or exit.
class _RootInstance : public _StateInstance {
 public:
  explicit _RootInstance(_MachineBase& machine);
  int id() const override { return 0; }
  Key key() const override { return nullptr; }
  _StateInstance* create(_MachineBase& machine, _StateInstance*) const override { return new _RootInstance(machine); }
  void createBox() override {}
  void deleteBox() override {}
  bool hasOwnBox() const override { return false; }

 protected:
  _StateBase* _newStateObject() override;
};

// Ids of one family of states: the root is 0, the others count from 1.
template <class Top>
struct _Family {
  static int& counter() {
    static int value = 1;
    return value;
  }
};

template <class S>
class _SubstateInstance;

// Stands for the parent of a top state: the root, which has no box.
template <class T>
struct _TopParentTag {
  typedef _EmptyBox Box;
};

// ---------------------------------------------------------------------------------------
// Base of a machine's top state.
template <class T>
class TopBase : public _StateBase {
 public:
  typedef T _Top;
  typedef _EmptyBox Box;
  typedef _TopParentTag<T> _Parent;

  TopBase() : m_instance(_findLevel(key())) {}

  static Key key();
  static bool isChild(Key other) { return other == key(); }
  static _StateInstance& getInstance(_MachineBase& machine);
  static const char* _stateName();
  static _StateInstance* _parentInstance(_MachineBase& machine) { return &machine.rootInstance(); }

  auto* box() {
    _StateInstance* owner = m_instance.boxOwner();
    return static_cast<typename T::Box*>(owner ? owner->box() : nullptr);
  }

 protected:
  void exit() override {}
  void entry() override {}
  void init() override {}
  void _saveHistory(_StateInstance&, _StateInstance&, _StateInstance&) override {}

  static _StateInstance& _findLevel(Key key);
  _StateInstance& m_instance;

 private:
  static const int s_registered;
};

// ---------------------------------------------------------------------------------------
// Ties state S to its parent state P.
template <class S, class P>
class Link : public P {
 public:
  typedef typename P::_Top _Top;
  typedef P _Parent;

  Link() : m_instance(TopBase<_Top>::_findLevel(key())) {}

  static Key key();
  static bool isChild(Key other) { return other == key() || P::isChild(other); }
  static _StateInstance& getInstance(_MachineBase& machine);
  static const char* _stateName();
  static _StateInstance* _parentInstance(_MachineBase& machine) { return &P::getInstance(machine); }

  auto* box() {
    _StateInstance* owner = m_instance.boxOwner();
    return static_cast<typename S::Box*>(owner ? owner->box() : nullptr);
  }

 protected:
  // Entry, exit, init and the history hook are not inherited from the parent state.
  void exit() override {}
  void entry() override {}
  void init() override {}
  void _saveHistory(_StateInstance&, _StateInstance&, _StateInstance&) override {}

  _StateInstance& m_instance;

 private:
  static const int s_registered;
};

// S's instance: knows S's box type and creates S's object.
template <class S>
class _SubstateInstance : public _StateInstance {
 public:
  typedef typename S::Box Box;
  typedef typename S::_Parent::Box ParentBox;
  static constexpr bool kOwnBox = !std::is_same<Box, ParentBox>::value;

  _SubstateInstance(_MachineBase& machine, _StateInstance* parent) : _StateInstance(machine, parent) {
    if (!parent) _logError("_SubstateInstance() : parent is null");
    setName(S::_stateName());
    _constructStateObject();
  }
  ~_SubstateInstance() override {
    if (kOwnBox && m_box) {
      static_cast<Box*>(m_box)->~Box();
      ::operator delete(m_box);
      m_box = nullptr;
    }
    if (m_place) {
      ::operator delete(m_place);
      m_place = nullptr;
    }
  }

  int id() const override { return S::key()->id; }
  Key key() const override { return S::key(); }
  bool hasOwnBox() const override { return kOwnBox; }
  _StateInstance* create(_MachineBase& machine, _StateInstance* parent) const override {
    return new _SubstateInstance<S>(machine, parent);
  }

  void createBox() override {
    if (m_box) return;
    if (!kOwnBox) {
      m_box = _getEmptyBox();
      return;
    }
    void* memory = m_place ? m_place : ::operator new(sizeof(Box));
    m_place = nullptr;
    try {
      m_box = new (memory) Box();
    } catch (...) {
      m_place = memory;
      throw;
    }
  }

  void deleteBox() override {
    if (!m_box) {
      _logError("deleteBox() : Box is null");
      return;
    }
    if (!kOwnBox) return;
    _deleteBox();
  }

 protected:
  _StateBase* _newStateObject() override { return new S(); }

 private:
  // Destroys the box and keeps its storage for the next entry.
  void _deleteBox() {
    if (m_place) {
      _logError("_deleteBox() : place is not null");
      ::operator delete(m_place);
      m_place = nullptr;
    }
    static_cast<Box*>(m_box)->~Box();
    m_place = m_box;
    m_box = nullptr;
  }
};

// ---------------------------------------------------------------------------------------
// The guard returned by Machine::operator->; runs pending transitions when it ends.
template <class Top>
class _CallGuard {
 public:
  _CallGuard(_MachineBase& machine, bool armed) : m_machine(machine), m_armed(armed) {
    if (m_armed) m_machine.setBusy(true);
  }
  _CallGuard(const _CallGuard&) = delete;
  _CallGuard& operator=(const _CallGuard&) = delete;
  ~_CallGuard() {
    if (!m_armed) return;
    m_machine.rattleOn();
    m_machine.setBusy(false);
  }
  Top* operator->() const;
  bool armed() const { return m_armed; }

 private:
  _MachineBase& m_machine;
  bool m_armed;
};

// ---------------------------------------------------------------------------------------
// A machine over the top state Top.
template <class Top>
class Machine : public _MachineBase {
 public:
  typedef typename Top::Box TopBox;

  // Starts at the alias's state. `box`, allocated with new, becomes the top state's box.
  explicit Machine(const Alias& alias = Alias(Top::key()), TopBox* box = nullptr)
      : _MachineBase(_Family<Top>::counter()) {
    _StateInstance& top = Top::getInstance(*this);
    if (box) top.setBox(box);
    _startRoot(alias);
  }
  ~Machine() { _shutdown(); }

  // The guard through which one event operation of the current state is called.
  _CallGuard<Top> operator->() {
    bool armed = true;
    if (!m_current) {
      _logError("operator->() : Current state is null");
      armed = false;
    } else if (m_pending) {
      _logError("operator->() : Pending state is not null");
      armed = false;
    } else if (busy()) {
      armed = false;  // an outer guarded call runs the transitions when it returns
    }
    return _CallGuard<Top>(*this, armed);
  }

  // Calls one event operation of the current state and gives its result; skipped, with a
  // value-initialised result, when there is none.
  template <class R, class C, class... P, class... A>
  R dispatch(R (C::*event)(P...), A&&... args) {
    _CallGuard<Top> guard = operator->();
    if (!m_current || m_current == &rootInstance()) return R();
    return (static_cast<Top*>(m_current->stateObject())->*event)(std::forward<A>(args)...);
  }

  TopBox* box() const { return static_cast<TopBox*>(_MachineBase::box()); }

  // True when the current state is S.
  template <class S>
  bool isCurrent() const {
    return m_current && m_current->key() == S::key();
  }
  // True when the current state is S or one of its substates.
  template <class S>
  bool isIn() const {
    return m_current && m_current->key() && m_current->key()->childPredicate(S::key());
  }
  const char* currentName() const { return m_current ? m_current->name() : ""; }
};

// ---------------------------------------------------------------------------------------
// Template definitions.

template <class Top>
Top* _CallGuard<Top>::operator->() const {
  _StateInstance* current = m_machine.current();
  // Without a current state (or at the root) the top state's object stands in.
  if (!current || current == &m_machine.rootInstance()) current = &Top::getInstance(m_machine);
  return static_cast<Top*>(current->stateObject());
}

template <class S, class... A>
void _InitializerArgs<S, A...>::execute(_StateInstance& instance) {
  S* state = static_cast<S*>(instance.stateObject());
  if (!state) return;
  std::apply([state](A&... args) { state->init(args...); }, m_args);
}

template <class S, class... A>
void _StateBase::setState(const A&... args) {
  _MachineBase& machine = _machine();
  _StateInstance& target = S::getInstance(machine);
  if constexpr (sizeof...(A) == 0) {
    machine.setPendingState(target, _defaultInitializer());
  } else {
    machine.setPendingState(target, new _InitializerArgs<S, typename _StoreType<A>::type...>(args...));
  }
}

template <class S>
void _StateBase::setStateHistory() {
  _MachineBase& machine = _machine();
  machine.setPendingState(S::getInstance(machine), _historyInitializer());
}

template <class T>
_StateInstance& TopBase<T>::_findLevel(Key key) {
  _StateInstance* i = _StateBase::s_constructing;
  while (i && i->key() != key) i = i->parent();
  return *i;
}

template <class T>
const char* TopBase<T>::_stateName() {
  static const std::string name = _demangle(typeid(T).name());
  return name.c_str();
}

template <class T>
Key TopBase<T>::key() {
  static const _KeyData data = {&TopBase<T>::getInstance, &TopBase<T>::isChild, &TopBase<T>::_stateName,
                                _Family<T>::counter()++};
  (void)s_registered;
  return &data;
}

template <class T>
const int TopBase<T>::s_registered = TopBase<T>::key()->id;

template <class T>
_StateInstance& TopBase<T>::getInstance(_MachineBase& machine) {
  const int id = key()->id;
  _StateInstance* instance = machine.instance(id);
  if (!instance) {
    instance = new _SubstateInstance<T>(machine, _parentInstance(machine));
    machine.setInstance(id, instance);
  }
  return *instance;
}

template <class S, class P>
const char* Link<S, P>::_stateName() {
  static const std::string name = _demangle(typeid(S).name());
  return name.c_str();
}

template <class S, class P>
Key Link<S, P>::key() {
  static const _KeyData data = {&Link<S, P>::getInstance, &Link<S, P>::isChild, &Link<S, P>::_stateName,
                                _Family<_Top>::counter()++};
  (void)s_registered;
  return &data;
}

template <class S, class P>
const int Link<S, P>::s_registered = Link<S, P>::key()->id;

template <class S, class P>
_StateInstance& Link<S, P>::getInstance(_MachineBase& machine) {
  const int id = key()->id;
  _StateInstance* instance = machine.instance(id);
  if (!instance) {
    _StateInstance* parent = _parentInstance(machine);
    instance = new _SubstateInstance<S>(machine, parent);
    machine.setInstance(id, instance);
  }
  return *instance;
}

// An alias of S with the default initializer, or with an initializer holding `args`.
template <class S, class... A>
Alias makeAlias(const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return Alias(S::key());
  } else {
    return Alias(S::key(), new _InitializerArgs<S, typename _StoreType<A>::type...>(args...));
  }
}

}  // namespace StateMachine
