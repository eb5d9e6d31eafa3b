// COI_SOLVE's work over Ipopt, in the solver module (nlp_module.h): the only file that includes
// Ipopt's headers. The problem of the control vector is handed to Ipopt as a TNLP (objective row
// split off, free and empty rows left out, maximisation as minimisation of the negated objective);
// Ipopt's log goes through a journal of ours to MESSAGE and never to the console; Ipopt's verdict
// is translated into the solver and model status of STATUS, and its multipliers into the marginals
// of SOLUTION.
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "IpIpoptApplication.hpp"
#include "IpIpoptData.hpp"
#include "IpJournalist.hpp"
#include "IpTNLP.hpp"
#include "ext/nlpsolver/ipopt/nlp_problem.h"
#include "ext/nlpsolver/nlp_module.h"
#include "ext/nlpsolver/nlpsolver.h"

namespace {

using Ipopt::Index;
using Ipopt::Number;

// Why the layer stopped Ipopt from its intermediate callback.
enum class StopReason { kNone, kUser, kEvalErrors, kUnbounded, kStalled };

// Regular iterations between two looks along the ray of the iterates (NlpProblem::
// ray_is_unbounded). Without second derivatives Ipopt's quasi-Newton steps on an indefinite
// objective can crawl along a ray by a constant step per iteration, never nearing the
// divergence threshold; a look costs a few evaluations where the run is bounded.
constexpr Index kRayInterval = 10;

// Ipopt's log, cut into lines and handed to MESSAGE.
class MessageJournal : public Ipopt::Journal {
 public:
  MessageJournal(const NlpProblem *problem, Ipopt::EJournalLevel level)
      : Ipopt::Journal("coi-message", level), problem_(problem) {}

 protected:
  void PrintImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char *str) override {
    append(str);
  }
  void PrintfImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char *pformat,
                  va_list ap) override {
    char text[1024];
    std::vsnprintf(text, sizeof text, pformat, ap);
    append(text);
  }
  void FlushBufferImpl() override {}

 private:
  void append(const char *text) {
    pending_ += text;
    size_t cut;
    while ((cut = pending_.find('\n')) != std::string::npos) {
      problem_->send_message(pending_.substr(0, cut), false);
      pending_.erase(0, cut + 1);
    }
  }

  const NlpProblem *problem_;
  std::string pending_;
};

class CoiTnlp : public Ipopt::TNLP {
 public:
  explicit CoiTnlp(NlpProblem *problem) : p_(problem) {
    const std::vector<int> &kept = p_->kept_rows();
    index_of_row_.assign(p_->num_rows() + 1, -1);
    for (size_t i = 0; i < kept.size(); ++i) index_of_row_[kept[i]] = static_cast<int>(i);
    x_final_ = p_->start();
    lambda_.assign(kept.size(), 0.0);
    u_.assign(p_->num_rows() + 1, 0.0);
  }

  bool get_nlp_info(Index &n, Index &m, Index &nnz_jac, Index &nnz_h,
                    IndexStyleEnum &style) override {
    n = p_->num_vars();
    m = static_cast<Index>(p_->kept_rows().size());
    nnz_jac = 0;
    for (int r : p_->kept_rows()) nnz_jac += p_->row_end(r) - p_->row_begin(r);
    nnz_h = p_->hessian_size();
    style = C_STYLE;
    return true;
  }

  bool get_bounds_info(Index n, Number *x_l, Number *x_u, Index m, Number *g_l,
                       Number *g_u) override {
    std::copy(p_->lower().begin(), p_->lower().begin() + n, x_l);
    std::copy(p_->upper().begin(), p_->upper().begin() + n, x_u);
    for (Index i = 0; i < m; ++i) {
      const int r = p_->kept_rows()[i];
      const double b = p_->rhs(r);
      g_l[i] = p_->type(r) == COI_ROW_L ? -COI_INFINITY : b;
      g_u[i] = p_->type(r) == COI_ROW_G ? COI_INFINITY : b;
    }
    return true;
  }

  bool get_starting_point(Index n, bool init_x, Number *x, bool init_z, Number *, Number *, Index,
                          bool init_lambda, Number *) override {
    if (init_z || init_lambda) return false;
    if (init_x) std::copy(p_->start().begin(), p_->start().begin() + n, x);
    return true;
  }

  bool eval_f(Index, const Number *x, bool new_x, Number &obj_value) override {
    p_->set_point(x, new_x);
    double v = 0.0;
    if (!p_->row_value(0, &v)) return false;
    obj_value = p_->sense() * v;
    return true;
  }

  bool eval_grad_f(Index n, const Number *x, bool new_x, Number *grad_f) override {
    p_->set_point(x, new_x);
    std::fill(grad_f, grad_f + n, 0.0);
    const double *d = nullptr;
    if (!p_->row_gradient(0, &d)) return false;
    for (int k = p_->row_begin(0); k < p_->row_end(0); ++k)
      grad_f[p_->entry_col(k)] = p_->sense() * d[k - p_->row_begin(0)];
    return true;
  }

  bool eval_g(Index, const Number *x, bool new_x, Index m, Number *g) override {
    p_->set_point(x, new_x);
    for (Index i = 0; i < m; ++i)
      if (!p_->row_value(p_->kept_rows()[i], &g[i])) return false;
    return true;
  }

  bool eval_jac_g(Index, const Number *x, bool new_x, Index m, Index, Index *i_row, Index *j_col,
                  Number *values) override {
    int at = 0;
    if (values == nullptr) {
      for (Index i = 0; i < m; ++i) {
        const int r = p_->kept_rows()[i];
        for (int k = p_->row_begin(r); k < p_->row_end(r); ++k, ++at) {
          i_row[at] = i;
          j_col[at] = p_->entry_col(k);
        }
      }
      return true;
    }
    p_->set_point(x, new_x);
    for (Index i = 0; i < m; ++i) {
      const int r = p_->kept_rows()[i];
      const double *d = nullptr;
      if (!p_->row_gradient(r, &d)) return false;
      const int len = p_->row_end(r) - p_->row_begin(r);
      std::copy(d, d + len, values + at);
      at += len;
    }
    return true;
  }

  bool eval_h(Index, const Number *x, bool new_x, Number obj_factor, Index m, const Number *lambda,
              bool, Index nele_hess, Index *i_row, Index *j_col, Number *values) override {
    if (values == nullptr) {
      std::copy(p_->hessian_rows().begin(), p_->hessian_rows().begin() + nele_hess, i_row);
      std::copy(p_->hessian_cols().begin(), p_->hessian_cols().begin() + nele_hess, j_col);
      return true;
    }
    p_->set_point(x, new_x);
    u_[0] = obj_factor * p_->sense();
    for (Index i = 0; i < m; ++i) u_[p_->kept_rows()[i]] = lambda[i];
    return p_->hessian_values(u_.data(), values);
  }

  bool intermediate_callback(Ipopt::AlgorithmMode mode, Index iter, Number obj_value, Number inf_pr,
                             Number inf_du, Number, Number, Number, Number, Number, Index,
                             const Ipopt::IpoptData *,
                             Ipopt::IpoptCalculatedQuantities *) override {
    iterations_ = iter;
    if (p_->too_many_errors()) return stop(StopReason::kEvalErrors);
    double objective = 0.0;
    const bool regular = mode == Ipopt::RegularMode;
    if (regular) {
      objective = p_->sense() * obj_value - p_->rhs(0);
      // An objective beyond the largest value the caller allows: the problem is unbounded.
      if (-obj_value >= p_->options().max_value) return stop(StopReason::kUnbounded);
      if (stalls(obj_value, inf_pr)) return stop(StopReason::kStalled);
    } else if (!p_->objective(&objective)) {
      objective = 0.0;
    }
    if (!reports_progress(iter, regular, objective, inf_du)) return stop(StopReason::kUser);
    // The look along the ray evaluates other points: it comes after the progress report, which
    // reads the violations of the iterate from the evaluation cache.
    if (regular && runs_off(obj_value)) return stop(StopReason::kUnbounded);
    return true;
  }

  void finalize_solution(Ipopt::SolverReturn, Index n, const Number *x, const Number *,
                         const Number *, Index m, const Number *, const Number *lambda, Number,
                         const Ipopt::IpoptData *, Ipopt::IpoptCalculatedQuantities *) override {
    if (x) std::copy(x, x + n, x_final_.begin());
    if (lambda) std::copy(lambda, lambda + m, lambda_.begin());
    // A run that left along a ray ends at the point that showed it.
    if (!ray_end_.empty()) x_final_ = ray_end_;
  }

  StopReason stop_reason() const { return stop_; }
  int iterations() const { return iterations_; }
  const std::vector<double> &x_final() const { return x_final_; }
  const std::vector<double> &lambda() const { return lambda_; }
  int ipopt_index(int r) const { return index_of_row_[r]; }

 private:
  bool stop(StopReason reason) {
    stop_ = reason;
    return false;
  }

  // PROGRESS for the iteration, when registered; false when it asks for a stop.
  bool reports_progress(Index iter, bool regular, double objective, Number inf_du) {
    if (!p_->control().progress) return true;
    int count = 0;
    double sum = 0.0;
    p_->violation_from_cache(&count, &sum);
    const int intv[3] = {iter, regular ? 3 : 1, count};
    const double rl[3] = {sum, objective, inf_du};
    return p_->control().progress(intv, rl, p_->point(), p_->control().usrmem) == 0;
  }

  // Whether, at a look every kRayInterval regular iterations, the objective has fallen since
  // the last look and the ray from that look's point through the current one runs off without
  // bound.
  bool runs_off(Number obj_value) {
    if (++since_look_ < kRayInterval) return false;
    since_look_ = 0;
    const double *x = p_->point();
    const bool fell = !look_point_.empty() && obj_value < look_objective_;
    const std::vector<double> from = look_point_;
    look_point_.assign(x, x + p_->num_vars());
    look_objective_ = obj_value;
    return fell && p_->ray_is_unbounded(from.data(), look_point_.data(), &ray_end_);
  }

  // Whether the iterations since the last progress reach the stall limit. Progress is an
  // objective lower by more than the relative objective tolerance, or a violation a tenth lower.
  bool stalls(double objective, double violation) {
    const CoiOptions &o = p_->options();
    if (o.stall_limit <= 0) return false;
    const bool better =
        !seen_ ||
        objective < best_objective_ - o.obj_change_tol * (1 + std::fabs(best_objective_)) ||
        (violation > o.feas_tol && violation < 0.9 * best_violation_);
    if (!seen_ || objective < best_objective_) best_objective_ = objective;
    if (!seen_ || violation < best_violation_) best_violation_ = violation;
    seen_ = true;
    since_progress_ = better ? 0 : since_progress_ + 1;
    return since_progress_ >= o.stall_limit;
  }

  NlpProblem *p_;
  std::vector<int> index_of_row_;
  std::vector<double> x_final_, lambda_, u_;
  StopReason stop_ = StopReason::kNone;
  int iterations_ = 0;
  bool seen_ = false;
  double best_objective_ = 0.0, best_violation_ = 0.0;
  int since_progress_ = 0;
  // The point and objective of the last look along the ray, and the point beyond the
  // unboundedness threshold a look reached (empty while none did).
  Index since_look_ = 0;
  std::vector<double> look_point_, ray_end_;
  double look_objective_ = 0.0;
};

// The solver and model status of an ended run.
struct Verdict {
  int solsta;
  int modsta;
};

Verdict verdict_of(Ipopt::ApplicationReturnStatus rc, StopReason stop, bool nonlinear,
                   bool feasible) {
  const int stopped = feasible ? COI_MODSTA_INTER_FEASIBLE : COI_MODSTA_INTER_INFEASIBLE;
  switch (rc) {
    case Ipopt::Solve_Succeeded:
      return {COI_SOLSTA_NORMAL, nonlinear ? COI_MODSTA_LOCAL_OPTIMAL : COI_MODSTA_OPTIMAL};
    case Ipopt::Solved_To_Acceptable_Level:
    case Ipopt::Feasible_Point_Found:
      return {COI_SOLSTA_NORMAL, COI_MODSTA_INTER_FEASIBLE};
    case Ipopt::Infeasible_Problem_Detected:
      return {COI_SOLSTA_NORMAL, nonlinear ? COI_MODSTA_LOCAL_INFEASIBLE : COI_MODSTA_INFEASIBLE};
    case Ipopt::Diverging_Iterates:
      return {COI_SOLSTA_NORMAL, COI_MODSTA_UNBOUNDED};
    case Ipopt::Maximum_Iterations_Exceeded:
      return {COI_SOLSTA_ITERATIONS, stopped};
    case Ipopt::User_Requested_Stop:
      if (stop == StopReason::kEvalErrors)
        return {COI_SOLSTA_EVAL_ERRORS, COI_MODSTA_INTER_INFEASIBLE};
      if (stop == StopReason::kUnbounded) return {COI_SOLSTA_NORMAL, COI_MODSTA_UNBOUNDED};
      if (stop == StopReason::kStalled) return {COI_SOLSTA_TERMINATED, stopped};
      return {COI_SOLSTA_USER_STOP, stopped};
    case Ipopt::Invalid_Number_Detected:
      return {COI_SOLSTA_EVAL_ERRORS, COI_MODSTA_INTER_INFEASIBLE};
    case Ipopt::Not_Enough_Degrees_Of_Freedom:
      return {COI_SOLSTA_TERMINATED, COI_MODSTA_INTER_INFEASIBLE};
    default:
      return {COI_SOLSTA_TERMINATED, stopped};
  }
}

// Ipopt relaxes every bound by this factor times max(1, |bound|) and may end that far outside
// the original one. Its default, 1e-8, lets a row with a right-hand side above 100 end outside
// the feasibility tolerance the caller asked for, so the factor is held to a tenth of that
// tolerance at the largest right-hand side and bound.
double bound_relax_factor(const NlpProblem &p) {
  double largest = 1.0;
  for (int r = 1; r <= p.num_rows(); ++r)
    if (p.type(r) != COI_ROW_N) largest = std::max(largest, std::fabs(p.rhs(r)));
  for (int j = 0; j < p.num_vars(); ++j) {
    if (p.lower()[j] > -COI_INFINITY) largest = std::max(largest, std::fabs(p.lower()[j]));
    if (p.upper()[j] < COI_INFINITY) largest = std::max(largest, std::fabs(p.upper()[j]));
  }
  return std::min(1e-8, 0.1 * p.options().feas_tol / largest);
}

// Options of the run. Ipopt reads no option file: the empty stream stands in for "ipopt.opt".
void set_options(Ipopt::IpoptApplication *app, const NlpProblem &p) {
  Ipopt::OptionsList *o = GetRawPtr(app->Options());
  const CoiOptions &opt = p.options();
  const ControlBlock &cb = p.control();
  o->SetStringValue("sb", "yes");
  o->SetIntegerValue("print_level", 0);
  o->SetIntegerValue("print_frequency_iter", opt.log_frequency);
  o->SetIntegerValue("max_iter", cb.iteration_limit);
  o->SetNumericValue("max_cpu_time", std::min(cb.resource_limit, 1e20));
  // The overall (scaled) tolerance follows the reduced-gradient tolerance, so that a point that
  // meets the caller's tolerances ends the solve as converged rather than "acceptable".
  o->SetNumericValue("tol", std::max(opt.dual_tol, 1e-12));
  o->SetNumericValue("constr_viol_tol", opt.feas_tol);
  o->SetNumericValue("acceptable_constr_viol_tol", std::max(opt.acceptable_feas_tol, opt.feas_tol));
  o->SetNumericValue("dual_inf_tol", std::max(opt.dual_tol, 1e-12));
  o->SetNumericValue("acceptable_obj_change_tol", opt.obj_change_tol);
  o->SetNumericValue("diverging_iterates_tol", opt.max_value);
  o->SetNumericValue("nlp_lower_bound_inf", -COI_INFINITY);
  o->SetNumericValue("nlp_upper_bound_inf", COI_INFINITY);
  o->SetStringValue("nlp_scaling_method", opt.scaling ? "gradient-based" : "none");
  o->SetStringValue("honor_original_bounds", "yes");
  o->SetNumericValue("bound_relax_factor", bound_relax_factor(p));
  if (p.hessian_source() == HessianSource::kNone)
    o->SetStringValue("hessian_approximation", "limited-memory");
  if (cb.debug_fv) o->SetStringValue("derivative_test", "first-order");
}

// Reduced costs at x: sense x (objective gradient + J' lambda), i.e. the change of the
// objective per unit of the column with the rows' duals priced in. Falls back to zeros when an
// evaluation fails there.
std::vector<double> reduced_costs(NlpProblem *p, const CoiTnlp &tnlp) {
  const int n = p->num_vars();
  std::vector<double> d(n, 0.0);
  p->go_to(tnlp.x_final().data());
  const double s = p->sense();
  for (int r = 0; r <= p->num_rows(); ++r) {
    const int i = r == 0 ? -1 : tnlp.ipopt_index(r);
    if (r > 0 && i < 0) continue;
    const double w = r == 0 ? s : tnlp.lambda()[i];
    if (w == 0.0) continue;
    const double *g = nullptr;
    if (!p->row_gradient(r, &g)) return std::vector<double>(n, 0.0);
    for (int k = p->row_begin(r); k < p->row_end(r); ++k)
      d[p->entry_col(k)] += w * g[k - p->row_begin(r)];
  }
  for (double &v : d) v *= s;
  return d;
}

int bound_status(double v, double lo, double up, double tol) {
  if (lo > -COI_INFINITY && v <= lo + tol) return COI_BAS_LOWER;
  if (up < COI_INFINITY && v >= up - tol) return COI_BAS_UPPER;
  return COI_BAS_BETWEEN;
}

// STATUS and SOLUTION for the point the run ended at.
void report(NlpProblem *p, const CoiTnlp &tnlp, Verdict verdict) {
  const ControlBlock &cb = p->control();
  const int n = p->num_vars();
  const int m = p->num_rows();
  const double tol = p->options().feas_tol;
  const std::vector<double> &x = tnlp.x_final();
  std::vector<double> dj = reduced_costs(p, tnlp);
  std::vector<double> yval(m + 1, 0.0), ymar(m + 1, 0.0);
  std::vector<int> xbas(n), ybas(m + 1, COI_BAS_BETWEEN), xsta(n, 0), ysta(m + 1, 0);
  p->go_to(x.data());
  double objective = 0.0;
  if (!p->objective(&objective)) objective = 0.0;
  for (int r = 1; r <= m; ++r) {
    if (!p->row_value(r, &yval[r])) yval[r] = 0.0;
    const int i = tnlp.ipopt_index(r);
    if (i >= 0) ymar[r] = -p->sense() * tnlp.lambda()[i];
    const double lo = p->type(r) == COI_ROW_L ? -COI_INFINITY : p->rhs(r);
    const double up = p->type(r) == COI_ROW_G ? COI_INFINITY : p->rhs(r);
    if (p->type(r) != COI_ROW_N) ybas[r] = bound_status(yval[r], lo, up, tol);
  }
  yval[0] = objective;
  for (int j = 0; j < n; ++j) xbas[j] = bound_status(x[j], p->lower()[j], p->upper()[j], tol);
  cb.status(verdict.modsta, verdict.solsta, tnlp.iterations(), objective, cb.usrmem);
  cb.solution(x.data(), dj.data(), xbas.data(), xsta.data(), yval.data(), ymar.data(), ybas.data(),
              ysta.data(), n, m, cb.usrmem);
}

// A problem without variables needs no solver: its rows are constants.
int solve_without_variables(NlpProblem *p) {
  CoiTnlp tnlp(p);
  const double violation = p->max_violation_at(nullptr);
  Verdict verdict{COI_SOLSTA_NORMAL, COI_MODSTA_OPTIMAL};
  if (violation < 0)
    verdict = {COI_SOLSTA_EVAL_ERRORS, COI_MODSTA_INTER_INFEASIBLE};
  else if (violation > p->options().feas_tol)
    verdict.modsta = COI_MODSTA_INFEASIBLE;
  report(p, tnlp, verdict);
  return 0;
}

int run_solve(int *cv) {
  const ControlBlock control = control_read(cv);
  if (control.marker != kControlMarker) return COI_ERR_DEFINITION;
  NlpProblem problem(control);
  const int rc = problem.load();
  if (rc != 0) return rc;
  if (problem.num_vars() == 0) return solve_without_variables(&problem);

  Ipopt::SmartPtr<Ipopt::IpoptApplication> app =
      new Ipopt::IpoptApplication(/*create_console_out=*/false);
  if (control.message) {
    Ipopt::SmartPtr<Ipopt::Journal> journal = new MessageJournal(&problem, Ipopt::J_ITERSUMMARY);
    app->Jnlst()->AddJournal(journal);
  }
  set_options(GetRawPtr(app), problem);
  std::istringstream no_option_file;
  if (app->Initialize(no_option_file) != Ipopt::Solve_Succeeded) return COI_ERR_SOLVER;
  Ipopt::SmartPtr<CoiTnlp> tnlp = new CoiTnlp(&problem);
  const Ipopt::ApplicationReturnStatus status = app->OptimizeTNLP(GetRawPtr(tnlp));
  switch (status) {
    case Ipopt::Insufficient_Memory:
      return COI_ERR_MEMORY;
    case Ipopt::Invalid_Problem_Definition:
    case Ipopt::Invalid_Option:
    case Ipopt::Unrecoverable_Exception:
    case Ipopt::NonIpopt_Exception_Thrown:
    case Ipopt::Internal_Error:
      return COI_ERR_SOLVER;
    default:
      break;
  }
  const double violation = problem.max_violation_at(tnlp->x_final().data());
  const bool feasible = violation >= 0 && violation <= problem.options().feas_tol;
  Verdict verdict = verdict_of(status, tnlp->stop_reason(), problem.has_nonlinear(), feasible);
  if (problem.has_violated_empty_row()) verdict.modsta = COI_MODSTA_INFEASIBLE;
  report(&problem, *tnlp, verdict);
  return 0;
}

// Ipopt with the sequential MUMPS keeps state of its own between calls: one solve at a time.
std::mutex g_solve_mutex;

// MUMPS's dense kernels run on OpenBLAS, whose thread pool makes their many small calls slower
// at our sizes: the library's solve holds OpenBLAS to one thread around every route, this one
// included, and gives the caller's count back afterwards.
int solve(int *cv) {
  try {
    std::lock_guard<std::mutex> lock(g_solve_mutex);
    return run_solve(cv);
  } catch (const std::bad_alloc &) {
    return COI_ERR_MEMORY;
  } catch (...) {
    return COI_ERR_SOLVER;
  }
}

const NlpModuleCalls kCalls{kNlpModuleLayout, solve};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NlpModuleCalls *zk_nlp_module_calls() {
  return &kCalls;
}
