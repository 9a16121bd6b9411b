// The run's silent switch, set while the switches are read and passed on to
// the setup dialogs and the uninstaller.
#pragma once

extern bool SilentMode;
