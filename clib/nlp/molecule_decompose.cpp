// Stand-in of the quadratic decomposition (see molecule_decompose.h).
#include "nlp/molecule_decompose.h"

int molecule_decompose_rows(SolverModel *) {
  return 0;
}
