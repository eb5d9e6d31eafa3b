// The core layer's name routines (engine/core/name_hash.h) own and write a NAMETAB; the member
// records of the state record hold one per kind of name (the compiler's tables of
// engine/state/language_state.h).
//
// A hashed table of fixed-width 64-character names: the names block (entry k holds characters
// (k - 1) * 64 + 1 to k * 64, blank padded) and the slot block of entry numbers.
#ifndef ENGINE_STATE_NAME_TABLE_H
#define ENGINE_STATE_NAME_TABLE_H

#include <cstdint>

struct NAMETAB {
  int32_t NAMBLK;   // names block
  int32_t COUNT;    // entries, numbered 1 to COUNT in the order of insertion
  int32_t CAP;      // entries the names block can hold
  int32_t SLOTBLK;  // slot block: 0 = empty slot, else an entry number
  int32_t NSLOT;    // slots; 0 before the first insertion
};

#endif
