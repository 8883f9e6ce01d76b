#include "vela_forms/forms/social_shop/FormFaces.h"

CGuiFormFaces::CGuiFormFaces() = default;
CGuiFormFaces::~CGuiFormFaces() = default;

void CGuiFormFaces::setListener(void* listener) { m_listener = static_cast<IGuiFaces::IListener*>(listener); }

void CGuiFormFaces::load(const std::string& dir) { note("load " + dir); }
void CGuiFormFaces::reserved() {}
