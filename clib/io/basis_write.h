// The two text forms of a model's basis that ZKwriteBasis writes besides its binary file: the
// basis matrix as a fixed-column MPS model (so that another MPS tool can factorize it) and the
// typed basis text (one name and status token per column and row). Both take the statuses from
// the model's continuous solution; their layouts are described in basis_write.cpp.
#ifndef IO_BASIS_WRITE_H
#define IO_BASIS_WRITE_H

#include <cstdint>

struct SolverModel;

// Writes the basis matrix of `model` as an MPS model into `file_name`. Returns 0, 2002 when the
// file cannot be opened or written, or 2005 for a row of a type other than 'E', 'G', 'L' or 'R'
// or a model whose solution holds no basis (the file is closed, with what was written so far).
int mpswrite_basis_model(SolverModel *model, const char *file_name);

// Writes the typed basis text of `model` into `file_name`. Returns 0, 2010 for a NULL model,
// 2009 without a continuous solution, 2015 for a model without data or one holding quadratic,
// conic or nonlinear data, or 2002 when the file cannot be opened or written.
int mpswrite_basis_text(SolverModel *model, const char *file_name);

// The typed-text token of a basis status (ZK_BASTYPE_ATLO ... ZK_BASTYPE_BAS ), empty for an
// unknown status.
const char *basis_status_token(int32_t status);

#endif
