// What the test build that stops at a change point ends with.
#pragma once

enum { kStoppedExitCode = 0xDEAD };
