# The application core: OIS for input, Xlib for the host window, CEGUI's OGRE renderer.
pkg_check_modules(OIS REQUIRED IMPORTED_TARGET GLOBAL OIS)
find_package(X11 REQUIRED)
target_link_libraries(stagecore PUBLIC PkgConfig::OIS PRIVATE X11::X11 PkgConfig::CEGUI_OGRE)
