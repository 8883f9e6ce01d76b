#pragma once
// The protocol's field streams; the code is shared with the log uploader.
#include "fieldstream/BinaryStream.h"
