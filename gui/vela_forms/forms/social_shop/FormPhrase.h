#pragma once
// The phrase list (window 32, "FormPhraseListPanel"): the user's own phrases of one kind
// before the built-in ones of "gui_phraselist.xml"; a chosen phrase goes to the listener.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/CtrlPhraselist.h"

class VELA_FORMS_API CGuiFormPhrase : public Gui::Core::Form,
                                      public IGuiBase,
                                      public IGuiPhrase,
                                      public CGuiCtrlPhraselist::IOwner {
 public:
  CGuiFormPhrase();
  ~CGuiFormPhrase() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiPhrase::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void clear() override;
  // A non-zero kind is the chat, 0 the loudspeaker.
  void show(int kind) override;
  void hide() override;
  void addPhrase(const std::string& phrase) override;
  void removePhrase(const std::string& phrase) override;

  void onAttached() override;
  void onDetached() override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void choosePhrase(const std::string& phrase) override;

  const std::vector<std::string>& builtInChatPhrases() const { return m_chatPhrases; }
  const std::vector<std::string>& builtInSpeakerPhrases() const { return m_speakerPhrases; }
  bool isChat() const { return m_chat; }
  CGuiCtrlPhraselist* list() const { return m_list; }

 private:
  std::vector<std::string>& userPhrases() { return m_chat ? m_userChat : m_userSpeaker; }
  // Hands the user back to the loudspeaker composer.
  void showComposer();

  IGuiMgr* m_mgr = nullptr;
  IGuiPhrase::IListener* m_listener = nullptr;
  CGuiCtrlPhraselist* m_list;
  std::vector<std::string> m_chatPhrases;
  std::vector<std::string> m_speakerPhrases;
  std::vector<std::string> m_userChat;
  std::vector<std::string> m_userSpeaker;
  bool m_chat = true;
};
