#include "vela_forms/forms/social_shop/FormPhrase.h"

CGuiFormPhrase::CGuiFormPhrase() = default;
CGuiFormPhrase::~CGuiFormPhrase() = default;

void CGuiFormPhrase::setListener(void* listener) { m_listener = static_cast<IGuiPhrase::IListener*>(listener); }

void CGuiFormPhrase::load(const std::string& dir) { note("load " + dir); }
void CGuiFormPhrase::clear() {}
void CGuiFormPhrase::show(int /*kind*/) {}
void CGuiFormPhrase::hide() {}
void CGuiFormPhrase::addPhrase(const std::string& /*phrase*/) {}
void CGuiFormPhrase::removePhrase(const std::string& /*phrase*/) {}
