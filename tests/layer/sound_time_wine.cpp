/*
 * Polls `done` each millisecond while the device plays in real time.
 */
#include "sound_time.h"

bool PlayUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right if the tick count wraps.
        if (GetTickCount() - start > 60000) return false;
        Sleep(1);
    }
    return true;
}
