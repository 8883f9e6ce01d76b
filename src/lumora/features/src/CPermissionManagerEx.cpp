/*
 * Answers whether an actor may use an option, from a table read out of rightEx.xml. Role codes and
 * VIP levels are both translated into one small range of positions, which index the table. An
 * option of type 1 lists the actor positions allowed; one of type 2 lists, for each actor
 * position, the target positions it may act on. An option of another type is refused.
 */
#include "lumora/features/CPermissionManagerEx.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "basekit/XmlText.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "oskit/Path.h"

namespace {

typedef rapidxml::xml_node<char> Node;

// A decimal attribute; -1 when it is missing.
int number(const Node* node, const char* name) {
  // Text that is not a number reads as 0, so it is not mistaken for a missing attribute.
  const rapidxml::xml_attribute<char>* attr = node->first_attribute(name);
  return attr ? std::atoi(attr->value()) : -1;
}

bool has(const Node* node, const char* name) { return node->first_attribute(name) != nullptr; }

// The positions of a list of USER children.
CPermissionManagerEx::Positions readPositions(const Node* parent) {
  // Positions start out cleared, so one that the list leaves out is not granted. A later entry for
  // the same position replaces the earlier one.
  CPermissionManagerEx::Positions bits;
  for (const Node* user = parent->first_node("USER"); user; user = user->next_sibling("USER")) {
    if (!has(user, "property")) continue;
    const int position = number(user, "userid");
    if (position < 0) continue;
    if (position >= CPermissionManagerEx::kPositionCount) break;  // ends the list
    bits.set(size_t(position), number(user, "property") != 0);
  }
  return bits;
}

}  // namespace

CPermissionManagerEx::CPermissionManagerEx() = default;

// Codes 0 and 1005 share position 0. A code not listed here is taken as a VIP level, which lets
// checkPermission use this function for both.
int CPermissionManagerEx::rolePosition(int code) {
  switch (code) {
    case 0:
    case 1005: return 0;
    case 1000: return 1;
    case 1002: return 4;
    case 1003: return 5;
    case 1004: return 6;
    case 1006: return 7;
    case 1001: return 8;
    default: return vipPosition(code);
  }
}

int CPermissionManagerEx::vipPosition(int vipLevel) {
  if (vipLevel >= 1 && vipLevel <= 99) return 9;
  // Each hundred has its own position: 250 gives 10 + 150 / 100 = 11, and 499 gives 13. From 500
  // on the result is -1, no position.
  if (vipLevel >= 100 && vipLevel <= 499) return 10 + (vipLevel - 100) / 100;
  return vipLevel == 0 ? 0 : -1;
}

bool CPermissionManagerEx::load() { return load(Frame::programFolder()); }

// Fills the table option by option; an option the file does not mention keeps what it had.
bool CPermissionManagerEx::load(const std::string& folder) {
  const std::string path = folder + "/rightEx.xml";
  // Read only: the table is never written, and an installation may be read-only.
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file) {
    Frame::gameLog().error("CPermissionManagerEx::load - cannot open " + path);
    return false;
  }
  std::vector<char> text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  file.close();
  if (!Co::checkRapidXmlText(text.data(), text.size(), path)) return false;
  // RapidXML parses in place and needs a writable, zero-ended buffer. Its nodes point into this
  // text, so the buffer has to outlive the document. The zero is added after the check, which is
  // given the length of the file alone.
  text.push_back('\0');
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(text.data());
  } catch (const rapidxml::parse_error& error) {
    Frame::gameLog().error(std::string("CPermissionManagerEx::load - ") + error.what());
    return false;
  }
  const Node* root = document.first_node();
  // A document without a root counts as loaded and changes nothing.
  if (!root) return true;
  for (const Node* detail = root->first_node("rightdetail"); detail; detail = detail->next_sibling("rightdetail")) {
    const int type = number(detail, "type");
    const int id = number(detail, "optionid");
    // An entry without a type, or with an option id outside the table, is skipped; the rest is
    // still read.
    if (type == -1 || id < 0 || id >= kOptionCount) continue;
    Option& option = m_options[id];
    option.type = type;
    if (type == 1) {
      option.roles = readPositions(detail);
    } else if (type == 2) {
      option.pairs.clear();
      // Gives each actor position an empty set first, so an actor missing from the file is allowed
      // no target.
      for (int actor = 0; actor < kPositionCount; ++actor) option.pairs[actor] = Positions();
      for (const Node* user = detail->first_node("USER"); user; user = user->next_sibling("USER")) {
        const int actor = number(user, "userid");
        // An actor counts only if its property is exactly 1, whereas readPositions accepts any
        // value but 0.
        if (number(user, "property") != 1 || actor < 0) continue;
        option.pairs[actor] = readPositions(user);
      }
    }
  }
  return true;
}

bool CPermissionManagerEx::checkPermission(int actorRole, int actorVip, int useActorVip, int targetRole, int targetVip,
                                           int useTargetVip, int optionId) {
  if (optionId < 0 || optionId >= kOptionCount) return false;
  const Option& option = m_options[optionId];
  const int a = rolePosition(actorRole);
  // -1 marks a VIP level that takes no part in the decision; the tests below skip it.
  const int av = useActorVip == 1 ? rolePosition(actorVip) : -1;
  const int t = rolePosition(targetRole);
  const int tv = useTargetVip == 1 ? rolePosition(targetVip) : -1;
  if (option.type == 1) {
    if (a < 0) return false;
    // Type 1 ignores the target. The actor's role or VIP position is enough by itself.
    return option.roles.test(size_t(a)) || (av >= 0 && option.roles.test(size_t(av)));
  }
  if (option.type == 2) {
    if (a < 0 || t < 0) return false;
    // Either actor position may grant the right, but it has to cover the target's role and VIP
    // position alone. If the role's set holds just the target's role and the VIP's set just the
    // target's VIP position, the answer is no.
    for (int actor : {a, av}) {
      if (actor < 0) continue;
      auto found = option.pairs.find(actor);
      if (found == option.pairs.end()) continue;
      if (found->second.test(size_t(t)) && (tv < 0 || found->second.test(size_t(tv)))) return true;
    }
    return false;
  }
  return false;
}
