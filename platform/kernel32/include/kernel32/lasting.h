// Objects of the stand-in that live as long as the process.
#pragma once

#include <new>

// An object in static storage, made on first use without allocating and
// never destroyed: it stays usable from static destructors and exit hooks,
// and its making cannot fail for want of memory.
template <typename Object>
Object& Lasting() {
    alignas(Object) static unsigned char storage[sizeof(Object)];
    static Object* object = new (storage) Object();
    return *object;
}
