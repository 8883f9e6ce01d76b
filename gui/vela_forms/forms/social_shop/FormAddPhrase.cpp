#include "vela_forms/forms/social_shop/FormAddPhrase.h"

CGuiFormAddPhrase::CGuiFormAddPhrase() = default;
CGuiFormAddPhrase::~CGuiFormAddPhrase() = default;

void CGuiFormAddPhrase::setListener(void* listener) { m_listener = static_cast<IGuiAddPhrase::IListener*>(listener); }

void CGuiFormAddPhrase::setUser(int /*playerId*/) {}
void CGuiFormAddPhrase::show() {}
void CGuiFormAddPhrase::loadPhrases(const std::string& path) { note("loadPhrases " + path); }
