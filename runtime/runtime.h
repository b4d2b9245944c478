// Runtime services: the program's main heap, the linked list with its
// cursor, the tables of numbered entries, and random numbers.
#pragma once

#include <windows.h>

#include <cstdint>

// The program's private main heap. The list elements and the layers' tables
// come from it; the program creates it first and destroys it last.
extern HANDLE MainHeap;

// One element block: the two links, then the payload.
struct ListElement {
    ListElement* next;
    ListElement* previous;
};

// The payload of an element starts right after its links.
inline void* ListPayload(ListElement* element) { return element + 1; }

struct ListHeader {
    ListElement* first;
    ListElement* last;
    uint32_t elementSize;  // payload size plus the two links
};

// A list as its owner holds it. `current` is the cursor, null while it stands
// before the first element; callers read it, only the list operations write it.
struct List {
    ListHeader* header;
    ListElement* current;
};

void ListInit(List& list, uint32_t payloadSize);
ListElement* ListAdd(List& list);
ListElement* ListPrevious(List& list);
void ListReset(List& list);
ListElement* ListNext(List& list);
int32_t ListDeleteCurrent(List& list);
void ListClear(List& list);

// Tables of entries addressed by numbers that callers choose (windows,
// gadgets, sounds): one zero-filled block from MainHeap holding `capacity`
// plus a few spare entries. Numbers 0 to `capacity` address an entry; every
// other number, negative ones included, addresses none.
template <typename Entry>
Entry* NumberTableEntry(Entry* entries, int32_t capacity, int64_t number) {
    return entries != nullptr && number >= 0 && number <= capacity ? &entries[number] : nullptr;
}

// Makes room for `number`: a number below the capacity has it already;
// otherwise the block is made (when `entries` is null) or grown to
// number + `growth` + `spare` entries, the capacity becomes number + `growth`,
// and every new entry reads 0. False, with the table as it was, for a negative
// number, for one whose entry count would not fit in 32 bits or whose block
// would not fit in memory, and when the heap has no room.
bool NumberTableMakeRoom(void** entries, int32_t* capacity, int64_t number, int32_t growth, int32_t spare,
                         size_t entrySize);
template <typename Entry>
bool NumberTableMakeRoom(Entry*& entries, int32_t& capacity, int64_t number, int32_t growth, int32_t spare) {
    void* block = entries;
    const bool made = NumberTableMakeRoom(&block, &capacity, number, growth, spare, sizeof(Entry));
    entries = static_cast<Entry*>(block);
    return made;
}

// A uniform integer from 0 to max inclusive; -2147483648 for a negative max.
// The generator seeds itself from the tick count on first use.
int32_t RandomInt(int32_t max);

// The generator's own steps; tests seed it with a chosen value.
uint64_t RandomStep();
void RandomStart(uint32_t seed);
