// The update check of the program: no update service is configured, so every check answers 0
// (nothing to do) without asking anyone.
#ifndef GUI_UPDATE_CHECK_H
#define GUI_UPDATE_CHECK_H

int CheckForUpdate(const char *product, const char *productVersion, int interactive, int reserved);

// What About says about it, so that nobody waits for an update that cannot come (the machine the
// program runs on may have no network at all).
inline constexpr char kUpdateCheckNote[] =
    "No update service is configured: AutoUpdate finds nothing new.";

#endif
