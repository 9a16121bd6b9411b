// The scaling entry of a dialog ("120*110": width and height percentages)
// and the arithmetic that applies it. Free of windows.h.
#pragma once

// Reads "W*H" as two decimal numbers the way atol does (leading white
// space, a sign, digits; none give 0; out of range saturates). Without an
// asterisk both are 100. Returns true unless both are exactly 100.
bool ParseDialogScale(const char* value, int* width, int* height);

// v * percent / 100, truncated toward zero; held within +-1e9 so that
// adding a window frame to it cannot overflow.
int ScaleLength(int v, int percent);
