/*
 * Decides which rooms and names a search keeps and how roles rank. Matching is by plain,
 * case-sensitive substring, and ids are searched as decimal text, so keyword "12" finds id 5123.
 * Without a key, both room types fall back to comparing the lobby.
 */
#include "lumora/features/SearchRows.h"

#include <algorithm>

namespace {
bool holds(const std::string& text, const std::string& keyword) { return text.find(keyword) != std::string::npos; }
}  // namespace

bool searchTextMatches(const std::string& keyword, const std::string& name, int id) {
  return keyword.empty() || holds(name, keyword) || holds(std::to_string(id), keyword);
}

int roleWeight(int role) {
  switch (role) {
    case 1006: return 100;
    case 1000: return 99;
    case 1001: return 98;
    case 1002: return 97;
    case 1003: return 96;
    default: return 0;
  }
}

bool CRoomData::matches(const _tRoomSearchCondition& condition) const {
  if (condition.keys.empty()) return record.roomType == condition.lobby;
  const std::string id = std::to_string(record.roomId);
  // Only the first key is looked up in the name, while each key may match the id.
  bool found = holds(record.roomName, condition.keys.front());
  for (const std::string& key : condition.keys) found = found || holds(id, key);
  if (!found || condition.groups.empty()) return found;
  // When groups are given, a found room must also be listed in at least one of them.
  for (const auto& group : condition.groups) {
    const std::vector<int>& ids = group.second.roomIds;
    if (std::find(ids.begin(), ids.end(), record.roomId) != ids.end()) return true;
  }
  return false;
}

bool CGreenRoomData::matches(const _tGreenRoomSearchCondition& condition) const {
  if (condition.key.empty()) return record.roomType == condition.lobby;
  return holds(record.roomName, condition.key) || holds(std::to_string(record.roomId), condition.key);
}
