// Read access to the compiled model's tables as the name services, the solution values and the
// host's list exports share it: the set table (members, attributes, index positions, member
// names and tuples), the name tables, and elements of blocks that may be absent.
//
// Layout read here (tpo_model.h, engine/state/language_state.h; the set store of
// engine/language/set_store.h): set g owns the attributes LASTUB(g) to LASTUB(g + 1) - 1 and the
// index positions LXSTUB(g) to LXSTUB(g + 1) - 1 of NDXSTB (none for a primitive set); its
// variables start at INANTR(g), member by member and, within a member, attribute by attribute. A
// primitive set's member m is entry INXNTR(g) + m - 1 of the member names; a derived set's member m
// has, for index position c, the component number at entry INXNTR(g) + (m - 1) * dimension + c - 1
// of NDRVEL, counted within the parent set of that position.
//
// Every reader returns 0 or an empty name for an absent block or an entry outside it, so a
// model whose solution or generation data are missing reads as zeros, never out of bounds.
#ifndef ENGINE_CORE_MODEL_TABLES_H
#define ENGINE_CORE_MODEL_TABLES_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Element i (one-based) of a block of 32-bit integers or of doubles; 0 when the block number is
// 0 or the block is shorter.
int32_t blockIntAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i);
double blockDblAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i);

// Entry k of a hashed name table, trailing blanks cut; empty outside 1..COUNT.
std::string nameTableEntry(const WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table,
                           int32_t k);
// The name of set g, trailing blanks cut.
std::string setName(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);

// Entry g of one of the nine set-table blocks (SetIntBlock); 0 outside the table.
int32_t setTableInt(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t which);
int32_t setMembers(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);
int32_t setFirstVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);
int32_t setFirstAttribute(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);
int32_t setAttributes(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);
// Index positions of set g: 0 for a primitive set.
int32_t setDimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);
// The parent set of index position c (1 to the dimension) of set g.
int32_t setParent(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t c);
// Name of member m of the primitive set s.
std::string primitiveMemberName(const WORKAREA *work, const TPOTYPE *tpo, int32_t s, int32_t m);
// Name of component c of member m of set g: for a derived set the member's component in the
// parent set of position c; for a primitive set (c = 1) the member's own name.
std::string memberComponentName(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t m,
                                int32_t c);

// The variable that holds element m of attribute a of set g.
int64_t attributeVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t a,
                          int32_t m);
// The set of attribute a (0 when a is not an attribute).
int32_t attributeSet(const WORKAREA *work, const TPOTYPE *tpo, int32_t a);
// The set whose attribute variables include variable j, or 0.
int32_t setOfVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);

#endif
