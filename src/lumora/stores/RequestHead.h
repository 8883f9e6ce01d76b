#pragma once
// The head every worker request of the shop and the song library starts with.

// State of a request: posted, then done by the worker.
enum { kRequestPending = 0, kRequestDone = 2 };

struct tRequestHead {
  int state = kRequestPending;
  int result = -1;  // -1 until the worker finishes
  int type = 0;
  int number = 0;  // the request number, the key in its owner's request map
  virtual ~tRequestHead() = default;
};
