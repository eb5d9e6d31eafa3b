/* Calls of the public interface compiled as C, so the header stays valid C and the exports link
 * from a C program. Each function returns 0 when the call behaved as documented. */
#include <string.h>

#include "zunka.h"

int c_api_version_call(void) {
  char version[256];
  ZKgetVersionInfo(version, NULL);
  return strcmp(version, "6.1.1.522") == 0 ? 0 : 1;
}
