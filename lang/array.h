// A growable array of plain values (the language file's line index).
#pragma once
#include <stdlib.h>

// Called when the array cannot grow; it does not return. The program points
// it at the failure reporter; by default the process aborts.
extern void (*ArrayOutOfMemory)();

template <class T> class Array {
public:
    Array() : Items(0), ItemCount(0), Capacity(0) {}
    ~Array() { free(Items); }

    void Append(const T& value)
    {
        Grow(1);
        Items[ItemCount - 1] = value;
    }

    void Grow(int n)
    {
        ItemCount += n;
        if (Capacity >= ItemCount) return;
        int capacity = Capacity + Capacity / 4 + 32;
        if (capacity < ItemCount) capacity = ItemCount;
        void* items = realloc(Items, (size_t)capacity * sizeof(T));
        if (!items) {
            ArrayOutOfMemory();
            abort();  // the handler must not come back with no storage
        }
        Items = (T*)items;
        Capacity = capacity;
    }

    // Empties the array, keeping its storage.
    void Clear() { ItemCount = 0; }

    T* Items;
    int ItemCount;
    int Capacity;

private:
    Array(const Array&);
    Array& operator=(const Array&);
};
