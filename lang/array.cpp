/*
 * Holds the array's replaceable out-of-memory handler, initially a plain abort.
 */
#include "lang/array.h"

static void AbortOnOutOfMemory()
{
    abort();
}

void (*ArrayOutOfMemory)() = AbortOnOutOfMemory;
