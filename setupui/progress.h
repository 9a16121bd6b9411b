// The interactive uninstall's windows: the progress window, modeless and
// without an owner, and the question about programs that hold files, owned
// by it.
#pragma once

// Shows the window, served by a thread of its own so that it answers while
// the removal waits; its stage texts are read now, while a language module
// may still be loaded. The calls below come from the thread that opened it.
void OpenProgressWindow();
// messageId: one of the stages (res/resource.h); the bar moves on its own
// until IDS_STAGE_FILES, where ShowProgressPosition counts.
void ShowProgressStage(int messageId);
// Cheap to call per entry (the position is only stored): the window shows
// it at most every 50 ms, and at the end (done == total) before returning.
void ShowProgressPosition(unsigned done, unsigned total);
void CloseProgressWindow();
// names: one program a line. True when the user chose to close them.
bool AskToCloseHolders(const char* names);
