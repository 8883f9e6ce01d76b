/*
 * Defines the single tick length that the shell windows share.
 */
#include "vela_forms/shell/TickElapsed.h"

float gTickElapsed = 0;
