/*
 * Registers the engine with GoogleTest during static initialisation; GoogleTest owns it.
 */
#include "GlFixture.h"

namespace worldtest {

Engine* Engine::instance = static_cast<Engine*>(::testing::AddGlobalTestEnvironment(new Engine()));

}  // namespace worldtest
