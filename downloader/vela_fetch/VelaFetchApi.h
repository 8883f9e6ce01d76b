#pragma once
// Export macro of the downloader library.
#define VELA_FETCH_API __attribute__((visibility("default")))
