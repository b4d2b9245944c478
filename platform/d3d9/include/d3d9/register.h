// Registers the library "D3D9.dll" and its entries in the module table.
#pragma once

void PlatformD3D9Register();
