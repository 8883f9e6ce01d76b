#include "lumora/main/ClientMachine.h"

namespace ClientMachine {
namespace {
Machine* g_machine = nullptr;
}

Machine* get() { return g_machine; }

void set(Machine* machine) { g_machine = machine; }

void release(Machine* machine) {
  if (g_machine == machine) g_machine = nullptr;
}

}  // namespace ClientMachine
