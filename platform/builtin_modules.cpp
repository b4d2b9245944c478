// The stand-in libraries that LoadLibraryA finds, installed before main runs.
// Linked into every program as an object of its own: nothing else refers to
// the libraries, which are reached through the module table alone.
#include "d3d9/register.h"
#include "d3dx9/register.h"
#include "dsound/register.h"
#include "kernel32/modules.h"

namespace {

void RegisterAll() {
    PlatformDsoundRegister();
    PlatformD3D9Register();
    PlatformD3DX9Register();
}

struct Install {
    Install() { PlatformModulesInstall(RegisterAll); }
} install;

}  // namespace
