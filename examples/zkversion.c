/* Prints the solver library's version and build text: the smallest program that loads the
 * library through its public header. */
#include <stdio.h>

#include "zunka.h"

int main(void) {
  char version[256], build[256];
  ZKgetVersionInfo(version, build);
  printf("Solver library version %s\n%s\n", version, build);
  return 0;
}
