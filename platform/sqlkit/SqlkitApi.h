#pragma once
// Export macro of the SQLite wrapper.
#define SQLKIT_API __attribute__((visibility("default")))
