#include "uninstall/entryhook.h"

// Alone in its file: a test build links its own in place of this one.
void ReachListedEntry(const char* name) { (void)name; }
void ReachStage(const char* stage) { (void)stage; }
