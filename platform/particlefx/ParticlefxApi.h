#pragma once
// Export macro of the particle layer.
#define PARTICLEFX_API __attribute__((visibility("default")))
