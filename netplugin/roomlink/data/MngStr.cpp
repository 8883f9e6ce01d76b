/*
 * Loads the reply texts of the named result codes from an ini file and turns a code into a
 * finished message. loadTexts fills a map, getText looks the code up there and hands the text to
 * fillPlaceholders, which replaces @-words with the values callers left in the public members and
 * with player records from the shared context. Callers therefore set those members first and call
 * getText next. The result sits in a member that the following call overwrites.
 */
#include "roomlink/data/MngStr.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "oskit/Path.h"
#include "oskit/Profile.h"
#include "oskit/Text.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/ThingQueue.h"

namespace ac {

namespace {

constexpr size_t kWorkSize = 65535;

struct CodeRange {
  int32_t first, last;
};
// Codes with a text; the _MAX codes close their ranges and have none.
const CodeRange kTextRanges[] = {{1, 174}, {1000, 1004}, {2000, 2045}, {3000, 3049}, {9999, 10001}};

// Index 0 stands for no player and gives a fixed text, while an index without a record gives an
// empty name. At most 63 bytes are taken, even if the field has no terminator.
std::string nickOf(CNetContext& ctx, int32_t idx) {
  if (idx == 0) return "未指定的玩家";
  PlayerRecord record{};
  if (!ctx.data.getPlayerInfo(record, static_cast<uint32_t>(idx))) return "";
  return std::string(record.user.textB, strnlen(record.user.textB, 63));
}

}  // namespace

const char* roleName(int32_t role) {
  switch (role) {
    case 0: return "普通用户";
    case 1: return "室主";
    case 2:
    case 3:
    case 7: return "游戏管理员";
    case 4: return "主持人";
    case 5: return "助理主持人";
    case 6: return "房间会员";
    case 8: return "副室主";
    default: return "未指定的权限";
  }
}

CMngStr& CMngStr::instance() {
  static CMngStr texts;
  return texts;
}

bool CMngStr::loadTexts(const char* directory) {
  std::string path = Os::toSlashes(directory ? directory : "") + "/err_msg.ini";
  const std::string utf8 = Os::gbkToUtf8(path);
  Os::CProfile profile(utf8.empty() ? path : utf8);
  try {
    for (const CodeRange& range : kTextRanges) {
      for (int32_t code = range.first; code <= range.last; ++code) {
        const char* name = resultCodeName(code);
        // A code without a name gets no entry, so hasText is false for it and getText answers with
        // the general network text.
        if (!name) continue;
        char text[256];
        profile.getString("MSG", name, name, text, sizeof text);
        m_texts[code] = text;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const std::string& CMngStr::getText(const char* thingName, int32_t code) {
  m_lastText.clear();
  m_codeValue = 0;
  if (thingName && code == 9999) {
    m_codeValue = ctx().queue.lastTimeoutId();
    m_lastText = thingName;
  } else if (thingName && code == 10000) {
    m_codeValue = ctx().queue.lastLinkReason();
    m_lastText = thingName;
  }
  // Whatever was put into m_lastText above stays in front, both of the general text and of a found
  // one.
  auto found = m_texts.find(code);
  if (found == m_texts.end()) {
    char text[128];
    std::snprintf(text, sizeof text, "您的网络异常，请稍候重试。(code:%d)", code);
    m_lastText += text;
    return m_lastText;
  }
  std::string work = found->second.substr(0, kWorkSize);
  m_lastText += fillPlaceholders(work);
  // Reset so that the next code's text cannot show this call's players, club or role.
  oIdx = 0;
  bIdx = 0;
  power = 0;
  clubName[0] = '\0';
  return m_lastText;
}

std::string CMngStr::fillPlaceholders(const std::string& text) const {
  static const char* const kWords[] = {"oname", "bname", "oidx", "bidx", "myclub", "club", "power", "code"};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An '@' right after '/' is ordinary text and the slash is kept as well: "a/@oidx" comes out
    // unchanged.
    if (c != '@' || (i > 0 && text[i - 1] == '/')) {
      out += c;
      continue;
    }
    const std::string_view rest(text.data() + i + 1, text.size() - i - 1);
    const char* word = nullptr;
    for (const char* w : kWords) {
      if (rest.substr(0, std::strlen(w)) == w) {
        word = w;
        break;
      }
    }
    if (!word) {
      out += c;
      continue;
    }
    const std::string_view w(word);
    if (w == "oname") {
      out += nickOf(ctx(), oIdx);
    } else if (w == "bname") {
      out += nickOf(ctx(), bIdx);
    } else if (w == "oidx") {
      out += std::to_string(oIdx);
    } else if (w == "bidx") {
      out += std::to_string(bIdx);
    } else if (w == "myclub") {
      CMngData& data = ctx().data;
      PlayerRecord own{};
      if (data.getPlayerInfo(own, data.ownIdx())) out += std::string(own.user.textK, strnlen(own.user.textK, 49));
    } else if (w == "club") {
      out += clubName[0] ? std::string(clubName, strnlen(clubName, 49)) : std::string("未指定的房间名");
    } else if (w == "power") {
      out += roleName(power);
    } else if (m_codeValue != 0) {
      out += "(code:" + std::to_string(m_codeValue) + ")";
    }
    // Together with the loop's ++i this steps over the '@' and its word: in "@oidx!" i goes from 0
    // to 4 and then to 5, the '!'. Inserted text is not scanned again, so a nickname holding
    // "@power" stays as it is. "@code" with a value of 0 is skipped here too and leaves nothing.
    i += w.size();
  }
  return out;
}

}  // namespace ac
