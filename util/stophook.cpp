#include "util/stophook.h"

// Alone in its file: a test build links its own in place of this one.
void ReachChange(const char* what, const char* where, const char* detail)
{
    (void)what;
    (void)where;
    (void)detail;
}
