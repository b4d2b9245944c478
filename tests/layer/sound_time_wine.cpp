#include "sound_time.h"

void LetPlay(DWORD milliseconds) { Sleep(milliseconds); }
