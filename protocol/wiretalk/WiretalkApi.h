#pragma once
// Export macro of the game protocol client.
#define WIRETALK_API __attribute__((visibility("default")))
