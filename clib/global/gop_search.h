// The global branch and bound on a working model of the optimizer's entry. Its box loop is not
// part of the library yet: the search stands in by reporting that it cannot prove anything.
#ifndef GLOBAL_GOP_SEARCH_H
#define GLOBAL_GOP_SEARCH_H

struct SolverModel;

// Stand-in of the search: gives `working` a global solution record of its columns with status
// 12 (no answer) and returns 2038, the code of a model the global optimizer cannot solve.
// *status (may be NULL) receives 12. Returns 2001 when the record cannot be made.
int ZKsolvGOP_main(SolverModel *working, int *status);

#endif  // GLOBAL_GOP_SEARCH_H
