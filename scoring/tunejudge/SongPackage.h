#pragma once
// Song packages (".dat"), read with the shared song-package code; the engine's names for it.
#include "songpack/SongPackage.h"

namespace tj {

using songpack::BlowfishCipher;
using songpack::decipherContainer;
using songpack::detectContainerMarker;
using songpack::kCipheredPayload;
using songpack::kClearHeaderBytes;
using songpack::kPieceBytes;
using songpack::PackageSettings;
using songpack::packageSettings;
using songpack::SongPackageHeader;
using songpack::SongPackageReader;

}  // namespace tj
