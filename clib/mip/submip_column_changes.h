// The column types and bounds a sub-MIP search changes in the working model for the time of a
// sub-MIP, kept with their earlier values so that one undo gives every one back. The room is
// taken once for every column, so recording a change never allocates. Only inside a MIP solve:
// outside one a type change drops the model's MIP result.
#ifndef MIP_SUBMIP_COLUMN_CHANGES_H
#define MIP_SUBMIP_COLUMN_CHANGES_H

#include <vector>

struct MipBnbContext;
struct SolverModel;

// Whether a column of this type may be retyped for a sub-MIP and typed back after it.
inline bool submip_retypable(char type) {
  return type == 'B' || type == 'I' || type == 'C';
}

class SubMipColumnChanges {
 public:
  // Room for n changes of each kind; false when it cannot be had.
  bool reserve(int n);
  // Records a change; the model is not touched before apply.
  void retype(const SolverModel *m, int j, char type);
  void set_lower(const SolverModel *m, int j, double v);
  void set_upper(const SolverModel *m, int j, double v);
  // Writes the recorded changes into the model, one call per kind. Returns 0 or the error.
  int apply(MipBnbContext *ctx);
  // Gives every recorded column its kept type and bounds (bounds first, so that a column typed
  // back as binary finds its own bounds) and forgets the records. Returns 0 or the first error.
  int undo(MipBnbContext *ctx);

 private:
  int modify_lower(MipBnbContext *ctx, const std::vector<double> &values);
  int modify_upper(MipBnbContext *ctx, const std::vector<double> &values);
  std::vector<int> type_cols_, lower_cols_, upper_cols_;
  std::vector<char> types_new_, types_old_;
  std::vector<double> lower_new_, lower_old_, upper_new_, upper_old_;
};

#endif
