// Fills the engine's services record (engine/core/tpo_services.h), where the engine's run goes
// upward by design: the interpreter's EVALIL for the set store's membership conditions, the
// statement executor for the compile driver's calculation sections and the structural analysis,
// and the solve road's parameter load and progress callback and the displays' copy of the loaded
// model for the generation driver. INIT calls it for every state record.
#ifndef ENGINE_COMMANDS_ENGINE_SERVICES_H
#define ENGINE_COMMANDS_ENGINE_SERVICES_H

#include "engine/core/tpotype.h"

void installEngineServices(TPOTYPE *tpo);

#endif
