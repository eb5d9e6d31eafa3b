// The texts by which the engine's reports and tables show one element of the model: the printable
// name of a variable or a row, a row's type, and the class of a variable or a row in the
// generated model.
#ifndef ENGINE_IO_ELEMENT_TEXTS_H
#define ENGINE_IO_ELEMENT_TEXTS_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// The printable names (VARNAME, ROWNAME) of variable j and of row r.
std::string printableVariableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);
std::string printableRowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t r);

// The type of a row by its sense code: "<" 1, "=" 0, ">" -1, "MAX" 2, "MIN" -2, else empty.
const char *rowTypeText(int32_t sense);

// The class of variable j: "F" fixed by the structural analyzer, "N" nonlinear, "L" linear.
const char *variableClassText(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);
// The class of row r: "F" not in the generated model, "N" nonlinear, "L" linear.
const char *rowClassText(const WORKAREA *work, const TPOTYPE *tpo, int32_t r);

#endif
