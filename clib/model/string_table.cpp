// The string list: texts loaded in the caller's order (string i is texts[i]), and one value per
// string, its rank from 1 among the distinct strings sorted by byte value, so that the
// comparisons of the instruction lists order strings as text. The list lives in the model's
// NlpCode, which may hold nothing else until the instruction lists are loaded.
#include "model/string_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Leaves an empty table with null pointers, so calling it again, or on a partly allocated table,
// does no harm.
void free_strings(StringTable *s) {
  std::free(s->text_offset);
  std::free(s->text);
  std::free(s->values);
  *s = StringTable{};
}

int ensure_code(SolverModel *model) {
  return model->nlp_code ? 0 : loadnlp_create_code(model, &model->nlp_code);
}

// Packs the texts into one block, each with its NUL, in two passes: one to size it, one to fill
// it. For "ab", "" and "c" the block takes 6 bytes and the offsets are 0, 3 and 4. The result
// overwrites *s without freeing it, so *s must own no blocks; string_table_load sees to that by
// refusing a model that already has strings.
int copy_texts(StringTable *s, int count, char *const *texts) {
  uint64_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += std::strlen(texts[i]) + 1;
  // Built aside and zeroed, so a failed allocation can free whatever was obtained while *s stays
  // as it was.
  StringTable t{};
  if (mem_alloc_ints(&t.text_offset, count, nullptr, 0) ||
      mem_alloc_bytes(&t.text, bytes, nullptr, 0)) {
    free_strings(&t);
    return ZKERR_OUT_OF_MEMORY;
  }
  uint64_t at = 0;
  for (int i = 0; i < count; ++i) {
    const size_t len = std::strlen(texts[i]) + 1;
    t.text_offset[i] = static_cast<int32_t>(at);
    std::memcpy(t.text + at, texts[i], len);
    at += len;
  }
  t.count = count;
  *s = t;
  return 0;
}

// Sorts indices rather than texts, so each rank can be stored at the string's loaded position:
// "pear", "apple", "pear" get the values 2, 1, 2. Equal strings share a rank, so the unstable sort
// cannot affect the result.
int rank_strings(StringTable *s) {
  const char *text = s->text;
  const int32_t *offset = s->text_offset;
  std::vector<int32_t> order(s->count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return std::strcmp(text + offset[a], text + offset[b]) < 0;
  });
  double *values = nullptr;
  if (mem_alloc_doubles(&values, s->count, nullptr, 0)) return ZKERR_OUT_OF_MEMORY;
  double rank = 0.0;
  for (size_t k = 0; k < order.size(); ++k) {
    // The rank rises only where the text differs from its sorted predecessor, which leaves no gaps
    // after duplicates.
    if (k == 0 || std::strcmp(text + offset[order[k - 1]], text + offset[order[k]]) != 0)
      rank += 1.0;
    values[order[k]] = rank;
  }
  // The old values go only after the new ones are complete, so running out of memory loses
  // nothing.
  std::free(s->values);
  s->values = values;
  return 0;
}

}  // namespace

// A count of 0 or less installs an empty table and still marks the values as built. Since no texts
// are kept, string_table_build refuses such a table.
int loadnlp_load_string_values(SolverModel *model, int count, const double *values) {
  if (!model_is_valid(model) || (count > 0 && !values)) return ZKERR_NULL_POINTER;
  if (ensure_code(model)) return ZKERR_OUT_OF_MEMORY;
  StringTable t{};
  if (count > 0 && mem_alloc_doubles(&t.values, count, nullptr, 0)) return ZKERR_OUT_OF_MEMORY;
  if (count > 0) std::memcpy(t.values, values, sizeof(double) * count);
  t.count = count > 0 ? count : 0;
  // The replacement is fully allocated by now, so no failure can follow the release of the old
  // table.
  free_strings(&model->nlp_code->strings);
  model->nlp_code->strings = t;
  model->string_values_built = 1;
  return 0;
}

int string_table_load(SolverModel *model, int count, char **texts) {
  if (!model_is_valid(model) || !texts) return ZKERR_NULL_POINTER;
  if (count < 1) return ZKERR_INDEX_OUT_OF_RANGE;
  // All pointers are checked up front because copy_texts calls strlen on each.
  for (int i = 0; i < count; ++i)
    if (!texts[i]) return ZKERR_NULL_POINTER;
  if (model->nlp_code && model->nlp_code->strings.count > 0) return ZKERR_STRINGS_ALREADY_LOADED;
  // Strings must be loaded before any rows, columns or instruction lists.
  if (model->num_rows > 0 || model->num_cols > 0 || model->instr_loaded)
    return ZKERR_MODEL_ALREADY_LOADED;
  if (ensure_code(model)) return ZKERR_OUT_OF_MEMORY;
  return copy_texts(&model->nlp_code->strings, count, texts);
}

extern "C" ZK_API int ZKloadStringData(SolverModel *model, int count, char **texts) {
  return zk_boundary([&]() -> int { return string_table_load(model, count, texts); });
}

int string_table_build(SolverModel *model) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  // Tests the texts rather than the count, because a table of values alone has a count but nothing
  // to rank.
  if (!model->nlp_code || !model->nlp_code->strings.text) return ZKERR_STRINGS_NOT_LOADED;
  if (model->string_values_built) return ZKERR_STRINGS_ALREADY_LOADED;
  if (rank_strings(&model->nlp_code->strings)) return ZKERR_OUT_OF_MEMORY;
  model->string_values_built = 1;
  return 0;
}

extern "C" ZK_API int ZKbuildStringData(SolverModel *model) {
  return zk_boundary([&]() -> int { return string_table_build(model); });
}

extern "C" ZK_API int ZKdeleteStringData(SolverModel *model) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    // The NlpCode itself stays. Clearing the table and the flag allows a new load and build; with
    // nothing loaded this still returns 0.
    if (model->nlp_code) free_strings(&model->nlp_code->strings);
    model->string_values_built = 0;
    return 0;
  });
}
