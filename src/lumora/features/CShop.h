#pragma once
// The shop manager lives with the stores.
#include "lumora/stores/CShop.h"
