// The update check of the program: no update service is configured, so every check answers 0
// (nothing to do) without asking anyone.
#ifndef GUI_UPDATE_CHECK_H
#define GUI_UPDATE_CHECK_H

int CheckForUpdate(const char *product, const char *productVersion, int interactive, int reserved);

#endif
