// The host backends, each in a file of its own.
#pragma once

#include "host/host.h"

namespace host {

Host* Headless();
Host* CreateSdl();      // null when SDL2 finds no display
Host* CreateBrowser();  // null when the program runs on no page

}  // namespace host
