// The test binding's callbacks and its definition sequence.
#include "coi_binding.h"

#include <cstdlib>
#include <cstring>

#include "ext/nlpsolver/nlpsolver.h"

namespace {

// Feeds a CoiTestProblem to the solver through C callbacks and records in the same object what
// comes back. `solve` registers sizes, settings and callbacks in a control vector, passes the
// problem itself as user memory and calls COI_SOLVE; each callback gets the problem back through
// `self`. Some callbacks supply the model, its values, derivatives and options, while others store
// the status, solution, progress and messages. Rows run from 0 to m with the objective as row 0,
// so row arrays hold m + 1 values.
CoiTestProblem *self(void *usrmem) {
  return static_cast<CoiTestProblem *>(usrmem);
}

int readmatrix(double *lower, double *curr, double *upper, int *, int *type, double *rhs, int *,
               int *colsta, int *rowno, double *value, int *nlflag, int n, int m, int,
               void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  p->calls.push_back("READMATRIX");
  for (int j = 0; j < n; ++j) {
    // An empty vector leaves the solver's own defaults in place.
    if (!p->lower.empty()) lower[j] = p->lower[j];
    if (!p->upper.empty()) upper[j] = p->upper[j];
    if (!p->start.empty()) curr[j] = p->start[j];
  }
  for (int r = 0; r <= m; ++r) {
    type[r] = p->type[r];
    rhs[r] = p->rhs[r];
  }
  int at = 0;
  colsta[0] = 0;
  for (int j = 0; j < n; ++j) {
    // Scanning all entries for each column and row sorts them whatever their order in `entries`:
    // (row 1, col 0), (row 0, col 1), (row 0, col 0) give `rowno` 0, 1, 0 and `colsta` 0, 2, 3.
    for (int r = 0; r <= m; ++r) {
      for (const CoiTestProblem::Entry &e : p->entries) {
        if (e.col != j || e.row != r) continue;
        rowno[at] = r;
        value[at] = e.value;
        nlflag[at++] = e.nonlinear ? 1 : 0;
      }
    }
    colsta[j + 1] = at;
  }
  return 0;
}

int fdeval(const double *x, double *g, double *jac, int rowno, const int *jcnm, int mode, int,
           int *errcnt, int, int n, int nj, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  std::vector<double> grad(n, 0.0);
  double value = 0.0;
  if (!p->eval(rowno, x, &value, grad.data())) {
    // A point where the function cannot be evaluated is counted, not returned as an error; `g` and
    // `jac` stay untouched.
    ++*errcnt;
    return 0;
  }
  // Bit 1 asks for the value and bit 2 for the derivatives, so mode 3 gets both.
  if (mode & 1) *g = value;
  // `jac` is indexed by column, and just the `nj` columns listed in `jcnm` are written.
  if (mode & 2)
    for (int k = 0; k < nj; ++k) jac[jcnm[k]] = grad[jcnm[k]];
  return 0;
}

int status(int modsta, int solsta, int iter, double objval, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  p->calls.push_back("STATUS");
  p->modsta = modsta;
  p->solsta = solsta;
  p->iter = iter;
  p->objval = objval;
  return 0;
}

int solution(const double *xval, const double *xmar, const int *xbas, const int *,
             const double *yval, const double *ymar, const int *ybas, const int *, int n, int m,
             void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  p->calls.push_back("SOLUTION");
  // Copies the arrays, so the results stay readable after the callback returns.
  p->x.assign(xval, xval + n);
  p->dj.assign(xmar, xmar + n);
  p->xbas.assign(xbas, xbas + n);
  p->yval.assign(yval, yval + m + 1);
  p->ymar.assign(ymar, ymar + m + 1);
  p->ybas.assign(ybas, ybas + m + 1);
  return 0;
}

int option(double *rval, int *ival, int *lval, char *name, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  // One option per call. With two options a third call leaves the name blank, and `option_calls`
  // ends at 3 if the calls stop there.
  const int k = p->option_calls++;
  if (k >= static_cast<int>(p->options.size())) return 0;  // the name stays blank
  const CoiTestProblem::Option &o = p->options[k];
  // Copied without a NUL over the blanks, which then pad the name.
  std::memcpy(name, o.name.data(), o.name.size());
  if (o.slot == 'r') *rval = o.value;
  if (o.slot == 'i') *ival = static_cast<int>(o.value);
  if (o.slot == 'l') *lval = static_cast<int>(o.value);
  return 0;
}

int progress(const int *intv, const double *, const double *, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  p->progress_iterations.push_back(intv[0]);
  // Compares for equality, so an iteration that is not reported here cannot trigger the stop.
  return intv[0] == p->stop_at_iteration ? 1 : 0;
}

int message(int smsg, int dmsg, int, const int *llen, const char *msgv, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  for (int k = 0; k < dmsg; ++k) {
    // Lines lie COI_MSG_WIDTH + 1 characters apart, and `llen` gives the used length. With `smsg`
    // 1 and `dmsg` 3, three lines are messages and the first is also a notice.
    p->messages.emplace_back(msgv + static_cast<size_t>(k) * (COI_MSG_WIDTH + 1), llen[k]);
    if (k < smsg) p->notices.push_back(p->messages.back());
  }
  return 0;
}

int lagr2d(const double *x, const double *u, int *hsrw, int *hscl, double *hsvl, int *nodrv, int,
           int, int *nhess, int mode, void *usrmem) {
  CoiTestProblem *p = self(usrmem);
  if (p->hessian_gives_nothing) {
    *nodrv = 1;
    return 0;
  }
  const int count = static_cast<int>(p->hess_pattern.size());
  // The modes go in steps: 1 gives the number of entries, 2 their positions, 3 their values.
  if (mode == 1) *nhess = count;
  if (mode == 2) {
    for (int k = 0; k < count; ++k) {
      hsrw[k] = p->hess_pattern[k].first;
      hscl[k] = p->hess_pattern[k].second;
    }
  }
  if (mode == 3) {
    // Checked before anything is added; one nonzero entry turns the flag false for all later calls
    // too.
    for (int k = 0; k < count; ++k) p->hsvl_was_zero = p->hsvl_was_zero && hsvl[k] == 0.0;
    // Adds into the array, as a caller may: the layer must have cleared it.
    std::vector<double> values(count, 0.0);
    p->hess(x, u, values.data());
    for (int k = 0; k < count; ++k) hsvl[k] += values[k];
  }
  return 0;
}

}  // namespace

int CoiTestProblem::solve() {
  std::vector<int> cv(COIDEF_SIZE(), 0);
  int *c = cv.data();
  // Counts the objective as a row besides the m constraints.
  const int rows = m + 1, zero = 0, one = 1;
  int nz = static_cast<int>(entries.size()), nlnz = 0;
  for (const Entry &e : entries) nlnz += e.nonlinear ? 1 : 0;
  // The setters' return codes are added up, so one test before COI_SOLVE covers them; a nonzero
  // sum gives -1 without solving.
  int sum = COIDEF_INI(c) + COIDEF_NUMVAR(c, &n) + COIDEF_NUMCON(c, &rows) + COIDEF_NUMNZ(c, &nz);
  sum += COIDEF_NUMNLNZ(c, &nlnz) + COIDEF_BASE(c, &zero) + COIDEF_OPTDIR(c, &dir);
  sum += COIDEF_OBJCON(c, &zero) + COIDEF_ITLIM(c, &itlim) + COIDEF_ERRLIM(c, &errlim);
  sum += COIDEF_STDOUT(c, &zero) + COIDEF_FVFORALL(c, &zero) + COIDEF_FVINCLIN(c, &one);
  sum += COIDEF_USRMEM(c, this) + COIDEF_READMATRIX(c, readmatrix) + COIDEF_FDEVAL(c, fdeval);
  sum += COIDEF_STATUS(c, status) + COIDEF_SOLUTION(c, solution) + COIDEF_OPTION(c, option);
  // Registered on request, so a test can also run the solver without these callbacks.
  if (with_progress) sum += COIDEF_PROGRESS(c, progress);
  if (with_message) sum += COIDEF_MESSAGE(c, message);
  if (with_hessian) sum += COIDEF_2DLAGR(c, lagr2d);
  if (sum != 0) return -1;
  return COI_SOLVE(c);
}
