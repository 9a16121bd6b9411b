// The last step of the uninstall: a batch script in the temporary folder
// removes the program file and the installation folder after the process.
#pragma once

// Writes a script of this run's own for the program at programPath and its
// folder (NULL: the current directory), moves the current directory to the
// parent folder and starts the script hidden with the command interpreter.
// The folder goes only when empty. False when no script was started: then
// the program file and its folder stay.
bool StartSelfRemoval(const char* programPath, const char* folder = 0);
// True when others hold the program file so that it cannot go after this
// run ends (the NT family can tell): the user is to be told now.
bool ProgramFileWillStay(const char* programPath);
