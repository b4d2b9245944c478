// Registers the library "D3DX9_27.dll" and its entries in the module table.
#pragma once

void PlatformD3DX9Register();
