// Instruction-list (MPI) files: a header, the variables with their bounds, start values and
// types, then one block of postfix instructions per objective and per constraint, one
// instruction per line with its opcode by name. The parser turns a file into a staged model
// whose operands are already the indices the instruction lists use; the export that loads it
// into a solver model stands above both the parser and the instruction-list loader.
#ifndef IO_MPIREAD_H
#define IO_MPIREAD_H

#include <cstdint>
#include <string>
#include <vector>

// A line of an MPI file that starts with one of these is a comment.
constexpr const char *kMpiCommentMarks = "!%*";

// The code of an opcode name ("EP_PLUS" 1001 ... "EP_NORMCDF" 1094, "EP_PUSH_SPAR" also 1092),
// or -1 for any other text. Names are compared with case and must match whole.
int32_t mpiread_opcode_code(const char *name);
// The name a file gives opcode `code` (1092 is written EP_PUSH_SPAR), or null for a word that is
// no opcode.
const char *mpi_opcode_name(int32_t code);

struct MpiVariable {
  std::string name;
  double lower = 0.0;
  double start = 0.0;
  double upper = 0.0;
  char type = 'C';
};

// A file as the loader takes it. Each objective's and constraint's list runs from its begin to
// the next begin; the last ones end at objectives_end and constraints_end.
struct MpiFile {
  std::string title;
  std::string objective_name = "COST";
  std::vector<MpiVariable> variables;
  std::vector<int32_t> objective_senses;  // 1 minimise, -1 maximise
  std::vector<int32_t> objective_begins;
  int32_t objectives_end = 0;
  std::vector<std::string> constraint_names;
  std::string constraint_types;
  std::vector<int32_t> constraint_begins;
  int32_t constraints_end = 0;
  std::vector<int32_t> code;
  std::vector<double> numbers;           // distinct, ascending
  std::vector<std::string> strings;      // distinct, in byte order
  std::vector<std::string> stoc_params;  // in order of first appearance
  // The line that broke a rule of the format (2008): its number and text.
  int32_t error_line = 0;
  std::string error_text;
};

// Parses the file at `path` into *file. Returns 0, 2002 (the file cannot be opened or read),
// 2008 (a rule of the format broken; the line is kept in the record) or 2001.
int mpiread_parse(const char *path, MpiFile *file);

#endif
