// Version of our nonlinear solver layer.
#include "ext/nlpsolver/nlpsolver.h"

int COI_VERSION(float *version, char *text, int text_len) {
  if (version) *version = 1.0f;
  if (text && text_len >= 1) {
    text[0] = 'a';
    text[1] = '\0';
  }
  return 0;
}
