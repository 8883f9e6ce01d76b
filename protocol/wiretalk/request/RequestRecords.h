#pragma once
// Records the lobby requests take by pointer: room creation, avatar update
// and shop entries. Natural alignment, as the callers lay them out.
#include <cstdint>

struct ResultData_Avatar_Updata {
  uint8_t kind;
  uint8_t partCount;
  uint16_t partIds[76];
  struct Group {
    int8_t id;
    int8_t parts;  // parts of this group in the arrays
  } groups[13];
  uint32_t partValues[76];  // 0: none
};

struct ResultData_CreateRoom {
  char name[21];
  uint8_t optionA;
  char password[7];
  uint8_t optionB;
  uint8_t optionC;
  uint8_t optionD;
};

struct ResultData_Buy {
  uint16_t goodsId;
  uint8_t amount;
};
