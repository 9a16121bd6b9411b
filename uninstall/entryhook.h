// Points of the uninstall where a test build may stop the program: there
// the tests change the folder while the run goes on. The program's own
// build does nothing there.
#pragma once

// Called before each listed entry is taken on, with its name as listed.
void ReachListedEntry(const char* name);

// Called at a stage of the run, named so that no list line can be the same
// (a colon is never part of a listed name).
const char kStageListOpened[] = ":list opened";
void ReachStage(const char* stage);
