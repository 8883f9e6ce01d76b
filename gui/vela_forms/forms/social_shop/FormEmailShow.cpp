/*
 * Shows a copy of one mail and leads back to the mail window. show() keeps the mail in m_mail,
 * which the reply button later hands to the mail window. The box kind of that window decides which
 * names and labels appear, and selecting the same kind again on leaving makes it request its page
 * anew.
 */
#include "vela_forms/forms/social_shop/FormEmailShow.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"

namespace {

const char* const kGiftReceived = "收到礼物";
const char* const kGiftSent = "发送礼物";
// The box kind that reads as the composer.
const int kComposerBox = 4;

}  // namespace

CGuiFormEmailShow::CGuiFormEmailShow() = default;
CGuiFormEmailShow::~CGuiFormEmailShow() = default;

void CGuiFormEmailShow::setListener(void* listener) { m_listener = static_cast<IGuiEmailShow::IListener*>(listener); }

void CGuiFormEmailShow::show(const Gui::_tEmailMsg& mail, bool notMine) {
  CEGUI::Window* reply = numberedChild("Button", 0);
  if (reply) reply->setVisible(notMine);
  m_mail = mail;
  // Alters only the stored copy, so a gift the user sent does not read as one received.
  if (!notMine && m_mail.subject == kGiftReceived) m_mail.subject = kGiftSent;
  IGuiEmail* box = m_mgr ? m_mgr->getEmail() : nullptr;
  // The kind is 0 without a mail window or with the composer open; the label and texts then stay
  // as they were, but the view still opens.
  const int kind = box ? box->getBoxKind() : 0;
  // 1 inbox and 3 system mail name the sender, 2 sent mail the receiver.
  if (kind >= 1 && kind <= 3) {
    const bool sentBox = kind == 2;
    setLabelText(1, Ci::CUtility::mbc2CeguiString(sentBox ? "收件人" : "发件人"));
    setText(0, Ci::CUtility::mbc2CeguiString(m_mail.subject));
    setText(1, Ci::CUtility::mbc2CeguiString(sentBox ? m_mail.receiver : m_mail.sender));
    setText(2, Ci::CUtility::mbc2CeguiString(m_mail.content));
    if (reply && !sentBox) reply->setEnabled(true);
  }
  showModal();
}

void CGuiFormEmailShow::hide() {
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormEmailShow::onButton(int index) {
  IGuiEmail* box = m_mgr ? m_mgr->getEmail() : nullptr;
  if (box && index == 0) {
    box->reply(m_mail);
    box->selectBox(kComposerBox);
  } else if (box && index == 1) {
    // Copied because getBoxKind() returns a reference, which may follow the change that
    // selectBox() makes.
    const int kind = box->getBoxKind();
    box->selectBox(kind);
  }
  hide();
}

void CGuiFormEmailShow::onClose() {
  endModal();
  Gui::Core::Window::hide();
  if (IGuiEmail* box = m_mgr ? m_mgr->getEmail() : nullptr) {
    box->show();
    // Read after show(), since a first opening switches the mail window to the inbox.
    const int kind = box->getBoxKind();
    box->selectBox(kind);
  }
}
