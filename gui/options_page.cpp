/*
 * Builds one options page from its table and carries values between the controls and parameter
 * records. The constructor turns the table into widgets and a list of fields, and OnInitDialog
 * then fills them from the engine's values. From there a user's change runs through OnFieldChange,
 * which compares the controls with the engine, saved and default records and signals the sheet.
 * StoreToEngine closes the loop: it checks the edit fields, copies the controls into a fresh
 * record and sends that. The controls themselves hold the pending values, so no second copy has to
 * be kept in step.
 */
#include "gui/options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/gui_helpers.h"
#include "gui/options_sheet.h"
#include "gui/shared_texts.h"

namespace {

constexpr int kColumnCount = 3;
constexpr int kFieldWidth = 110;

// The whole text must match apart from letter case, so "off" finds "Off" but " Off" does not. The
// result points into the page's table and is null when no name fits.
const OptionNamedValue *nameOfText(const OptionFieldInfo &info, const QString &text) {
  for (const OptionNamedValue &named : info.names) {
    if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) return &named;
  }
  return nullptr;
}

const OptionNamedValue *nameOfValue(const OptionFieldInfo &info, int value) {
  for (const OptionNamedValue &named : info.names) {
    if (named.value == value) return &named;
  }
  return nullptr;
}

// Gives the button's position, which buildField also uses as its id. With radioValues {1, 0, 2} a
// stored 0 gives 1, and a value without a button gives -1.
int radioIndexOf(const OptionFieldInfo &info, int value) {
  for (size_t i = 0; i < info.radioValues.size(); ++i) {
    if (info.radioValues[i] == value) return static_cast<int>(i);
  }
  return -1;
}

// A kNamed value without a name falls out of the switch and shows as a decimal: with 0 and 1
// named, 7 shows "7".
QString intText(const OptionFieldInfo &info, int value) {
  switch (info.text) {
    case OptionFieldText::kNoneAtZero:
      if (value == 0) return QString::fromLatin1(kNoneText);
      break;
    case OptionFieldText::kNoneUpToZero:
      if (value <= 0) return QString::fromLatin1(kNoneText);
      break;
    case OptionFieldText::kNamed:
      if (const OptionNamedValue *named = nameOfValue(info, value)) {
        return QString::fromLatin1(named->name);
      }
      break;
    case OptionFieldText::kPlain:
      break;
  }
  return QString::number(value);
}

QString realText(const OptionFieldInfo &info, double value) {
  if (info.text == OptionFieldText::kNoneAtZero && value == 0.0) {
    return QString::fromLatin1(kNoneText);
  }
  return FormatRealField(value);
}

}  // namespace

// With acceleration off, a held button keeps stepping at one pace.
COptionSpinField::COptionSpinField(QWidget *parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
}

// Leaves the text alone and passes the request on, because the page knows the limits and names of
// the field. Qt gives 1 or -1 for an arrow and 10 or -10 for PageUp and PageDown.
void COptionSpinField::stepBy(int steps) {
  emit stepRequested(steps);
}

// The table and the context are kept by reference and the fields point into the table, so both
// must outlive the page. The values are not loaded here: OnInitDialog does that once the derived
// object exists, so that its UpdateDependentControls override is the one that runs.
COptionsPage::COptionsPage(const OptionPageInfo &info, const OptionsSheetContext &context,
                           QWidget *parent)
    : QWidget(parent), info_(info), context_(context) {
  setObjectName(QLatin1String(info.objectName));
  buildControls();
}

void COptionsPage::buildControls() {
  // The list must be complete before any control is connected. The connections hold references to
  // its elements, and a later push_back could move them and leave those references dangling.
  for (const OptionGroupInfo &group : info_.groups) {
    for (const OptionFieldInfo &field : group.fields) fields_.push_back(Field{&field});
  }
  auto *page = new QVBoxLayout(this);
  auto *columns = new QHBoxLayout;
  QVBoxLayout *column[kColumnCount] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
  columns->addLayout(column[0], 1);
  columns->addLayout(column[1], 1);
  page->addLayout(columns);
  page->addLayout(column[2]);
  // Walks the groups in the same order as the loop that filled the list, so that each control
  // meets its own field. The two loops must keep the same order.
  size_t next = 0;
  for (const OptionGroupInfo &group : info_.groups) {
    QWidget *frame = group.title ? new QGroupBox(QLatin1String(group.title)) : new QWidget;
    auto *form = new QFormLayout(frame);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    if (!group.title) form->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < group.fields.size(); ++i) {
      Field &field = fields_[next++];
      QWidget *control = buildField(&field);
      const OptionFieldInfo &fieldInfo = *field.info;
      if (fieldInfo.kind == OptionFieldKind::kCheck || !fieldInfo.label) {
        form->addRow(control);
      } else {
        auto *label = new QLabel(QLatin1String(fieldInfo.label));
        label->setBuddy(field.spin ? static_cast<QWidget *>(field.spin) : control);
        form->addRow(label, control);
      }
      // Connected only once the control is filled: the first item added to a combo box changes its
      // current index, which would otherwise call OnFieldChange in the middle of construction.
      connectField(field);
    }
    column[group.column]->addWidget(frame);
  }
  column[0]->addStretch(1);
  column[1]->addStretch(1);
  page->addStretch(1);
}

QWidget *COptionsPage::buildField(Field *field) {
  const OptionFieldInfo &info = *field->info;
  const QString name = QLatin1String(info.objectName);
  QWidget *control = nullptr;
  switch (info.kind) {
    case OptionFieldKind::kCheck:
      control = field->check = new QCheckBox(QLatin1String(info.label));
      break;
    case OptionFieldKind::kCombo:
      field->combo = new QComboBox;
      for (const char *item : info.items) field->combo->addItem(QLatin1String(item));
      control = field->combo;
      break;
    case OptionFieldKind::kRadio: {
      control = new QWidget;
      auto *buttons = new QVBoxLayout(control);
      buttons->setContentsMargins(0, 0, 0, 0);
      // The button ids are the positions in `items`, and valueOf uses them to index radioValues,
      // so the two lists must have the same length and order.
      field->radios = new QButtonGroup(control);
      for (size_t i = 0; i < info.items.size(); ++i) {
        auto *button = new QRadioButton(QLatin1String(info.items[i]));
        button->setObjectName(name + QString::number(i));
        field->radios->addButton(button, static_cast<int>(i));
        buttons->addWidget(button);
      }
      break;
    }
    case OptionFieldKind::kInt:
    case OptionFieldKind::kReal:
    case OptionFieldKind::kHurdle:
      if (info.spin) {
        field->spin = new COptionSpinField;
        field->edit = field->spin->edit();
        control = field->spin;
      } else {
        control = field->edit = new QLineEdit;
      }
      control->setFixedWidth(kFieldWidth);
      break;
  }
  control->setObjectName(name);
  return control;
}

void COptionsPage::connectField(const Field &field) {
  if (field.check) connect(field.check, &QCheckBox::toggled, this, &COptionsPage::OnFieldChange);
  if (field.combo) {
    connect(field.combo, &QComboBox::currentIndexChanged, this, &COptionsPage::OnFieldChange);
  }
  if (field.radios) {
    connect(field.radios, &QButtonGroup::idToggled, this, [this](int, bool checked) {
      // A switch between two buttons toggles both, one off and one on. Reacting to the one
      // switched on recomputes the states once, after the new choice is in place.
      if (checked) OnFieldChange();
    });
  }
  if (field.edit) connect(field.edit, &QLineEdit::textChanged, this, &COptionsPage::OnFieldChange);
  // A named value replaces its number once the user leaves the field, not at each key: the
  // number 15 would otherwise turn into a name at its first digit and could not be typed.
  if (field.edit && field.info->renameTyped) {
    connect(field.edit, &QLineEdit::editingFinished, this,
            [this, &field] { NormaliseNamedText(field); });
  }
  if (field.spin) {
    connect(field.spin, &COptionSpinField::stepRequested, this,
            [this, &field](int steps) { OnSpin(field, steps); });
  }
}

CTARPOTolerances COptionsPage::engineValues() const {
  return CTARPOTolerances(context_.state);
}

void COptionsPage::OnInitDialog() {
  LoadFrom(engineValues());
  UpdateSaveState();
  UpdateDefaultState();
  UpdateApplyState();
}

// Setting the controls fires their change signals, and the loading flag makes OnFieldChange ignore
// them, so no state is computed from a half-loaded page. The three states are left as they were;
// the caller has to update them, as OnInitDialog does.
void COptionsPage::LoadFrom(const CTARPOTolerances &record) {
  loading_ = true;
  for (const Field &field : fields_) showValue(field, record);
  loading_ = false;
  UpdateDependentControls();
}

void COptionsPage::showValue(const Field &field, const CTARPOTolerances &record) {
  const OptionFieldInfo &info = *field.info;
  const int value = record.integer(info.parameter);
  switch (info.kind) {
    case OptionFieldKind::kCheck:
      field.check->setChecked(value != 0);
      break;
    case OptionFieldKind::kCombo: {
      // With an offset of 1 a stored 15 selects index 14. A value outside the list leaves the
      // combo blank, and storeField then keeps the record's value instead of overwriting it.
      const int index = value - info.indexOffset;
      field.combo->setCurrentIndex(index >= 0 && index < field.combo->count() ? index : -1);
      break;
    }
    case OptionFieldKind::kRadio: {
      const int index = radioIndexOf(info, value);
      // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted when
      // the stored value has no button and the group must end up with none checked.
      field.radios->setExclusive(index >= 0);
      for (QAbstractButton *button : field.radios->buttons()) {
        button->setChecked(field.radios->id(button) == index);
      }
      field.radios->setExclusive(true);
      break;
    }
    case OptionFieldKind::kInt:
      field.edit->setText(intText(info, value));
      break;
    case OptionFieldKind::kReal:
      field.edit->setText(realText(info, record.real(info.parameter)));
      break;
    case OptionFieldKind::kHurdle:
      // The parameter's integer is the flag that the hurdle is set and its real is the value; the
      // real shows only when the flag is not 0.
      field.edit->setText(value != 0 ? FormatRealField(record.real(info.parameter))
                                     : QString::fromLatin1(kNoneText));
      break;
  }
}

// Names are tried before the parser, since a name may also be a none word: where "None" is the
// name of -1, the parser alone would read it as 0.
IntFieldValue COptionsPage::readInt(const Field &field) const {
  const QString text = field.edit->text();
  if (const OptionNamedValue *named = nameOfText(*field.info, text)) {
    return IntFieldValue{named->value, false, false};
  }
  return ParseIntField(text);
}

// A radio group with no button checked gives -1, a blank combo gives indexOffset - 1, and an
// unreadable number gives -1 as well. A caller that must tell an error from a real -1 has to use
// readInt, as fieldDiffers does.
int COptionsPage::valueOf(const Field &field) const {
  switch (field.info->kind) {
    case OptionFieldKind::kCheck:
      return field.check->isChecked() ? 1 : 0;
    case OptionFieldKind::kCombo:
      return field.combo->currentIndex() + field.info->indexOffset;
    case OptionFieldKind::kRadio: {
      const int index = field.radios->checkedId();
      return index >= 0 ? field.info->radioValues[static_cast<size_t>(index)] : -1;
    }
    default:
      return readInt(field).value;
  }
}

bool COptionsPage::fieldDiffers(const Field &field, const CTARPOTolerances &record) const {
  const OptionFieldInfo &info = *field.info;
  const int stored = record.integer(info.parameter);
  switch (info.kind) {
    case OptionFieldKind::kCheck:
    case OptionFieldKind::kCombo:
    case OptionFieldKind::kRadio:
      return valueOf(field) != stored;
    case OptionFieldKind::kInt: {
      // An unreadable number counts as a change whatever the stored value (-1 included), so
      // that Apply stays on for a field that OK will refuse.
      const IntFieldValue typed = readInt(field);
      return typed.error || typed.value != stored;
    }
    case OptionFieldKind::kReal: {
      const RealFieldValue typed = ParseRealField(field.edit->text());
      const double value = record.real(info.parameter);
      return typed.error || RealsDiffer(&value, &typed.value);
    }
    case OptionFieldKind::kHurdle: {
      const RealFieldValue typed = ParseRealField(field.edit->text());
      if (typed.none) return stored != 0;
      // A number sets the hurdle: it differs from a hurdle that is not set, whatever value
      // the unset hurdle keeps.
      const double value = record.real(info.parameter);
      return typed.error || stored == 0 || RealsDiffer(&value, &typed.value);
    }
  }
  return false;
}

bool COptionsPage::DiffersFrom(const CTARPOTolerances &record) const {
  for (const Field &field : fields_) {
    if (fieldDiffers(field, record)) return true;
  }
  return false;
}

// For edit fields only. A name counts as valid without a limit check, so its value may lie outside
// the parameter's limits.
bool COptionsPage::fieldValid(const Field &field, const CTARPOTolerances &record) const {
  const QString text = field.edit->text();
  const int parameter = field.info->parameter;
  if (field.info->kind == OptionFieldKind::kInt) {
    return nameOfText(*field.info, text) || IntFieldInLimits(text, record, parameter);
  }
  return RealFieldInLimits(text, record, parameter);
}

// Null when the page has no such field; a caller that dereferences the result relies on the page's
// table.
const COptionsPage::Field *COptionsPage::fieldOf(int parameter) const {
  for (const Field &field : fields_) {
    if (field.info->parameter == parameter) return &field;
  }
  return nullptr;
}

// Fields outside validationOrder are not checked, so a new edit field must be added there too.
// Entries without an edit control are passed over.
QLineEdit *COptionsPage::FindInvalidField() const {
  const CTARPOTolerances limits = engineValues();
  for (int parameter : info_.validationOrder) {
    const Field *field = fieldOf(parameter);
    if (field && field->edit && !fieldValid(*field, limits)) return field->edit;
  }
  return nullptr;
}

void COptionsPage::storeField(const Field &field, CTARPOTolerances *record) const {
  const OptionFieldInfo &info = *field.info;
  switch (info.kind) {
    case OptionFieldKind::kCheck:
    case OptionFieldKind::kRadio:
    case OptionFieldKind::kInt:
      record->setInteger(info.parameter, valueOf(field));
      break;
    case OptionFieldKind::kCombo:
      if (field.combo->currentIndex() >= 0) record->setInteger(info.parameter, valueOf(field));
      break;
    case OptionFieldKind::kReal:
      record->setReal(info.parameter, ParseRealField(field.edit->text()).value);
      break;
    case OptionFieldKind::kHurdle: {
      const RealFieldValue typed = ParseRealField(field.edit->text());
      // Typing 100 stores flag 1 and value 100; "None" clears both to 0.
      record->setInteger(info.parameter, typed.none ? 0 : 1);
      record->setReal(info.parameter, typed.none ? 0.0 : typed.value);
      break;
    }
  }
}

// Everything is checked before anything is stored, so a refused page leaves the engine untouched.
// The record starts as a copy of the engine's values because the whole table is sent, and
// parameters that belong to other pages must go back unchanged.
QLineEdit *COptionsPage::StoreToEngine() {
  if (QLineEdit *invalid = FindInvalidField()) return invalid;
  CTARPOTolerances record = engineValues();
  for (const Field &field : fields_) storeField(field, &record);
  ApplySideEffects();
  record.SendToEngine(context_.state);
  modified_ = false;
  emit statesChanged();
  return nullptr;
}

void COptionsPage::UpdateApplyState() {
  modified_ = DiffersFrom(engineValues());
  emit statesChanged();
}

void COptionsPage::UpdateSaveState() {
  // Without saved options there is nothing to compare with, and the state is false.
  savedDifference_ = context_.savedOptions && DiffersFrom(*context_.savedOptions);
  emit statesChanged();
}

void COptionsPage::UpdateDefaultState() {
  CTARPOTolerances defaults = engineValues();
  defaults.ResetToDefaults();
  defaultDifference_ = DiffersFrom(defaults);
  emit statesChanged();
}

void COptionsPage::OnFieldChange() {
  if (loading_) return;
  UpdateApplyState();
  UpdateSaveState();
  UpdateDefaultState();
  UpdateDependentControls();
}

// An empty text reads as 0 but is left empty rather than turned into the name of 0, and a none
// word is left as typed.
void COptionsPage::NormaliseNamedText(const Field &field) {
  const IntFieldValue typed = ParseIntField(field.edit->text());
  if (typed.error || typed.none || field.edit->text().isEmpty()) return;
  if (const OptionNamedValue *named = nameOfValue(*field.info, typed.value)) {
    field.edit->setText(QLatin1String(named->name));
  }
}

// A named value steps as its number; the result shows its name again when it has one.
void COptionsPage::OnSpin(const Field &field, int steps) {
  // The step function knows no names, so "Off" for 1 first becomes "1"; a step up then gives "2",
  // if the limits allow it.
  if (const OptionNamedValue *named = nameOfText(*field.info, field.edit->text())) {
    field.edit->setText(QString::number(named->value));
  }
  const std::optional<QString> stepped = StepSpinText(field.edit->text(), steps, engineValues(),
                                                      field.info->parameter, field.info->noneValue);
  if (stepped) field.edit->setText(*stepped);
  // Runs whether or not the step succeeded, so that a name replaced by its number above comes back
  // when the value could not move. It ignores renameTyped, which governs typing alone.
  NormaliseNamedText(field);
  field.edit->selectAll();
  OnFieldChange();
}
