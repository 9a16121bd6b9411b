#include "app/globals.h"

bool SilentMode = false;
char OpenAfterSetup[1024] = "";
HICON DialogIcon;
HFONT BoldFont;
