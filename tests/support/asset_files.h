// The icon and the manifest, embedded for the assets' tests only
// (assets_test_files); the program carries them as resources on win32.
#pragma once

#include <cstdint>

extern const unsigned char IconFile[];
extern const int32_t IconFileSize;
extern const unsigned char ManifestFile[];
extern const int32_t ManifestFileSize;
