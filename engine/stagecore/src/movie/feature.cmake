# Theora clips through libtheora and libogg; the movie panels need OGRE's overlays.
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET GLOBAL theoradec ogg)
target_link_libraries(stagecore PUBLIC OgreOverlay PRIVATE PkgConfig::THEORA)
