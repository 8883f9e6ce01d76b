#pragma once
// The paging the paged lists share: a current page from 1 and a page count, the label
// "%d/%d", previous and next pages, the typed page, and the page box that takes digits
// only, up to a length, a lone "0" only when the list allows it.
#include <algorithm>
#include <string>

#include "stagecore/CUtility.h"
#include "vela_forms/core/ListCtrl.h"

namespace Gui {

class CListPages {
 public:
  // The page box accepts up to `length` digits; a lone "0" only when `loneZero`.
  struct BoxRule {
    int length;
    bool loneZero;
  };

  CListPages(int pageSize, BoxRule rule) : m_pageSize(pageSize), m_rule(rule) {}

  int current() const { return m_current; }
  int count() const { return m_count; }

  void reset() {
    m_current = 1;
    m_count = 0;
  }
  // The count follows the rows; a page past the last is the last.
  void recount(int rows) {
    m_count = rows / m_pageSize + (rows % m_pageSize > 0 ? 1 : 0);
    if (m_current > m_count) m_current = m_count;
  }
  void previous() { m_current = std::max(m_current - 1, 1); }
  void next() { m_current = std::min(m_current + 1, m_count); }
  // The leading digits of the text; a page not above 0 or the current one is ignored,
  // one past the last is the last.
  void gotoTyped(const std::string& text) {
    int page = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && page < 100000; ++i)
      page = page * 10 + (text[i] - '0');
    if (page > 0 && page != m_current) m_current = std::min(page, m_count);
  }

  // No pages give page 0 of 0, pages give at least page 1; the list shows the page's
  // rows and its text child `label` the "%d/%d" of page and count.
  void show(Core::ListCtrl& list, int label) {
    if (m_count <= 0) {
      m_count = 0;
      m_current = 0;
    } else if (m_current <= 0) {
      m_current = 1;
    }
    const int first = m_current > 0 ? (m_current - 1) * m_pageSize : 0;
    if (first != list.getFirstVisible()) list.setFirstVisible(static_cast<float>(first));
    list.setText(label, Ci::CUtility::fmtAsCeguiString("%d/%d", m_current, m_count));
  }

  // A text typed into the list's page box `edit`: kept when the rule takes it, else the
  // box gets back the last text it kept.
  void checkBox(Core::ListCtrl& list, int edit, const CEGUI::String& text) {
    const std::string typed = Ci::CUtility::CeguiString2mbc(text);
    const bool digits = std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool accepted = typed.empty() || (static_cast<int>(typed.size()) <= m_rule.length && digits &&
                                            (m_rule.loneZero || typed != "0"));
    if (accepted)
      m_lastText = typed;
    else
      list.setEditText(edit, Ci::CUtility::mbc2CeguiString(m_lastText), false);
  }

 private:
  int m_pageSize;
  BoxRule m_rule;
  int m_current = 1;
  int m_count = 0;
  std::string m_lastText = "1";
};

}  // namespace Gui
