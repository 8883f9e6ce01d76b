#include "vela_forms/forms/social_shop/FormChatSet.h"

#include <cstring>

CGuiFormChatSet::CGuiFormChatSet() = default;
CGuiFormChatSet::~CGuiFormChatSet() = default;

void CGuiFormChatSet::setListener(void* listener) { m_listener = static_cast<IGuiChatSet::IListener*>(listener); }

void CGuiFormChatSet::setShowPublic(const char* flag) {
  note(std::string("setShowPublic ") + (flag ? flag : ""));
  m_showPublic = flag && std::strcmp(flag, "true") == 0;
}
void CGuiFormChatSet::setShowPrivate(const char* flag) {
  note(std::string("setShowPrivate ") + (flag ? flag : ""));
  m_showPrivate = flag && std::strcmp(flag, "true") == 0;
}
void CGuiFormChatSet::setShowInRoom(const char* flag) {
  note(std::string("setShowInRoom ") + (flag ? flag : ""));
  m_showInRoom = flag && std::strcmp(flag, "true") == 0;
}
void CGuiFormChatSet::setShowGift(const char* flag) {
  note(std::string("setShowGift ") + (flag ? flag : ""));
  m_showGift = flag && std::strcmp(flag, "true") == 0;
}
void CGuiFormChatSet::setAutoBack(const char* flag) {
  note(std::string("setAutoBack ") + (flag ? flag : ""));
  m_autoBack = flag && std::strcmp(flag, "true") == 0;
}
void CGuiFormChatSet::setAutoBackText(const std::string& text) { note("setAutoBackText " + text); }
bool CGuiFormChatSet::isShowPublic() { return m_showPublic; }
bool CGuiFormChatSet::isShowPrivate() { return m_showPrivate; }
bool CGuiFormChatSet::isShowInRoom() { return m_showInRoom; }
bool CGuiFormChatSet::isShowGift() { return m_showGift; }
bool CGuiFormChatSet::isAutoBack() { return m_autoBack; }
