#pragma once
// The system's open-file dialog: the GTK 3 file chooser, loaded when first needed.
#include <optional>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

// Shows a modal open-file dialog without an owner window and waits for the user. Title
// and filter name are GBK; the patterns ("*.png") match without regard to case, as the
// system's dialogs do. Gives the chosen file's path (UTF-8, the file system's form), or
// nullopt when the user cancelled or no dialog can be shown (then one trace line).
OSKIT_API std::optional<std::string> chooseFileToOpen(const std::string& titleGbk, const std::string& filterNameGbk,
                                                      const std::vector<std::string>& patterns);

// "*.png" as "*.[pP][nN][gG]": the pattern for a file chooser that matches case.
OSKIT_API std::string caseFreePattern(const std::string& pattern);

}  // namespace Os
