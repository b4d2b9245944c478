// Lets the sound device play on for a while: under Wine it plays in its own
// threads while the test waits; natively the test mixes the stand-in's
// memory output for that long.
#pragma once

#include <windows.h>

void LetPlay(DWORD milliseconds);
