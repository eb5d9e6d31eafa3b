/* A user function library for the @USER tests. MYUSER stores 7 plus 1000 times the argument
 * count plus the sum of i times argument i, so a test sees the call, the count, the values and
 * their order; it stores -1 instead when the two result arguments are not the same place. */
#include <stdint.h>

void MYUSER(int32_t *count, double *values, double *result, double *same) {
  double sum = 7.0 + 1000.0 * *count;
  for (int32_t i = 0; i < *count; ++i) sum += (i + 1) * values[i];
  /* The values are the function's to change: the engine hands over a copy. */
  if (*count > 0) values[0] = -99.0;
  *result = same == result ? sum : -1.0;
}
