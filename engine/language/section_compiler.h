// The grammar states of the model's SETS, DATA and INIT sections and of member references: set
// declarations with parents, attributes, member lists, ranges and membership conditions; data
// statements that fill attributes, scalars and sets while the model compiles; @QRAND; and
// @INDEX( in expressions. The driver (model_compiler.cpp) runs these actions for the states that
// owns() names, with the token just read; one object lives for one compiler call, as a section
// does.
#ifndef ENGINE_LANGUAGE_SECTION_COMPILER_H
#define ENGINE_LANGUAGE_SECTION_COMPILER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

inline constexpr int32_t kTokenIndex = 177;  // "@INDEX(" in the compiler's token table

// What the driver hands to an action: the token read and the parts of its own state the
// actions look at or extend.
struct SectionStep {
  int32_t token = 0;
  int32_t previous_state = 0;
  double real = 0.0;           // a number token
  int32_t integer = 0;         // an integer token ("!5")
  const char *name = nullptr;  // a name token, 64 characters blank padded
  int32_t name_length = 0;
  const char *text = nullptr;  // a text item (a link's argument)
  int32_t text_length = 0;
  int32_t operators = 0;  // entries on the operator stack
  int32_t depth = 0;      // open parentheses
  int32_t submodel = 0;
  std::function<bool(int32_t, int32_t)> push;  // pushes an operator-stack entry
  std::function<int32_t()> index_slot;         // the slot of the name read as an open index, or 0
  int32_t *open_depth = nullptr;               // the driver's parenthesis depth
  int32_t *lastcod = nullptr;
  int32_t *index_slots = nullptr;  // the driver's count of index slots in use
};

class SectionCompiler {
 public:
  SectionCompiler(WORKAREA *work, TPOTYPE *tpo, int32_t outline, int32_t *outline_level);

  // Whether state s has its action here.
  static bool owns(int32_t s);
  // Runs the action of *state (which it may change). Returns the status (0 or a compiler status
  // whose message is status + 10); *ends when the compiler call is complete.
  int32_t act(int32_t *state, const SectionStep &step, bool *ends);
  // Inside a DATA, INIT or SETS section (where every token of these sections is allowed).
  bool inSection() const { return sets_ || data_ || init_; }
  // Inside a data or init section (a ")" after ";" closes nothing there).
  bool inData() const { return data_ || init_; }
  // Inside a DATA section (where output statements may stand).
  bool inDataOnly() const { return data_; }
  // Counts one more statement of the section; its number.
  int32_t nextStatement() { return ++statements_; }
  // Inside a set's membership condition, whose ";" ends the declaration.
  bool inCondition() const { return condition_; }
  // The ";" of a membership condition: stores the condition with its set and returns to the
  // SETS section (*state 44).
  int32_t endCondition(int32_t *state);
  // The ":" after a membership condition: stores the condition with its set and reads the set's
  // attributes next (*state 41).
  int32_t endConditionBeforeAttributes(int32_t *state);
  // The ")" of the innermost "@INDEX(": writes its end. Returns the status.
  int32_t closeIndex();

 private:
  struct Row {
    int32_t next = 0;  // the next element's variable; the set itself in the rows of a set
    int32_t object = 0;
    int32_t code = 0;
    int32_t stride = 1;
    int32_t state = 3;
    double given = 0.0;          // the last number given, which one value per target repeats
    std::vector<double> values;  // while a set is defined: the values by member
    std::vector<int32_t> flags;  // 0 empty, 1 start value, 2 asked start value, 5 asked, 6 data
  };
  struct Index {
    int32_t set = 0;
    int32_t dims = 1;
    int32_t count = 0;
  };

  int32_t sectionStart(const SectionStep &step);
  int32_t dataName(const SectionStep &step);
  int32_t dataEquals();
  int32_t dataValue(const SectionStep &step, bool is_name);
  int32_t dataQuestion();
  int32_t dataEmpty();
  int32_t dataEnd(const SectionStep &step);
  int32_t repeatSingleValues();
  int32_t defineSetFromValues();
  int32_t implicitSet(int32_t members);
  int32_t placeName(Row &row, const char *name, int32_t length);
  int32_t storeValue(Row &row, double value);
  int32_t countCheck() const;
  int32_t rangeValue(const SectionStep &step);
  int32_t qrandEnd();
  int32_t sourceStart(const SectionStep &step);
  int32_t sourceEnd();
  int32_t textSource();
  int32_t pointerSource();
  int32_t emptyFirstArgument(const SectionStep &step);
  int32_t sheetSource();
  int32_t databaseSource();
  int32_t sourceColumns(std::vector<std::vector<std::string>> names,
                        std::vector<std::vector<double>> values, bool database);
  int32_t targetColumns(const std::vector<std::vector<double>> &values);
  int32_t wrongTargetCount(size_t target, size_t found, int64_t expected);
  int32_t openWorkbook();
  int32_t sheetNames(const std::string &range, std::vector<std::string> *names);
  int32_t sheetValues(const std::string &range, std::vector<double> *values);
  int32_t databaseRead(const std::string &table, const std::string &columns, bool names,
                       std::vector<std::string> *texts, std::vector<double> *values,
                       int32_t *count);
  int32_t openDatabase();
  int32_t sourceItem(const char *name, int32_t length, double value);
  void clearStatement();
  void statementOutline(const std::string &source);

  int32_t setsStart(const SectionStep &step);
  int32_t declare(const SectionStep &step);
  int32_t parent(const SectionStep &step);
  int32_t attribute(const SectionStep &step);
  int32_t derivedListStart();
  int32_t member(const SectionStep &step);
  int32_t derivedMember(const SectionStep &step);
  int32_t listEnd();
  int32_t endDeclaration();
  int32_t storeCondition();
  int32_t dimensionReference(const SectionStep &step);
  int32_t memberRange(const SectionStep &step);
  int32_t pointerNumber(const SectionStep &step);
  int32_t pointerNames();
  int32_t memberSource();
  int32_t sheetMembers();
  int32_t databaseMembers();
  int32_t stageMembers(std::vector<std::string> names);
  int32_t storeStagedNames();

  int32_t indexStart(const SectionStep &step);
  int32_t indexName(const SectionStep &step);
  int32_t indexNumber(const SectionStep &step);

  int32_t word(int32_t which, int32_t s) const;
  void putWord(int32_t which, int32_t s, int32_t v);
  int32_t dims(int32_t s) const;
  bool appendInt(int32_t &blk, int32_t &count, int32_t &cap, int32_t v, int32_t minimum);
  bool askList(bool data, int32_t variable);
  bool scalarRoom();
  int32_t evaluate(int32_t s);
  void outlineObject(int32_t kind, int32_t level, const std::string &text);
  void code(int32_t w);
  bool nameMatches(int32_t q, const char *name, int32_t length, int32_t *position) const;

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t outline_;
  int32_t *level_;
  int32_t nerr_ = 0;
  bool sets_ = false;
  bool data_ = false;
  bool init_ = false;
  // The set declaration being compiled.
  int32_t set_ = 0;
  int32_t parents_ = 0;
  int32_t mark_ = 0;  // NUMINS at the start of the declaration
  bool condition_ = false;
  int32_t tuple_ = 0;
  std::string set_outline_;  // the declaration's outline text while its parents are read
  int32_t pointer_ = -1;     // the caller pointer of "@POINTER(", -1 before its number
  // The member list comes from a source: a pointer, a workbook or a database (its token in
  // member_link_), whose names wait in staged_ for the end of the declaration.
  bool from_source_ = false;
  int32_t member_link_ = 0;
  bool staged_by_link_ = false;  // by a workbook or database (not a pointer)
  std::vector<std::string> staged_;
  // The data statement being compiled.
  std::vector<std::string> targets_;
  std::vector<int32_t> target_lines_;
  int32_t owner_ = -1;
  bool mixed_ = false;
  int32_t sets_named_ = 0;
  std::vector<Row> rows_;
  int64_t values_ = 0;
  int64_t required_ = 0;
  std::string new_scalar_;  // the first target this statement made a new scalar, trimmed
  int32_t elements_ = 1;
  int32_t defines_ = 0;
  bool implicit_ = false;
  int32_t parent_ = 0;
  int32_t signs_ = 0;
  int32_t statements_ = 0;
  int32_t equals_line_ = 0;
  bool sourced_ = false;
  std::string source_ = "<INLINE>";
  int32_t link_ = 0;               // the token of the data source being read, 0 when none
  std::vector<std::string> args_;  // its arguments
  int32_t seed_ = 0;
  std::vector<Index> indexes_;
};

#endif
