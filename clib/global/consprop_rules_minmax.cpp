// The backward rules of EP_MIN and EP_MAX over their n operands.
#include "global/consprop_interval.h"
#include "global/consprop_rules.h"

int consprop_back_min(double a, double, int n, double lo[], double hi[]) {
  for (int j = 0; j < n; ++j) {
    if (hi[j] < a) return kIntervalEmpty;
    if (lo[j] < a) lo[j] = a;
  }
  return 0;
}

int consprop_back_max(double, double b, int n, double lo[], double hi[]) {
  for (int j = 0; j < n; ++j) {
    if (lo[j] > b) return kIntervalEmpty;
    if (hi[j] > b) hi[j] = b;
  }
  return 0;
}
