// One page of the options sheet, built from a table that names its controls, the engine
// parameter of each and the mapping between the two (options_page_tables.cpp holds the nine
// tables). Every page follows the same protocol: load its controls from the engine values,
// tell whether they differ from a record, find the first invalid field in the page's own
// order, and store them back by sending the whole parameter table to the engine. It keeps
// three states, recomputed after every change: changed (against the engine values; drives
// Apply), saved-difference (against the configuration file's values; drives Save) and
// default-difference (against the defaults; drives Default).
#ifndef GUI_OPTIONS_PAGE_H
#define GUI_OPTIONS_PAGE_H

#include <QAbstractSpinBox>
#include <QWidget>
#include <optional>
#include <vector>

#include "gui/option_record.h"
#include "gui/options_fields.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct OptionsSheetContext;

enum class OptionFieldKind {
  kCheck,   // a check box whose state is the value
  kCombo,   // a drop-down list: value = index + indexOffset
  kRadio,   // a group of radio buttons: button i stores radioValues[i]
  kInt,     // an integer edit field
  kReal,    // a real edit field
  kHurdle,  // the hurdle: "None" or a real that sets the flag and the value
};

// How an edit field shows its value.
enum class OptionFieldText {
  kPlain,         // decimal, or "%g" for reals
  kNoneAtZero,    // "None" for 0
  kNoneUpToZero,  // "None" for 0 and below
  kNamed,         // the names of `names` for their values, decimal otherwise
};

// A value with a name of its own ("Solver Decides" for 0): the name reads as the value
// whatever its letter case, and counts as valid.
struct OptionNamedValue {
  const char *name;
  int value;
};

struct OptionFieldInfo {
  OptionFieldKind kind;
  int parameter;      // PARMTABLE number
  const char *label;  // check box text or label before the control; null when the
                      // group's title names it
  const char *objectName;
  std::vector<const char *> items = {};  // combo items or radio button texts
  std::vector<int> radioValues = {};
  int indexOffset = 0;
  OptionFieldText text = OptionFieldText::kPlain;
  std::vector<OptionNamedValue> names = {};
  bool renameTyped = false;           // a typed number of a named value shows its name once
                                      // the user leaves the field
  bool spin = false;                  // stepped by arrow keys and the spin buttons
  std::optional<int> noneValue = {};  // a spin step to this value shows "None"
};

struct OptionGroupInfo {
  const char *title;  // null: the fields stand without a frame
  int column;         // 0 left, 1 right, 2 across both below them
  std::vector<OptionFieldInfo> fields;
};

struct OptionPageInfo {
  const char *caption;  // the tab's text
  const char *objectName;
  int helpTopic;
  std::vector<OptionGroupInfo> groups;
  std::vector<int> validationOrder;  // parameters of the edit fields, in checking order
};

// The edit field of a spin control: the up and down buttons, the arrow keys and PageUp and
// PageDown ask the page to step the field; the text itself is free.
class COptionSpinField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit COptionSpinField(QWidget *parent = nullptr);
  QLineEdit *edit() const { return lineEdit(); }
  void stepBy(int steps) override;

 signals:
  void stepRequested(int steps);

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

class COptionsPage : public QWidget {
  Q_OBJECT

 public:
  COptionsPage(const OptionPageInfo &info, const OptionsSheetContext &context,
               QWidget *parent = nullptr);

  const OptionPageInfo &info() const { return info_; }

  // Loads the controls from the engine values, then the three states.
  void OnInitDialog();
  // Loads the controls from the given values (the sheet's Default shows the defaults so).
  void LoadFrom(const CTARPOTolerances &record);
  bool DiffersFrom(const CTARPOTolerances &record) const;
  // The first edit field (in the page's order) whose text is not valid for its parameter.
  QLineEdit *FindInvalidField() const;
  // Null when stored (or when nothing was to store); else the invalid field, nothing stored.
  QLineEdit *StoreToEngine();

  void UpdateApplyState();
  void UpdateSaveState();
  void UpdateDefaultState();
  void clearSavedDifference() { savedDifference_ = false; }

  bool isModified() const { return modified_; }
  bool savedDifference() const { return savedDifference_; }
  bool defaultDifference() const { return defaultDifference_; }

 signals:
  // One of the three states may have changed.
  void statesChanged();

 protected:
  struct Field {
    const OptionFieldInfo *info = nullptr;
    QCheckBox *check = nullptr;
    QComboBox *combo = nullptr;
    QButtonGroup *radios = nullptr;
    QLineEdit *edit = nullptr;
    COptionSpinField *spin = nullptr;
  };

  // Page-specific work: after load and after every change (enabling), and at store before the
  // record goes to the engine (side effects on other windows).
  virtual void UpdateDependentControls() {}
  virtual void ApplySideEffects() {}

  const Field *fieldOf(int parameter) const;
  int valueOf(const Field &field) const;
  const OptionsSheetContext &context() const { return context_; }

 private:
  void buildControls();
  QWidget *buildField(Field *field);
  void connectField(const Field &field);
  void OnFieldChange();
  void OnSpin(const Field &field, int steps);
  void NormaliseNamedText(const Field &field);
  void showValue(const Field &field, const CTARPOTolerances &record);
  bool fieldDiffers(const Field &field, const CTARPOTolerances &record) const;
  bool fieldValid(const Field &field, const CTARPOTolerances &record) const;
  void storeField(const Field &field, CTARPOTolerances *record) const;
  IntFieldValue readInt(const Field &field) const;
  CTARPOTolerances engineValues() const;

  const OptionPageInfo &info_;
  const OptionsSheetContext &context_;
  std::vector<Field> fields_;
  bool loading_ = false;
  bool modified_ = false;
  bool savedDifference_ = false;
  bool defaultDifference_ = false;
};

#endif
