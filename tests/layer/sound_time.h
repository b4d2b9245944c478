// Lets the sound device play on until a condition holds: under Wine it plays
// in its own threads while the test looks again and again; natively the
// test mixes the stand-in's memory output a hundredth of a second at a time.
#pragma once

#include <windows.h>

#include <functional>

// True once `done` holds; false if it does not within a minute of playing.
bool PlayUntil(const std::function<bool()>& done);
