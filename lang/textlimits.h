// The buffers the program translates into, in bytes with the terminator: a
// translation longer than its buffer is cut. lngtool checks translations
// against these same numbers. Free of windows.h.
#pragma once

enum {
    kMessageSize = 512,      // a message (LoadMessage's buffers)
    kDialogTextSize = 1024,  // a dialog's caption or a control's text
    kScaleEntrySize = 520,   // a dialog's scaling entry
    kDirectionSize = 1024,   // the direction entry
};
