#include "app/globals.h"

bool SilentMode = false;
