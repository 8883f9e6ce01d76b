/*
 * Forwards loudspeaker lines to a chat view that is found by its fixed name on each call, so the
 * form keeps no pointer to it. createView() builds that view and routes link clicks to the
 * listener. After that a line is made by insertBeginRow(), the insert calls for its parts and
 * insertEndRow(). The buttons open the settings and the composer, both taken from the manager.
 */
#include "vela_forms/forms/social_shop/FormSpeaker.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/ChatWidgets.h"

namespace {

const char* const kView = "Speaker_Show";

}  // namespace

// The shared cell holds this form's address; the link callback keeps a copy of the cell, not of
// the address.
CGuiFormSpeaker::CGuiFormSpeaker() : m_self(std::make_shared<CGuiFormSpeaker*>(this)) {}

// Emptying the cell makes a later link click find null instead of a destroyed form, even if the
// view outlives it.
CGuiFormSpeaker::~CGuiFormSpeaker() { *m_self = nullptr; }

void CGuiFormSpeaker::setListener(void* listener) { m_listener = static_cast<IGuiSpeaker::IListener*>(listener); }

Ci::CCiCoreUiExShow* CGuiFormSpeaker::view() const { return Gui::ChatViewRef(kView).get(); }

void CGuiFormSpeaker::createView(Ci::CUiMgr* uiMgr) {
  // The lambda captures this local copy and so shares ownership of the cell, which stays readable
  // after m_self is gone.
  std::shared_ptr<CGuiFormSpeaker*> self = m_self;
  Gui::createChatView(uiMgr, kView, Ci::CUtility::CeguiString2mbc(m_windowName + "/Label21"),
                      "Speaker_Show_vertical_scrollbar", [self](std::string link) {
                        CGuiFormSpeaker* form = *self;
                        if (form && form->m_listener) form->m_listener->onSelectLink(link);
                      });
}

void CGuiFormSpeaker::setSettingsDisabled(bool disabled) {
  if (CEGUI::Window* settings = findCeguiWindow(m_windowName + "/Button1")) settings->setEnabled(!disabled);
}

void CGuiFormSpeaker::insertBeginRow() { Gui::ChatViewRef(kView).beginRow(); }

void CGuiFormSpeaker::insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                                 const std::string& text4, const std::string& text5, const std::string& text6) {
  Gui::ChatViewRef(kView).link(text1, text2, text3, text4, text5, text6);
}

void CGuiFormSpeaker::insertImage(const std::string& imageset, const std::string& image) {
  Gui::ChatViewRef(kView).image(imageset, image);
}

void CGuiFormSpeaker::insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) {
  Gui::ChatViewRef(kView).imageAni(imageset, image, frames);
}

void CGuiFormSpeaker::insertText(const std::string& text, const std::string& font, const std::string& colour) {
  Gui::ChatViewRef(kView).text(text, font, colour);
}

void CGuiFormSpeaker::insertEndRow() { Gui::ChatViewRef(kView).endRow(); }
void CGuiFormSpeaker::clean() { Gui::ChatViewRef(kView).clean(); }
void CGuiFormSpeaker::cleanFirst() { Gui::ChatViewRef(kView).cleanFirst(); }

void CGuiFormSpeaker::setEnabled(bool enabled) {
  if (CEGUI::Window* window = getCeguiWindow()) window->setEnabled(enabled);
}

void CGuiFormSpeaker::onButton(int index) {
  if (!m_mgr) return;
  if (index == 0) {
    if (IGuiSpeakerSet* settings = m_mgr->getSpeakerSet()) settings->show();
  } else if (index == 1) {
    if (IGuiSpeakerSend* composer = m_mgr->getSpeakerSend()) composer->show();
  }
}
