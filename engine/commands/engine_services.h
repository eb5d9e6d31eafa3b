// Hands the services of the upper layers down to the lower ones at start-up: the interpreter to
// the set store as the evaluator of membership conditions, the statement executor to the compile
// driver as its structural run, and the solve road's parameter load and progress callback and the
// displays' copy of the loaded model to the generation driver. Every host reaches the engine
// through the command loop, which calls this on entry; calling it again changes nothing.
#ifndef ENGINE_COMMANDS_ENGINE_SERVICES_H
#define ENGINE_COMMANDS_ENGINE_SERVICES_H

void installEngineServices();

#endif
