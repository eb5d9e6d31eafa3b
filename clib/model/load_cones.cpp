// ZKloadConeData: the second-order cones of a model. A quadratic cone ('Q') needs one member at
// least, a rotated cone ('R') two; a column belongs to one cone at most.
//
// The cones are checked with a fresh membership mark and built aside, so a refused or failed
// load leaves the cones loaded before as they were; a successful one replaces them, and the
// names of the replaced cones (with their lookup table) go with them.
#include <cstring>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

struct ConeInput {
  int32_t cones;
  const char *types;
  const int *begins;
  const int *cols;
};

int check_cone(const SolverModel *model, const ConeInput &in, int32_t i, char *mark) {
  char type = in.types[i];
  if (type != 'Q' && type != 'R') return ZKERR_BAD_CONSTRAINT_TYPE;
  int64_t members = static_cast<int64_t>(in.begins[i + 1]) - in.begins[i];
  if (members < (type == 'Q' ? 1 : 2)) return ZKERR_BAD_COLUMN_LENGTHS;
  for (int32_t k = in.begins[i]; k < in.begins[i + 1]; ++k) {
    int32_t col = in.cols[k];
    if (col < 0 || col >= model->num_cols || ++mark[col] > 1)
      return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
  }
  return 0;
}

// The new cones' arrays, made before the old ones are given up.
struct ConeStorage {
  WorkArray<char> mark;  // col_capacity bytes: 1 for a member column
  WorkArray<char> types;
  WorkArray<int32_t> begin;
  WorkArray<int32_t> len;
  WorkArray<int32_t> cols;
  int32_t total = 0;

  int allocate_arrays(int32_t cones) {
    uint64_t count = static_cast<uint64_t>(cones);
    if (types.allocate(count) != 0 || begin.allocate(count + 1) != 0 || len.allocate(count) != 0 ||
        cols.allocate(static_cast<uint64_t>(total)) != 0)
      return ZKERR_OUT_OF_MEMORY;
    return 0;
  }
  void fill(const ConeInput &in) {
    int32_t at = 0;
    for (int32_t i = 0; i < in.cones; ++i) {
      int32_t members = in.begins[i + 1] - in.begins[i];
      types[i] = in.types[i];
      begin[i] = at;
      len[i] = members;
      std::memcpy(cols.get() + at, in.cols + in.begins[i], sizeof(int32_t) * members);
      at += members;
    }
    begin[in.cones] = at;
  }
};

void drop_cones(SolverModel *model) {
  mem_free_and_null(&model->cone_types);
  mem_free_and_null(&model->cone_begin);
  mem_free_and_null(&model->cone_len);
  mem_free_and_null(&model->cone_cols);
  mem_free_and_null(&model->col_cone_mark);
  model->num_cones = model->cone_nz = model->cone_nz_capacity = 0;
}

// Names given to the replaced cones name nothing now.
void drop_cone_names(SolverModel *model) {
  model_free_conehash(model);
  mem_free_and_null(&model->conename_offsets);
  mem_free_and_null(&model->conename_ptrs);
  mem_free_and_null(&model->conename_text);
}

void install_cones(SolverModel *model, ConeStorage *s, int32_t cones) {
  if (model->num_cones > 0) drop_cone_names(model);
  drop_cones(model);
  model->col_cone_mark = s->mark.release();
  model->cone_types = s->types.release();
  model->cone_begin = s->begin.release();
  model->cone_len = s->len.release();
  model->cone_cols = s->cols.release();
  model->num_cones = cones;
  model->cone_nz = model->cone_nz_capacity = s->total;
  model->cone_aux = 0;
}

int load_cones(SolverModel *model, const ConeInput &in) {
  ZK_CALL(structure_check_first_begin(in.begins));
  ConeStorage storage;
  if (storage.mark.allocate(static_cast<uint64_t>(model->col_capacity)) != 0)
    return ZKERR_OUT_OF_MEMORY;
  for (int32_t i = 0; i < in.cones; ++i) {
    ZK_CALL(check_cone(model, in, i, storage.mark.get()));
    storage.total += in.begins[i + 1] - in.begins[i];
  }
  if (storage.allocate_arrays(in.cones) != 0) return ZKERR_OUT_OF_MEMORY;
  storage.fill(in);
  install_cones(model, &storage, in.cones);
  return structure_changed_tail(model, model_report_quadratic_counts);
}

}  // namespace

int load_cone_data(SolverModel *model, int cones, const char *types, const int *begins,
                   const int *cols) {
  if (cones == 0) return 0;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->nlp_nz + model->nlp_obj_nz + model->qc_nz != 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (!types || !begins || !cols) return ZKERR_NULL_POINTER;
  if (cones < 0) return ZKERR_BAD_COLUMN_LENGTHS;
  return load_cones(model, {cones, types, begins, cols});
}

extern "C" ZK_API int ZKloadConeData(SolverModel *model, int cones, const char *types,
                                     const int *begins, const int *cols) {
  return zk_boundary([&]() -> int { return load_cone_data(model, cones, types, begins, cols); });
}
