// What the module table shares with the process calls.
#pragma once

#include <windows.h>

// Runs the hooks of PlatformAtExit (ExitProcess does).
void PlatformRunExitHooks();

// The module handle of a library that LoadLibraryA has loaded and not yet
// freed, found by file name; null otherwise (GetModuleHandleA).
HMODULE PlatformLoadedModule(const char* fileName);
