/*
 * param_index.h: the index of every parameter row, and the blocks the rows point into.
 *
 * Each solver declares its parameter block, its defaults and its rows beside its own code; the
 * general rows sit in core (param_general_rows.h). The layer that sees every solver joins the
 * tables into one index at compile time (api/param_index.cpp) and hands it to each environment,
 * so that the get and set operations, the range queries and the parameter files, which live
 * below the solvers, reach every row and every block through it without knowing the solvers.
 *
 * The index keeps the rows in public order (the line order of a parameter file and the column
 * order of its companion file), then the rows that get and set accept but parameter files never
 * carry. A block is held as storage of the size the index gives for its holder: the model and the
 * environment copy blocks through the index, and only a block's own solver names its fields.
 */
#ifndef CORE_PARAM_INDEX_H
#define CORE_PARAM_INDEX_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/param_table.h"
#include "zunka.h"

/* One holder's block: its size in bytes. */
struct ParamBlockKind {
  ParamHolder holder;
  size_t size;
};

struct ParamIndex {
  std::span<const ParamEntry> rows; /* the listed rows in public order, then the others */
  const ParamDescriptor *list;      /* list_count public records, then one with id 0 */
  int list_count;
  std::span<const int16_t> row_of_id; /* position in rows by id, -1 where no row has the id */
  std::span<const ParamBlockKind> blocks;
};

/* The row of an id, or NULL when no operation knows the id. */
const ParamEntry *param_find(const ParamIndex &index, int id);

/* The kind lists of the typed operations: ids of that kind known to the get and set
 * operations of the library's own blocks (the stochastic ids are not among them). */
bool param_is_int_id(const ParamIndex &index, int id);
bool param_is_double_id(const ParamIndex &index, int id);

/* Counts the public records up to the first one without a name and sets *width (when not NULL)
 * to the sum over them of the larger of 12 and the name's length. */
int param_table_measure(const ParamIndex &index, int *width);

/* The size of `holder`'s block; 0 when the index holds no such block. */
size_t param_block_size(const ParamIndex &index, ParamHolder holder);

/* A new block of `holder` holding a copy of `source`; returns 0, or 2001 with NULL stored. */
int param_block_clone_bytes(const ParamIndex &index, ParamHolder holder, const void *source,
                            void **copy);

template <typename Block>
int param_block_clone(const ParamIndex &index, ParamHolder holder, const Block *source,
                      Block **copy) {
  void *made = nullptr;
  const int rc = param_block_clone_bytes(index, holder, source, &made);
  *copy = static_cast<Block *>(made);
  return rc;
}

/* Copies the block `source` of `holder` over `target`. */
void param_block_assign(const ParamIndex &index, ParamHolder holder, void *target,
                        const void *source);

/* ---- Joining the tables at compile time -------------------------------------------------- */

using ParamRows = std::span<const ParamEntry>;

template <size_t N>
constexpr size_t param_rows_total(const ParamRows (&tables)[N]) {
  size_t total = 0;
  for (const ParamRows &t : tables) total += t.size();
  return total;
}

/* The row of `id` among `tables`; a row with id 0 when none has it. */
template <size_t N>
constexpr ParamEntry param_rows_find(const ParamRows (&tables)[N], int id) {
  for (const ParamRows &t : tables)
    for (const ParamEntry &p : t)
      if (p.id == id) return p;
  return ParamEntry{};
}

/* True when `order` names every row of the listed tables once and nothing else. */
template <size_t NO, size_t NL>
constexpr bool param_order_covers(const int16_t (&order)[NO], const ParamRows (&listed)[NL]) {
  if (NO != param_rows_total(listed)) return false;
  for (size_t i = 0; i < NO; ++i) {
    if (param_rows_find(listed, order[i]).id != order[i]) return false;
    for (size_t j = 0; j < i; ++j)
      if (order[j] == order[i]) return false;
  }
  return true;
}

/* The listed rows in the public order of their ids, then the unlisted tables' rows. The tables
 * need not be runs of the public list: a solver's rows may stand anywhere in it. */
template <size_t Count, size_t NO, size_t NL, size_t NU>
constexpr std::array<ParamEntry, Count> param_rows_join(const int16_t (&order)[NO],
                                                        const ParamRows (&listed)[NL],
                                                        const ParamRows (&unlisted)[NU]) {
  std::array<ParamEntry, Count> rows{};
  size_t n = 0;
  for (int16_t id : order) rows[n++] = param_rows_find(listed, id);
  for (const ParamRows &t : unlisted)
    for (const ParamEntry &p : t) rows[n++] = p;
  return rows;
}

template <size_t Count>
constexpr int param_rows_max_id(const std::array<ParamEntry, Count> &rows) {
  int most = 0;
  for (const ParamEntry &p : rows) most = p.id > most ? p.id : most;
  return most;
}

template <size_t Ids, size_t Count>
constexpr std::array<int16_t, Ids> param_rows_by_id(const std::array<ParamEntry, Count> &rows) {
  std::array<int16_t, Ids> index{};
  for (int16_t &slot : index) slot = -1;
  for (size_t i = 0; i < Count; ++i) index[rows[i].id] = static_cast<int16_t>(i);
  return index;
}

/* The public records: the first Listed rows, then a record with id 0 and no name. */
template <size_t Listed, size_t Count>
constexpr std::array<ParamDescriptor, Listed + 1> param_rows_list(
    const std::array<ParamEntry, Count> &rows) {
  std::array<ParamDescriptor, Listed + 1> list{};
  for (size_t i = 0; i < Listed; ++i) {
    const ParamEntry &p = rows[i];
    list[i] = ParamDescriptor{p.id, p.name, p.description, p.kind == ParamKind::kInt ? 4 : 8};
  }
  list[Listed] = ParamDescriptor{0, nullptr, nullptr, 0};
  return list;
}

/* Every id once; the first Listed rows, and only they, go into parameter files; every named
 * row's kind agrees with its name; a double id always reaches a double; a row whose hook raises
 * a flag names an int32 flag of its own block. */
template <size_t Ids, size_t Count>
constexpr bool param_rows_well_formed(const std::array<ParamEntry, Count> &rows,
                                      const std::array<int16_t, Ids> &by_id, size_t listed) {
  size_t found = 0;
  for (int16_t row : by_id) found += row >= 0;
  if (found != Count) return false;
  for (size_t i = 0; i < Count; ++i) {
    const ParamEntry &p = rows[i];
    if (p.in_file != (i < listed)) return false;
    const bool is_block = p.slot.holder != ParamHolder::kNone &&
                          p.slot.holder != ParamHolder::kVersion &&
                          p.slot.holder != ParamHolder::kStochastic;
    if (p.kind == ParamKind::kDouble && is_block && !p.slot.holds_double) return false;
    if (p.RaisesFlag() && (p.flag.holder != p.slot.holder || p.flag.holds_double)) return false;
    if (p.name == nullptr) continue;
    const bool int_name = p.name[3] == 'I'; /* "ZK_IPARAM_" or "ZK_DPARAM_" */
    if (int_name != (p.kind == ParamKind::kInt)) return false;
  }
  return true;
}

#endif /* CORE_PARAM_INDEX_H */
