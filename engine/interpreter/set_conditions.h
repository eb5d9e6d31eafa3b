// EVALIL in the shape of the engine services' condition evaluator (engine/core/tpo_services.h),
// with which the set store runs the membership conditions of sets. INIT puts it into every
// engine's services.
#ifndef ENGINE_INTERPRETER_SET_CONDITIONS_H
#define ENGINE_INTERPRETER_SET_CONDITIONS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The condition's words are copied first: the interpreter reads its list through a plain
// pointer, and a text it makes may move the block the condition stands in. Jumps are relative,
// so the copy runs as the original would. Statuses as the services record says; the number of
// a derived set that is not built yet comes back in *value.
int32_t evaluateSetCondition(WORKAREA *work, TPOTYPE *tpo, const int32_t *code_blk,
                             const int32_t *first, const int32_t *last, const int32_t *indices,
                             const int32_t *index_count, const int32_t *int_values,
                             const int32_t *stop_flag, const int32_t *logical_option,
                             int32_t *status, double *guide, double *value);

#endif
