// The external LP solver an environment may hold. Its routine table, ExternalSolverTable, and
// the installer are public (zunka.h); this header is what the library's own files include for
// them. The modifiers keep the solver's task in step through change_inform_task
// (model/change_protocol.h): the slot of the change is called, or the task is deleted when the
// table leaves that slot empty; the basis loaders call the load-basis slot
// (dispatch/basis_install).
#ifndef MODEL_EXTERNAL_SOLVER_H
#define MODEL_EXTERNAL_SOLVER_H

#include "zunka.h"

#endif
