// The installing of a starting basis behind ZKloadBasis, for the library's own callers: the
// statuses as ZKloadBasis takes them; a guess it refuses leaves the model without a basis.
#ifndef DISPATCH_BASIS_INSTALL_H
#define DISPATCH_BASIS_INSTALL_H

#include <cstdint>

struct SolverModel;

int load_install_basis(SolverModel *model, const int32_t *col_status, const int32_t *row_status);

#endif
