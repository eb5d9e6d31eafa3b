/* A user function library whose export has another name than MYUSER, for the @USER tests. */
#include <stdint.h>

void MYUSERFUNC(int32_t *count, double *values, double *result, double *same) {
  (void)count;
  (void)values;
  (void)same;
  *result = 1.0;
}
