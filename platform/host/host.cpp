// Picks the host: headless when a test asked for it, otherwise SDL2 if a
// display can be opened (in the web build, the page the program runs on),
// otherwise none (no display at all).
#include "hosts.h"

namespace host {

namespace {
bool decided = false;
Host* current = nullptr;
}  // namespace

void UseHeadless() {
    decided = true;
    current = Headless();
}

Host* Current() {
    if (!decided) {
        decided = true;
#if defined(__EMSCRIPTEN__)
        current = CreateBrowser();
#else
        current = CreateSdl();
#endif
    }
    return current;
}

}  // namespace host
