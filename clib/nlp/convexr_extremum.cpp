// MIN and MAX in the convex relaxation (see convexr_extremum.h).
#include "nlp/convexr_extremum.h"

#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kHuge = 1e30;

using Operand = RelaxOperand;

class Extremum {
 public:
  // sign 1 for MIN, -1 for MAX.
  Extremum(const RelaxSite &site, int sign, int32_t count, RelaxStack *stack, int32_t *top)
      : site_(site), sign_(sign), count_(count), stack_(stack), top_(top) {}

  int run() {
    if (count_ == 1) {
      blank_operator();
      stack_->dependence[*top_] = 1;
      return 0;
    }
    ZK_CALL(bound_operands());
    if (common_ >= 0) {
      convexr_finish_result(site_, convexr_variable_result(common_), count_, stack_, top_);
      return 0;
    }
    if (constants_ == count_) {
      convexr_pop_operands(count_, 0, stack_, top_);
      return 0;
    }
    const int32_t kept = drop_dominated();
    if (kept <= 1) {
      blank_operator();
      convexr_pop_operands(count_, kept_variables(), stack_, top_);
      return 0;
    }
    code()[site_.code_pos] = kept;
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'C', &out));
    if (convexr_result_needs_rows(site_, out) && all_integral())
      convexr_type_integer_result(site_.model, out.operand);
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t z) { return bounding_rows(z, kept); }));
    convexr_finish_result(site_, out, count_, stack_, top_);
    return 0;
  }

 private:
  int32_t *code() const { return site_.model->nlp_code->lists[site_.list]->code; }
  const NlpVarTable &vars() const { return site_.model->nlp_code->vars; }
  char row_sense() const { return sign_ > 0 ? 'G' : 'L'; }    // a lower bound of MIN
  char bound_sense() const { return sign_ > 0 ? 'L' : 'G'; }  // MIN at most each operand

  // The mirrored interval (MIN's view) of [lo, hi].
  double low(double lo, double hi) const { return sign_ > 0 ? lo : -hi; }
  double high(double lo, double hi) const { return sign_ > 0 ? hi : -lo; }
  double var_low(int32_t v) const { return low(vars().lower[v], vars().upper[v]); }
  double var_high(int32_t v) const { return high(vars().lower[v], vars().upper[v]); }
  double operand_low(const Operand &o) const {
    return o.var >= 0 ? var_low(o.var) : sign_ * o.point;
  }
  double operand_high(const Operand &o) const {
    return o.var >= 0 ? var_high(o.var) : sign_ * o.point;
  }

  void blank(int32_t from, int32_t to) {
    if (from < to) linearz_blank_code(site_.model->nlp_code->lists[site_.list], from, to);
  }
  // The operator word and the count word.
  void blank_operator() { blank(site_.code_pos - 1, site_.code_pos + 1); }

  int bound_operands() {
    operands_.resize(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) {
      Operand &o = operands_[static_cast<size_t>(i)];
      ZK_CALL(convexr_bound_operand(site_, *stack_, *top_, count_, i, site_.code_pos - 1, &o));
      note_summary(o, o.is_const);
    }
    return 0;
  }

  // The common variable, the number of constants, the least upper end U and the two least lower
  // ends L1 (of operand m1, the first to reach it) and L2, all in MIN's view.
  void note_summary(const Operand &o, bool is_const) {
    const int32_t index = static_cast<int32_t>(&o - operands_.data());
    if (is_const) {
      ++constants_;
      common_ = -2;
    } else if (common_ == -1) {
      common_ = o.var;
    } else if (common_ != o.var) {
      common_ = -2;
    }
    // The same bounds as the rows use: a variable's in the table, a number's value.
    const double lo = operand_low(o), hi = operand_high(o);
    if (hi < least_high_) least_high_ = hi;
    if (lo < least_low_) {
      second_low_ = least_low_;
      least_low_ = lo;
      least_at_ = index;
    } else if (lo < second_low_) {
      second_low_ = lo;
    }
  }

  // Operands whose least value lies above U are never the extremum; their code is blanked.
  int32_t drop_dominated() {
    int32_t kept = 0;
    for (Operand &o : operands_) {
      o.kept = operand_low(o) <= least_high_;
      if (o.kept) {
        ++kept;
      } else {
        blank(o.begin, o.end);
      }
    }
    return kept;
  }
  int32_t kept_variables() const {
    int32_t n = 0;
    for (const Operand &o : operands_) n += o.kept && o.var >= 0;
    return n;
  }
  // Every operand kept and integer-valued: an integral variable or a whole number.
  bool all_integral() const {
    for (const Operand &o : operands_) {
      if (!o.kept) return false;
      if (o.var >= 0 ? !linearz_is_int_type(vars().types[o.var]) : o.point != std::floor(o.point))
        return false;
    }
    return true;
  }

  // A row formed in MIN's view (z' + sum a x' + sum b u + c compared by the MIN sense) is written
  // in the operator's own variables: the binaries' coefficients and the constant change sign for
  // MAX, and so does the sense.
  RelaxLinearRow with_operand(int32_t z, const Operand &o) const {
    RelaxLinearRow row;
    row.add(1, z);
    if (o.var >= 0) {
      row.add(-1, o.var);
    } else {
      row.add_constant(-o.point);
    }
    return row;
  }

  int bounding_rows(int32_t z, int32_t kept) {
    SolverModel *model = site_.model;
    for (const Operand &o : operands_)
      if (o.kept && o.var >= 0) ZK_CALL(with_operand(z, o).write(model, bound_sense()));
    RelaxTolerances tol{};
    ZK_CALL(convexr_tolerances(model, &tol));
    const double big = tol.big();
    if (std::fabs(vars().lower[z]) >= big || std::fabs(vars().upper[z]) >= big) return 0;
    ZK_CALL(disjunction(z, kept, big));
    ZK_CALL(secant_sum(z));
    return chord_of_least(z);
  }

  // One binary per kept operand, exactly one of them 0: the one whose operand z equals.
  int disjunction(int32_t z, int32_t kept, double big) {
    SolverModel *model = site_.model;
    NlpVarTable &table = model->nlp_code->vars;
    const int32_t first = table.count;
    RelaxLinearRow one_zero;
    for (int32_t k = 0; k < kept; ++k) {
      int32_t u = -1;
      ZK_CALL(linearz_add_variable(&table, 0, 1, 'B', &u));
      one_zero.add(1, u);
    }
    ZK_CALL(one_zero.add_constant(-(kept - 1)).write(model, 'E'));
    int32_t u = first;
    for (size_t i = 0; i < operands_.size(); ++i) {
      const Operand &o = operands_[i];
      if (!o.kept) continue;
      const double floor = static_cast<int32_t>(i) == least_at_ ? second_low_ : least_low_;
      const double slack = operand_high(o) - floor;
      // With u = 1 the row only says z >= floor; a slack this large says it in no usable row.
      if (std::fabs(slack) < big)
        ZK_CALL(with_operand(z, o).add(sign_ * slack, u).write(model, row_sense()));
      ++u;
    }
    return 0;
  }

  // z' >= U' - sum over the kept variables of (hi' - x') (U' - lo') / (hi' - lo') - the kept
  // numbers' excess over U'.
  int secant_sum(int32_t z) {
    if (least_high_ >= kHuge) return 0;
    RelaxLinearRow row;
    row.add(1, z);
    double constant = -least_high_;
    for (const Operand &o : operands_) {
      if (!o.kept) continue;
      if (o.var < 0) {
        constant -= sign_ * o.point - least_high_;
        continue;
      }
      const double lo = var_low(o.var), hi = var_high(o.var);
      const double w = (least_high_ - lo) / (hi - lo);
      row.add(-w, o.var);
      constant += w * hi;
    }
    return row.add_constant(sign_ * constant).write(site_.model, row_sense());
  }

  // The chord of min(x_m1, L2) over x_m1's bounds, which lies below it.
  int chord_of_least(int32_t z) {
    if (!(least_low_ < second_low_ && least_low_ > -kHuge)) return 0;
    const Operand &o = operands_[static_cast<size_t>(least_at_)];
    if (o.var < 0 || !o.kept) return 0;
    const double lo = var_low(o.var), hi = var_high(o.var);
    const double s = (second_low_ - lo) / (hi - lo);
    RelaxLinearRow row;
    row.add(1, z).add(-s, o.var).add_constant(sign_ * (s * lo - lo));
    return row.write(site_.model, row_sense());
  }

  RelaxSite site_;
  int sign_;
  int32_t count_;
  RelaxStack *stack_;
  int32_t *top_;
  std::vector<Operand> operands_;
  int32_t common_ = -1;
  int32_t constants_ = 0;
  double least_high_ = kHuge;
  double least_low_ = kHuge;
  double second_low_ = kHuge;
  int32_t least_at_ = -1;
};

int relax_extremum(int sign, SolverModel *model, int list, int32_t row, int32_t code_pos,
                   int32_t count, RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - count + 1], code_pos, level};
  const RelaxCounts counts(model);
  Extremum extremum(site, sign, count, stack, top);
  const int rc = linearz_guard_alloc([&] { return extremum.run(); });
  if (rc != 0) {
    counts.restore();
    convexr_pop_operands(count, 1, stack, top);
  }
  return rc;
}

}  // namespace

int convexr_relax_min(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level) {
  return relax_extremum(1, model, list, row, code_pos, count, stack, top, level);
}

int convexr_relax_max(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                      int32_t count, RelaxStack *stack, int32_t *top, int level) {
  return relax_extremum(-1, model, list, row, code_pos, count, stack, top, level);
}
