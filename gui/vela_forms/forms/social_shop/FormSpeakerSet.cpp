#include "vela_forms/forms/social_shop/FormSpeakerSet.h"

CGuiFormSpeakerSet::CGuiFormSpeakerSet() = default;
CGuiFormSpeakerSet::~CGuiFormSpeakerSet() = default;

void CGuiFormSpeakerSet::setListener(void* listener) { m_listener = static_cast<IGuiSpeakerSet::IListener*>(listener); }

void CGuiFormSpeakerSet::show() {}
void CGuiFormSpeakerSet::hide() {}
void CGuiFormSpeakerSet::setSoundOn(bool /*on*/) {}
