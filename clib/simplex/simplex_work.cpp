// Release of a simplex work record. The record owns no arrays yet, so the block is all there is.
#include "simplex/simplex_work.h"

#include <cstdlib>

void simplex_free_work(SimplexWork *work) {
  std::free(work);
}
