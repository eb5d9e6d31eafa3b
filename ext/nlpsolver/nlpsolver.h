/*
 * The call surface of the local nonlinear solver library: a caller describes a problem in a
 * control vector (COIDEF_...), registers the routines through which the library fetches the
 * problem and hands back its results, and runs the solve (COI_SOLVE). This layer is ours and
 * solves with Ipopt (interior point, MUMPS) underneath; see ext/nlpsolver/NLPSOLVER.md.
 *
 * The problem: n variables numbered from 0, and m + 1 rows of which row COIDEF_OBJCON
 * (0) is the objective. Row types: COI_ROW_E, COI_ROW_G, COI_ROW_L (value against the
 * right-hand side) and COI_ROW_N (free; never constrains). The objective is row 0's function
 * minus its right-hand side, minimised for COIDEF_OPTDIR -1 and maximised for +1. A bound whose
 * magnitude reaches COI_INFINITY is no bound.
 *
 * Control vector: COIDEF_SIZE() ints that the caller allocates (its contents need not be
 * cleared) and frees itself. It holds plain values only; everything the library makes lives
 * inside COI_SOLVE and is gone when it returns. COIDEF_INI must come first; every COIDEF_ call
 * returns 0 or COI_ERR_DEFINITION (vector not initialised, value out of range, NULL callback).
 * Values and callbacks are passed by address / as pointers.
 *
 * Callbacks receive the user memory (COIDEF_USRMEM) as their last argument and return 0 to go on;
 * READMATRIX, FDEVAL, STATUS and SOLUTION are required, the others optional.
 */
#ifndef EXT_NLPSOLVER_NLPSOLVER_H
#define EXT_NLPSOLVER_NLPSOLVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bound magnitude that means "no bound"; READMATRIX finds the bound arrays filled with it. */
#define COI_INFINITY 1e20

/* Row types. */
#define COI_ROW_E 0
#define COI_ROW_G 1
#define COI_ROW_L 2
#define COI_ROW_N 3

/* Solver status (SOLSTA) of STATUS. */
#define COI_SOLSTA_NORMAL 1      /* normal completion */
#define COI_SOLSTA_ITERATIONS 2  /* iteration limit */
#define COI_SOLSTA_RESOURCE 3    /* out of memory */
#define COI_SOLSTA_TERMINATED 4  /* ended by the solver: no further progress possible */
#define COI_SOLSTA_EVAL_ERRORS 5 /* too many evaluation errors */
#define COI_SOLSTA_USER_STOP 8   /* PROGRESS asked to stop */
/* Model status (MODSTA) of STATUS. */
#define COI_MODSTA_OPTIMAL 1       /* optimal (problems without nonlinear entries) */
#define COI_MODSTA_LOCAL_OPTIMAL 2 /* locally optimal */
#define COI_MODSTA_UNBOUNDED 3
#define COI_MODSTA_INFEASIBLE 4 /* no point satisfies the rows that are constant */
#define COI_MODSTA_LOCAL_INFEASIBLE 5
#define COI_MODSTA_INTER_INFEASIBLE 6 /* stopped at an infeasible point */
#define COI_MODSTA_INTER_FEASIBLE 7   /* stopped at a feasible, not optimal point */

/* Variable and row status (XBAS, YBAS) of SOLUTION. */
#define COI_BAS_LOWER 0
#define COI_BAS_UPPER 1
#define COI_BAS_BASIC 2
#define COI_BAS_BETWEEN 3

/* Results of COI_SOLVE. */
#define COI_ERR_DEFINITION 1 /* missing or inconsistent definitions, a callback refused */
#define COI_ERR_SOLVER 2     /* the solver underneath failed */
#define COI_ERR_NO_SOLVER 3  /* the solver underneath could not be loaded (said through MESSAGE) */
#define COI_ERR_MEMORY 113   /* out of memory */

/* Width of one line of MSGV and of an option name (without the terminating NUL). */
#define COI_MSG_WIDTH 255
#define COI_OPTION_NAME_WIDTH 8

/* Hands over the problem. The bound arrays arrive filled with -COI_INFINITY / COI_INFINITY and
 * curr with 0; type (m + 1), rhs (m + 1) and esta (m + 1, unused) and the column-wise matrix:
 * colsta (n + 1, colsta[0] = 0), rowno / value / nlflag (NUMNZ entries, nlflag 1 for an entry
 * FDEVAL computes, rows ascending within a column). Values of nonlinear entries are not used.
 * vsta (n) is unused. A nonzero answer ends the solve with COI_ERR_DEFINITION. */
typedef int (*CoiReadMatrix)(double *lower, double *curr, double *upper, int *vsta, int *type,
                             double *rhs, int *esta, int *colsta, int *rowno, double *value,
                             int *nlflag, int n, int m, int nz, void *usrmem);
/* Row `rowno` (0 the objective) at x: mode 1 the value into *g, 2 the derivatives by the `nj`
 * columns in jcnm into jac (dense, n entries), 3 both. The value includes the linear terms.
 * newpt is 1 when x differs from the previous call's. A failed evaluation raises *errcnt. */
typedef int (*CoiFdEval)(const double *x, double *g, double *jac, int rowno, const int *jcnm,
                         int mode, int ignerr, int *errcnt, int newpt, int n, int nj, void *usrmem);
/* Once at the end, before SOLUTION: model and solver status, iterations, objective. */
typedef int (*CoiStatus)(int modsta, int solsta, int iter, double objval, void *usrmem);
/* Once at the end: values (xval), reduced costs (xmar), variable status (xbas), row values
 * (yval, m + 1), row marginals (ymar, m + 1: the change of the objective per unit of the
 * right-hand side) and row status (ybas). xsta and ysta are not used (0). */
typedef int (*CoiSolution)(const double *xval, const double *xmar, const int *xbas, const int *xsta,
                           const double *yval, const double *ymar, const int *ybas, const int *ysta,
                           int n, int m, void *usrmem);
/* Message lines: `dmsg` lines of COI_MSG_WIDTH + 1 bytes each in msgv (NUL-terminated, their
 * lengths in llen); the first `nmsg` of them are the ordinary log, the rest detail. The first
 * `smsg` lines (0 or all of them) are notices, to be shown wherever the iteration log is. */
typedef int (*CoiMessage)(int smsg, int dmsg, int nmsg, const int *llen, const char *msgv,
                          void *usrmem);
/* A message about a row (colno -1), a variable (rowno -1) or an entry; msg has msglen bytes. */
typedef int (*CoiErrMsg)(int rowno, int colno, int posno, int msglen, const char *msg,
                         void *usrmem);
/* One option per call: `name` (COI_OPTION_NAME_WIDTH + 1 bytes) receives its name padded with
 * blanks and the value goes into rval, ival or lval by the option's kind; a blank name ends the
 * list. Names the layer does not know are ignored. */
typedef int (*CoiOption)(double *rval, int *ival, int *lval, char *name, void *usrmem);
/* Once per iteration from iteration 0: intv[0] iteration, [1] phase (1 feasibility restoration,
 * 3 otherwise), [2] rows violated; rl[0] sum of violations, [1] objective, [2] dual
 * infeasibility. A nonzero answer stops the solve (solver status 8). x is the current point. */
typedef int (*CoiProgress)(const int *intv, const double *rl, const double *x, void *usrmem);
/* Hessian of the Lagrangian sum_r u[r] H_r: mode 1 *nhess = entries of its lower triangle;
 * mode 2 their rows (hsrw, >= the column) and columns (hscl), column by column; mode 3 their
 * values into hsvl (cleared by the layer before the call). *nodrv = 1 when none can be given. */
typedef int (*Coi2DLagr)(const double *x, const double *u, int *hsrw, int *hscl, double *hsvl,
                         int *nodrv, int n, int m, int *nhess, int mode, void *usrmem);
/* Second derivatives of row `rowno` times the direction dx, into d2g at the nj columns of jcnm;
 * *nodrv = 1 when the row has none. */
typedef int (*Coi2DDir)(const double *x, const double *dx, double *d2g, int rowno, const int *jcnm,
                        int newpt, int *nodrv, int n, int nj, void *usrmem);

int COIDEF_SIZE(void);
int COIDEF_INI(int *cv);
int COIDEF_NUMVAR(int *cv, const int *n);
int COIDEF_NUMCON(int *cv, const int *m_plus_one);
int COIDEF_NUMNZ(int *cv, const int *nz);
int COIDEF_NUMNLNZ(int *cv, const int *nlnz);
int COIDEF_BASE(int *cv, const int *base);  /* 0 only */
int COIDEF_OPTDIR(int *cv, const int *dir); /* -1 minimise, +1 maximise */
int COIDEF_OBJCON(int *cv, const int *row); /* 0 only */
int COIDEF_ITLIM(int *cv, const int *limit);
int COIDEF_ERRLIM(int *cv, const int *limit);
int COIDEF_STDOUT(int *cv, const int *flag); /* the layer never writes to the screen */
int COIDEF_INISTAT(int *cv, const int *flag);
int COIDEF_FVFORALL(int *cv, const int *flag); /* 0 only: FDEVAL for nonlinear rows */
int COIDEF_FVINCLIN(int *cv, const int *flag); /* 1 only: values include linear terms */
int COIDEF_EMPTYROW(int *cv, const int *flag);
int COIDEF_EMPTYCOL(int *cv, const int *flag);
int COIDEF_DISCONT(int *cv, const int *flag);
int COIDEF_DEBUG2D(int *cv, const int *flag);
int COIDEF_DEBUGFV(int *cv, const int *flag);      /* 1: derivatives checked by differences */
int COIDEF_RESLIM(int *cv, const double *seconds); /* CPU seconds */
int COIDEF_MAXSUP(int *cv, const int *limit);
int COIDEF_NUM2D(int *cv, const int *nhess);
int COIDEF_USRMEM(int *cv, void *usrmem);
int COIDEF_READMATRIX(int *cv, CoiReadMatrix routine);
int COIDEF_FDEVAL(int *cv, CoiFdEval routine);
int COIDEF_STATUS(int *cv, CoiStatus routine);
int COIDEF_SOLUTION(int *cv, CoiSolution routine);
int COIDEF_MESSAGE(int *cv, CoiMessage routine);
int COIDEF_ERRMSG(int *cv, CoiErrMsg routine);
int COIDEF_OPTION(int *cv, CoiOption routine);
int COIDEF_PROGRESS(int *cv, CoiProgress routine);
int COIDEF_2DLAGR(int *cv, Coi2DLagr routine);
int COIDEF_2DDIR(int *cv, Coi2DDir routine);

/* Solves the problem the control vector describes. Returns 0 when the solve ran and STATUS and
 * SOLUTION were called once each (whatever the outcome), COI_ERR_MEMORY, COI_ERR_DEFINITION,
 * COI_ERR_SOLVER or COI_ERR_NO_SOLVER. Writes nothing to stdout or stderr, lets no exception out,
 * and runs one solve at a time in the process (the solver underneath is not re-entrant). */
int COI_SOLVE(int *cv);

/* Reports the layer's version as a number and a one-character suffix: `text` receives the
 * character and a terminating NUL, so it must hold two bytes (`text_len` counts the character
 * only). Returns 0. */
int COI_VERSION(float *version, char *text, int text_len);

#ifdef __cplusplus
}
#endif

#endif
