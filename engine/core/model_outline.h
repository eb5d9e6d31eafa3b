// The model outline and the object view that the graphical program shows beside a model: two
// flat lists of objects, each with a kind, a nesting level and a text (the outline also the model
// line on which the object was met). Per object the lists keep parallel one-based blocks; the
// texts of a list are run together in one character block, object k's text ending at its text-end
// entry. The outline is filled while the model compiles; the object view is rebuilt from the
// compiled model at the end of the outermost model request.
//
// They live in the engine core, not with the generator, because the compiler adds the outline's
// objects and the model release deletes both, and both of those stand below the generator.
#ifndef ENGINE_CORE_MODEL_OUTLINE_H
#define ENGINE_CORE_MODEL_OUTLINE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Releases the blocks of the model outline: count and capacities 0, the last level-1 kind -1.
TPO_EXPORT void DELETEOUTLINE(WORKAREA *work, TPOTYPE *tpo);

// Appends an outline object: the kind, the level (0 when negative), the current model line
// CMPLINE and the first *n characters of text. *status 0, or 1 when a block cannot grow (nothing
// added).
void NEWOUTLINEOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const int32_t *level,
                   const char *text, const int32_t *n, int32_t *status);
// Appends *n characters to the text of the last outline object. *status 1 when the outline is
// empty or the text block cannot grow, else 0.
void ADDOBJTOOUTLINE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *n,
                     int32_t *status);
// Trims the outline's blocks to what is in use.
void TRIMOUTLINE(WORKAREA *work, TPOTYPE *tpo);

// Rebuilds the object view from the compiled model: the model object, the sets with their
// attributes, the rows, the scalar variables. *status 1 when a block cannot grow (the objects
// added so far stay), else 0.
void BLDOBJVIEW(WORKAREA *work, TPOTYPE *tpo, int32_t *status);
// Appends an object-view object (capacity rules of NEWOUTLINEOBJ).
void ADDOBJVIEWOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const int32_t *level,
                   const char *text, const int32_t *n, int32_t *status);
// Releases the object view's blocks: count and capacities 0.
void DELOBJVIEW(WORKAREA *work, TPOTYPE *tpo);
// Trims the object view's blocks to what is in use.
void TRIMOBJVIEW(WORKAREA *work, TPOTYPE *tpo);

#endif
