/* Runs a command script of the modelling system through the callable modelling library: the
 * engine prints its help on the MEM command to the standard output. */
#include <stdio.h>

#include "tarpd.h"

int main(void) {
  TpoEnv *env = ZKcreateEnvTpo();
  if (!env) {
    fprintf(stderr, "the engine could not start\n");
    return 1;
  }
  int rc = ZKexecuteScriptTpo(env, "HELP MEM\nQUIT\n");
  ZKdeleteEnvTpo(env);
  printf("script result %d\n", rc);
  return rc == TPO_OK ? 0 : 1;
}
