// The column types and bounds the block passes change in a sub-MIP's shape (submip_shape.h)
// for the time of a sub-MIP, kept with their earlier values so that one undo gives every one
// back. The room is taken once for every column, so recording a change never allocates.
#ifndef MIP_SUBMIP_COLUMN_CHANGES_H
#define MIP_SUBMIP_COLUMN_CHANGES_H

#include <vector>

struct SubMipShape;

// Whether a column of this type may be retyped for a sub-MIP and typed back after it.
inline bool submip_retypable(char type) {
  return type == 'B' || type == 'I' || type == 'C';
}

class SubMipColumnChanges {
 public:
  // Room for n changes of each kind; false when it cannot be had.
  bool reserve(int n);
  // Records a change; the shape is not touched before apply.
  void retype(const SubMipShape &shape, int j, char type);
  void set_lower(const SubMipShape &shape, int j, double v);
  void set_upper(const SubMipShape &shape, int j, double v);
  // Writes the recorded changes into the shape.
  void apply(SubMipShape *shape) const;
  // Gives every recorded column its kept type and bounds and forgets the records.
  void undo(SubMipShape *shape);

 private:
  std::vector<int> type_cols_, lower_cols_, upper_cols_;
  std::vector<char> types_new_, types_old_;
  std::vector<double> lower_new_, lower_old_, upper_new_, upper_old_;
};

#endif
