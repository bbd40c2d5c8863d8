// The Windows file layer's seam: the call that puts a replacement in its target's place. It is
// ReplaceFileW; a test puts one there that fails as the system may, to see what is recovered.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern decltype(&ReplaceFileW) ReplaceFileCall;
