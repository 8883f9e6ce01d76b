/*
 * Passes the scene's callbacks on as game events: its data with the length, and its ready signal.
 */
#include "lumora/features/CSceneListener.h"

#include "lumora/features/GuiAdapters.h"

void CSceneListener::onSceneEvent(const char* data, int length) {
  GuiAdapters::forward<void, GameEvents::eventSceneOnSendAnim>(data, length);
}

void CSceneListener::onSingReady() { GuiAdapters::forward<void, GameEvents::eventSceneOnLoaded>(); }
