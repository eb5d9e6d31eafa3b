/*
 * Answers 0 at once; the unnamed arguments are not read.
 */
#include "gui/update_check.h"

int CheckForUpdate(const char *, const char *, int, int) {
  return 0;
}
