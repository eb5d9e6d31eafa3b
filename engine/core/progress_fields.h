// The positions of the fields in the progress records SOLVPROGI and SOLVPROGD belong to the host
// interface: tarpf.h holds them.
#ifndef ENGINE_CORE_PROGRESS_FIELDS_H
#define ENGINE_CORE_PROGRESS_FIELDS_H

#include "tarpf.h"

#endif
