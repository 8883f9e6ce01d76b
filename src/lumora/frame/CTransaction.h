#pragma once
// Transactions: small objects that wait for named events and finish themselves.
#include <deque>
#include <list>
#include <map>
#include <string>

#include "base/CDataPack.h"
#include "basekit/Singleton.h"

class CTransactionEvent {
 public:
  explicit CTransactionEvent(const std::string& name) : m_name(name) {}
  virtual ~CTransactionEvent() = default;

  const std::string& getName() const { return m_name; }
  CDataPack& getDataPack() { return m_pack; }

 private:
  std::string m_name;
  CDataPack m_pack;
};

class CTransactionHandle {
 public:
  virtual ~CTransactionHandle() = default;
  virtual void onEvent(CTransactionEvent& event) = 0;
  virtual bool isFinished() = 0;

  const std::string& getName() const { return m_name; }
  bool isMulti() const { return m_multi; }
  bool isReplaceable() const { return m_replaceable; }

 protected:
  std::string m_name;
  bool m_multi = false;        // several handles of one name live side by side
  bool m_replaceable = false;  // a later single handle of the same name replaces this one
};

class CTransactionMgr : public Co::Singleton<CTransactionMgr> {
 public:
  CTransactionMgr() = default;
  virtual ~CTransactionMgr();

  // Takes ownership; the handle joins at the next event.
  void addHandle(CTransactionHandle* handle);
  // Offers the event to every handle: the multi table, then the single table, in name order.
  void onEvent(CTransactionEvent& event);

  size_t handleCount() const;

 private:
  void _flushPending();

  std::map<std::string, std::list<CTransactionHandle*>> m_multi;
  std::map<std::string, CTransactionHandle*> m_single;
  std::deque<CTransactionHandle*> m_pending;
};
