// Semicontinuous variables and sets as rows (see convexr_sets.h).
#include "nlp/convexr_sets.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/set_rules.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

class SetRows {
 public:
  explicit SetRows(SolverModel *model) : model_(model) {}

  int run() {
    ZK_CALL(model_get_double_param(model_, ZK_DPARAM_MIP_LBIGM, &big_m_));
    for (int32_t i = 0; i < model_->num_semicont; ++i)
      ZK_CALL(semicontinuous(model_->semicont_cols[i], model_->semicont_lower[i]));
    for (int32_t i = 0; i < model_->num_sets; ++i) {
      const int32_t *members = model_->set_cols + model_->set_begin[i];
      const std::vector<int32_t> m(members, members + model_->set_len[i]);
      for (int32_t j : m)
        if (j < 0 || j >= vars().count) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
      ZK_CALL(set(model_->set_types[i], model_->set_card ? model_->set_card[i] : 0, m));
    }
    return 0;
  }

 private:
  NlpVarTable &vars() const { return model_->nlp_code->vars; }
  InstructionList *rows() const { return model_->nlp_code->lists[1]; }

  // A variable's bounds as row coefficients: its own when finite, else the big M.
  double upper(int32_t j) const {
    const double u = vars().upper[j];
    return u >= kSolverInfinity ? big_m_ : u;
  }
  double lower(int32_t j) const {
    const double l = vars().lower[j];
    return l <= -kSolverInfinity ? -big_m_ : l;
  }

  // x = 0 when b = 0, else x in [l, U(x)].
  int semicontinuous(int32_t x, double l) {
    if (x < 0 || x >= vars().count) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    int32_t b = -1;
    ZK_CALL(binary(&b));
    ZK_CALL(term_row(x, {{l, b}}, 'G'));
    return term_row(x, {{upper(x), b}}, 'L');
  }

  int set(char type, int32_t card, const std::vector<int32_t> &m) {
    const int32_t n = static_cast<int32_t>(m.size());
    switch (type) {
      case kSetSos1:
        return n >= 2 ? at_most_nonzero(m, 1) : 0;
      case kSetCardinality:
        return n > card ? at_most_nonzero(m, card) : 0;
      case kSetSos2:
        // Two members restrict nothing: both may be nonzero.
        return n >= 3 ? adjacent_nonzero(m) : 0;
      case kSetSos3:
        return n >= 2 ? one_of_binaries(m) : 0;
      default:
        return 0;
    }
  }

  // At most `count` members nonzero: each member's binary b_m bounds it on both sides, and the
  // binaries sum to at most `count`.
  int at_most_nonzero(const std::vector<int32_t> &m, int32_t count) {
    std::vector<int32_t> b(m.size());
    for (size_t k = 0; k < m.size(); ++k) {
      ZK_CALL(binary(&b[k]));
      ZK_CALL(term_row(m[k], {{upper(m[k]), b[k]}}, 'L'));
      if (lower(m[k]) < 0) ZK_CALL(term_row(m[k], {{lower(m[k]), b[k]}}, 'G'));
    }
    return count_row(b, count);
  }

  // At most two adjacent members nonzero: segment binaries s_0 .. s_{n-2}, at most one on, and
  // member j bounded by the segments j - 1 and j beside it.
  int adjacent_nonzero(const std::vector<int32_t> &m) {
    const size_t n = m.size();
    std::vector<int32_t> s(n - 1);
    std::vector<double> seg(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) seg[j] = std::max(upper(m[j]), upper(m[j + 1]));
    ZK_CALL(binary(&s[0]));
    ZK_CALL(term_row(m[0], {{seg[0], s[0]}}, 'L'));
    for (size_t j = 1; j + 1 < n; ++j) {
      ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, m[j]));
      ZK_CALL(minus_term(seg[j - 1], s[j - 1]));
      ZK_CALL(binary(&s[j]));
      ZK_CALL(minus_term(seg[j], s[j]));
      ZK_CALL(linearz_end_row(rows(), 'L'));
    }
    ZK_CALL(term_row(m[n - 1], {{seg[n - 2], s[n - 2]}}, 'L'));
    ZK_CALL(count_row(s, 1));
    for (size_t j = 0; j < n; ++j) {
      const double l = lower(m[j]);
      if (l >= 0) continue;
      std::vector<std::pair<double, int32_t>> terms;
      if (j > 0) terms.push_back({l, s[j - 1]});
      if (j + 1 < n) terms.push_back({l, s[j]});
      ZK_CALL(term_row(m[j], terms, 'G'));
    }
    return 0;
  }

  // The members become binaries, at most one of them 1.
  int one_of_binaries(const std::vector<int32_t> &m) {
    for (int32_t j : m) {
      if (vars().types[j] == 'C') ++vars().n_intvar;
      vars().types[j] = 'B';
    }
    return count_row(m, 1);
  }

  int binary(int32_t *b) { return linearz_add_variable(&vars(), 0, 1, 'B', b); }
  int push_number(double value) {
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model_->nlp_code->numbers, value, &operand));
    return linearz_push_op(rows(), EP_PUSH_NUM, operand);
  }
  // - c b
  int minus_term(double c, int32_t b) {
    ZK_CALL(push_number(c));
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, b));
    ZK_CALL(linearz_push_op(rows(), EP_MULTIPLY, 0));
    return linearz_push_op(rows(), EP_MINUS, 0);
  }
  // x - sum c b compared with 0 by `type`.
  int term_row(int32_t x, const std::vector<std::pair<double, int32_t>> &terms, char type) {
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, x));
    for (const auto &[c, b] : terms) ZK_CALL(minus_term(c, b));
    return linearz_end_row(rows(), type);
  }
  // -count + sum v <= 0.
  int count_row(const std::vector<int32_t> &v, int32_t count) {
    ZK_CALL(push_number(-static_cast<double>(count)));
    for (int32_t j : v) {
      ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, j));
      ZK_CALL(linearz_push_op(rows(), EP_PLUS, 0));
    }
    return linearz_end_row(rows(), 'L');
  }

  SolverModel *model_;
  double big_m_ = 0;
};

}  // namespace

int convexr_semicont_sos_rows(SolverModel *model) {
  SetRows rows(model);
  try {
    return rows.run();
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int convexr_sets_on_load(SolverModel *model) {
  if (!model->nlp_code || model->nlp_params->internal_use == 0 || model->sets_rows_written)
    return 0;
  if (model->num_semicont <= 0 && model->num_sets <= 0) return 0;
  ZK_CALL(convexr_semicont_sos_rows(model));
  model->sets_rows_written = 1;
  return 0;
}
