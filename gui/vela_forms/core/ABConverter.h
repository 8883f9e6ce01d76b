#pragma once
// GBK text into its pinyin initials: one byte per character.
#include "vela_forms/VelaFormsApi.h"

class VELA_FORMS_API CABConverter {
 public:
  virtual ~CABConverter();
  // `out` must hold the text's length in bytes plus one; it is always terminated.
  void convert(const char* text, char* out) const;
  // The initial of one two-byte character (lead byte x 256 + trail byte), or '?'.
  static char initialOf(unsigned code);
};
