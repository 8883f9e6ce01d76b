#pragma once
// Export macro of the window library.
#define VELA_FORMS_API __attribute__((visibility("default")))
