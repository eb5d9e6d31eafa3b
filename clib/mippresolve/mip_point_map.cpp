#include "mippresolve/mip_point_map.h"

#include <cstdio>
#include <new>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_removal.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

struct RecordAt {
  int ints;     // first int of the record
  int doubles;  // first double of the record
  int ni;
};

// The fault lines of a stack that cannot be read, through the model's log callback.
void log_fault(SolverModel *model, const PresolveStack &stack, int top, int ni, int nd) {
  if (!model || !model->log_cb) return;
  char text[160];
  std::snprintf(text, sizeof text, "\n fault in mippre stack stack_num=%d ostack_num=%d ", top,
                stack.int_top);
  model->log_cb(model, text, model->log_cb_data);
  std::snprintf(text, sizeof text, "\n nidata=%d nrdata=%d", ni, nd);
  model->log_cb(model, text, model->log_cb_data);
}

class ForwardMap {
 public:
  explicit ForwardMap(const PresolveStack &stack) : stack_(stack) {}

  // The records from the top down; false at one that is not valid (*bad_top its place).
  bool collect(std::vector<RecordAt> *records, int *bad_top, int *bad_ni, int *bad_nd) const {
    int ti = stack_.int_top, td = stack_.double_top;
    while (ti > 0) {
      int ni = 0, nd = 0;
      if (!mippre_record_size(stack_.int_items, ti, &ni, &nd) || ni > ti || nd > td) {
        *bad_top = ti, *bad_ni = ni, *bad_nd = nd;
        return false;
      }
      ti -= ni;
      td -= nd;
      records->push_back({ti, td, ni});
    }
    return true;
  }

  bool apply(const RecordAt &r, std::vector<double> *x, double *reduced) const {
    const int32_t *ints = stack_.int_items + r.ints;
    const double *d = stack_.double_items + r.doubles;
    switch (ints[r.ni - 1]) {
      case kMipRecShift:
        return column(ints[0]) && ((*x)[ints[0]] -= d[0], true);
      case kMipRecScale:
        return column(ints[0]) && d[0] != 0 && ((*x)[ints[0]] /= d[0], true);
      case kMipRecTransform:
        return column(ints[0]) && d[1] != 0 &&
               ((*x)[ints[0]] = ((*x)[ints[0]] - d[0]) / d[1], true);
      case kMipRecMerged: {
        const int u = ints[2] < 0 ? ~ints[2] : ints[2];
        if (!column(ints[0]) || !column(ints[1]) || !column(u)) return false;
        (*x)[u] = d[4] * (*x)[ints[0]] + (*x)[ints[1]];
        return true;
      }
      case kMipRecColumnMap:
        return gather(ints, r.ni - 2, *x, reduced);
      case kMipRecAggregate:
        return false;
      default:  // markers, bounds put back, columns taken out
        return true;
    }
  }

 private:
  bool column(int h) const { return h >= 0 && h < stack_.orig_ncols + stack_.appended_count; }

  bool gather(const int32_t *ints, int count, const std::vector<double> &x, double *reduced) const {
    for (int k = 0; k < count; ++k) {
      if (ints[k] >= 0 && !column(ints[k])) return false;
      reduced[k] = ints[k] >= 0 ? x[ints[k]] : 0.0;
    }
    return true;
  }

  const PresolveStack &stack_;
};

int map_forward(const PresolveStack &stack, const double *full, double *reduced,
                SolverModel *log_model) {
  const int n = stack.orig_ncols;
  std::vector<double> x(full, full + n);
  x.resize(static_cast<size_t>(n) + static_cast<size_t>(stack.appended_count), 0.0);
  std::vector<RecordAt> records;
  const ForwardMap map(stack);
  int bad_top = 0, bad_ni = 0, bad_nd = 0;
  if (!map.collect(&records, &bad_top, &bad_ni, &bad_nd)) {
    log_fault(log_model, stack, bad_top, bad_ni, bad_nd);
    return ZKERR_INTERNAL_ERROR;
  }
  bool mapped = false;
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    if (!map.apply(*r, &x, reduced)) {
      log_fault(log_model, stack, r->ints + r->ni, r->ni, 0);
      return ZKERR_INTERNAL_ERROR;
    }
    mapped = mapped || stack.int_items[r->ints + r->ni - 1] == kMipRecColumnMap;
  }
  // Without a column map the reduced model has the caller's columns.
  if (!mapped)
    for (int k = 0; k < stack.reduced_ncols && k < n; ++k) reduced[k] = x[k];
  return 0;
}

}  // namespace

int mippre_map_point_forward(const PresolveStack &stack, const double *full, double *reduced,
                             SolverModel *log_model) {
  try {
    return map_forward(stack, full, reduced, log_model);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
