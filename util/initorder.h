// The process-wide objects are built before WinMain and torn down after it
// in a fixed order; each module places its instance with one of these ranks.
#pragma once
#define QZ_INIT_ORDER(rank) __attribute__((init_priority(rank)))
enum {
    kInitUnloadHelpSystem = 1010,
    kInitLeadByteTable = 1020,
    kInitFailureReporter = 1030,
    kInitExtResource = 1040,
    kInitLanguageResources = 1050,
};
