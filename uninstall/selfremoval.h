// The last step of the uninstall: a batch script in the temporary folder
// removes the program file and the installation folder after the process.
#pragma once

// Writes Uninstall_Kvx.Bat for the program at programPath and the current
// directory, moves the current directory to the parent folder and starts
// the script hidden with the command interpreter.
void StartSelfRemoval(const char* programPath);
