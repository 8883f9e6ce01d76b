#pragma once
// Row stores behind the client's long lists: rows by id in (K1, K2, K3, id) order, the ids
// that match a condition, and one window list (the view) kept showing exactly the matching
// rows in the store's order. Each row class knows its window's operations.
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

// The interface of every store.
class IBaseSeatch {
 public:
  virtual ~IBaseSeatch() = default;
  // The friend store: the black-list flag of the friend `key` (0 when unknown); others 0.
  virtual int getValueByKey(int key) {
    (void)key;
    return 0;
  }
};

// Row: the row class (Record, ordered flag, keys, matching and the view operations);
// Id, K1, K2, K3: the id and key types; Condition, View: the condition and the window.
template <class Row, class Id, class K1, class K2, class K3, class Condition, class View>
class TObjectSearch : public IBaseSeatch {
 public:
  typedef typename Row::Record Record;

  explicit TObjectSearch(View* view = nullptr) : m_view(view) {}

  // A null view detaches the store; a view gets every stored row in key order.
  void setView(View* view) {
    m_view = view;
    if (!m_view) return;
    for (auto& entry : m_rows) entry.second.add(*m_view);
  }
  View* view() const { return m_view; }

  // Forgets every row; the view is not told.
  void clear() {
    m_rows.clear();
    m_index.clear();
    m_visible.clear();
  }

  int addRow(Id id, const Record& record) {
    auto found = m_index.find(id);
    if (found != m_index.end() && m_visible.count(id)) {
      replaceRow(id, record);
      return 0;
    }
    if (found != m_index.end()) m_rows.erase(found->second);
    const Row row(record);
    auto place = m_rows.insert_or_assign(keyOf(id, row), row).first;
    m_index[id] = place;
    if (row.matches(m_condition)) {
      m_visible.insert(id);
      _show(place);
    }
    return 0;
  }

  int replaceRow(Id id, const Record& record) {
    auto found = m_index.find(id);
    if (found == m_index.end()) return -1;
    const Row row(record);
    auto place = found->second;
    const bool moved = !(Row::K1Of(row) == std::get<0>(place->first) && Row::K2Of(row) == std::get<1>(place->first));
    if (moved) {
      m_rows.erase(place);
      place = m_rows.insert_or_assign(keyOf(id, row), row).first;
      m_index[id] = place;
    } else {
      place->second = row;  // its place stays, also when K3 changed
    }
    const bool wasVisible = m_visible.count(id) != 0;
    if (!row.matches(m_condition)) {
      if (wasVisible) {
        m_visible.erase(id);
        if (m_view) Row::remove(*m_view, id);
      }
      return 0;
    }
    if (!wasVisible) {
      m_visible.insert(id);
      _show(place);
    } else if (moved) {
      if (m_view) Row::remove(*m_view, id);
      _show(place);
    } else if (m_view) {
      row.refresh(*m_view);
    }
    return 0;
  }

  int removeRow(Id id) {
    auto found = m_index.find(id);
    if (found == m_index.end()) return -1;
    if (m_visible.erase(id) && m_view) Row::remove(*m_view, id);
    m_rows.erase(found->second);
    m_index.erase(found);
    return 0;
  }

  void search(const Condition& condition) {
    m_condition = condition;
    // Re-adding changes the map: walk a copy of the rows.
    std::vector<std::pair<Id, Record>> rows;
    rows.reserve(m_rows.size());
    for (const auto& entry : m_rows) rows.emplace_back(std::get<3>(entry.first), entry.second.record);
    bool matched = false;
    for (const auto& [id, record] : rows) {
      if (Row(record).matches(m_condition)) {
        matched = true;
        addRow(id, record);
      } else {
        if (m_view) Row::remove(*m_view, id);
        m_visible.erase(id);
      }
    }
    if (!matched && m_view) Row::nothingFound(*m_view, m_condition);
  }

  int getRow(Id id, Record& out) const {
    auto found = m_index.find(id);
    if (found == m_index.end()) return -1;
    out = found->second->second.record;
    return 0;
  }

  int getValueByKey(int key) override {
    auto found = m_index.find(Id(key));
    return found == m_index.end() ? 0 : found->second->second.value();
  }

  size_t size() const { return m_rows.size(); }
  size_t visibleCount() const { return m_visible.size(); }
  bool isVisible(Id id) const { return m_visible.count(id) != 0; }
  // Rows whose online flag is set.
  int onlineCount() const {
    int online = 0;
    for (const auto& entry : m_rows) online += entry.second.online() ? 1 : 0;
    return online;
  }
  const Condition& condition() const { return m_condition; }

 private:
  typedef std::tuple<K1, K2, K3, Id> Key;
  typedef std::map<Key, Row> Rows;

  static Key keyOf(Id id, const Row& row) { return Key(Row::K1Of(row), Row::K2Of(row), Row::K3Of(row), id); }

  // A stored, matching row into the view: unordered rows are appended; an ordered one goes
  // after the next visible row in key order, or on top when there is none.
  void _show(typename Rows::iterator place) {
    if (!m_view) return;
    if (!Row::kOrdered) {
      place->second.add(*m_view);
      return;
    }
    for (auto next = std::next(place); next != m_rows.end(); ++next) {
      const Id nextId = std::get<3>(next->first);
      if (m_visible.count(nextId)) {
        place->second.placeAfter(*m_view, nextId);
        return;
      }
    }
    place->second.addFront(*m_view);
  }

  Rows m_rows;
  std::map<Id, typename Rows::iterator> m_index;
  std::set<Id> m_visible;
  Condition m_condition;
  View* m_view;
};
