#pragma once
// A picture file as an imageset of one image "<name>/full_image", for the room icons and
// the lobby's room pictures.
#include <string>

// The imageset's name (the file's name) in `name` and as the result; made once per name.
// Empty without a GUI system or when the file is no picture.
std::string loadImagesetFromFile(std::string& name, const std::string& path);
