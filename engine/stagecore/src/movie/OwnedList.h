#pragma once
// Objects a manager owns, in the order they were made.
#include <algorithm>
#include <memory>
#include <vector>

namespace Ci {

template <class T>
using OwnedList = std::vector<std::unique_ptr<T>>;

// Takes the object out of the list and destroys it; false when the list does not hold it.
template <class T>
bool destroyOwned(OwnedList<T>& list, T* object) {
  auto it = std::find_if(list.begin(), list.end(), [object](const std::unique_ptr<T>& p) { return p.get() == object; });
  if (it == list.end()) return false;
  std::unique_ptr<T> gone = std::move(*it);
  list.erase(it);
  return true;
}

// Empties the list before destroying its objects, so their destructors see it empty.
template <class T>
void destroyAllOwned(OwnedList<T>& list) {
  OwnedList<T> gone;
  gone.swap(list);
}

}  // namespace Ci
