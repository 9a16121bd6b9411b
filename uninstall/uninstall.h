// The uninstall run: integration withdrawn, listed files removed, self-removal.
#pragma once

bool RunUninstall();
void RemoveIntegration();
