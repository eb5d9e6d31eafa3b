#include "mippresolve/mip_point_map.h"

#include <cstdio>
#include <cstdlib>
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

// Where the map met a record it cannot read: the record's kind, the kind of the record met
// before it (-1 for none), its int position and the double position then.
struct Fault {
  int kind = -1;
  int before = -1;
  int ints = 0;
  int doubles = 0;
};

// The fault lines of a stack that cannot be read, through the model's log callback.
void log_fault(SolverModel *model, const Fault &f) {
  if (!model || !model->log_cb) return;
  char text[160];
  std::snprintf(text, sizeof text, "\n fault in mippre stack stack_num=%d ostack_num=%d ", f.kind,
                f.before);
  model->log_cb(model, text, model->log_cb_data);
  std::snprintf(text, sizeof text, "\n nidata=%d nrdata=%d", f.ints, f.doubles);
  model->log_cb(model, text, model->log_cb_data);
}

class ForwardMap {
 public:
  explicit ForwardMap(const PresolveStack &stack) : stack_(stack) {}

  // The records from the top down; false at one that is not valid (*fault says where).
  bool collect(std::vector<RecordAt> *records, Fault *fault) const {
    int ti = stack_.int_top, td = stack_.double_top;
    int before = -1;
    while (ti > 0) {
      int ni = 0, nd = 0;
      const int kind = stack_.int_items[ti - 1];
      if (!mippre_record_size(stack_.int_items, ti, &ni, &nd) || ni > ti || nd > td) {
        *fault = {kind, before, ti, td};
        return false;
      }
      ti -= ni;
      td -= nd;
      before = kind;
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
        return aggregate(ints, d, (r.ni - 2) / 2, x);
      default:  // markers, bounds put back, columns taken out
        return true;
    }
  }

 private:
  bool column(int h) const { return h >= 0 && h < stack_.orig_ncols + stack_.appended_count; }

  // The inverse of the split in the postsolve: the pair nearest the top holds the aggregate,
  // its column the sum of the columns' values each over its weight, its literal's variable the sum
  // of the literals' values (a complemented literal counting as one minus its variable).
  bool aggregate(const int32_t *ints, const double *d, int count, std::vector<double> *x) const {
    if (count == 0) return true;
    double left = 0, ones = 0;
    for (int p = 0; p < count; ++p) {
      const int j = ints[2 * p], literal = ints[2 * p + 1];
      if (!column(j) || literal == 0 || !column(std::abs(literal) - 1) || d[2 * p] == 0)
        return false;
      left += (*x)[j] / d[2 * p];
      const double v = (*x)[std::abs(literal) - 1];
      ones += literal < 0 ? 1 - v : v;
    }
    (*x)[ints[2 * count - 2]] = left;
    (*x)[std::abs(ints[2 * count - 1]) - 1] = ones;
    return true;
  }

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
  Fault fault;
  if (!map.collect(&records, &fault)) {
    log_fault(log_model, fault);
    return ZKERR_INTERNAL_ERROR;
  }
  bool mapped = false;
  int before = -1;
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    const int kind = stack.int_items[r->ints + r->ni - 1];
    if (!map.apply(*r, &x, reduced)) {
      log_fault(log_model, {kind, before, r->ints, r->doubles});
      return ZKERR_INTERNAL_ERROR;
    }
    mapped = mapped || kind == kMipRecColumnMap;
    before = kind;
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
