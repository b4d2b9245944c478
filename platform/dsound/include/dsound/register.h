// Registers the library "DSOUND.DLL" and its entries in the module table.
#pragma once

void PlatformDsoundRegister();
