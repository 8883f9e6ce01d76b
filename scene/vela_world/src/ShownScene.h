#pragma once
// What the stage shows, for the screens' walks: the stage's viewport on the main window,
// the singer's box on it and how many gift effects hang on him. Written to the file
// VELA_SHOWN_SCENE names.
#include <string>

class ISceneBase;

// "V l t r b" (all 0 while the stage is not shown), "S l t r b" while someone sings on it
// and "G n" lines, written whole or not at all.
bool writeShownScene(const std::string& file, ISceneBase* scene, int giftEffects);
