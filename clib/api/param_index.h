// The index of every parameter row: the general rows and each solver's own, joined in public
// order. Environment creation hands it to the environment, which is how the layers below the
// solvers reach the rows; the library's exports at this layer read it directly.
#ifndef API_PARAM_INDEX_H
#define API_PARAM_INDEX_H

#include <span>

#include "core/param_index.h"
#include "zunka.h"

extern const ParamIndex kParamIndex;

// The public parameter list: kParamTableCount records in file order, then a record with id 0
// and no name, description or size.
extern const int kParamTableCount;
extern const std::span<const ParamDescriptor> ParamTable;

// The index's lookups (core/param_index.h) over kParamIndex.
const ParamEntry *param_find(int id);
bool param_is_int_id(int id);
bool param_is_double_id(int id);
int param_table_measure(int *width);

#endif
