// The reference pictures compiled into the test, by scene name; the index is
// made by the build from tests/data/reference.
#pragma once

#include <cstdint>

struct ReferencePicture {
    const char* name;
    const unsigned char* data;
    const int32_t* size;
};

extern const ReferencePicture ReferencePictures[];
extern const int ReferencePictureCount;
