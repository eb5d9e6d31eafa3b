/*
 * Builds the modal request dialogs and turns what the user does in them into results for the
 * caller. Each constructor lays out its controls and connects its closing buttons to QDialog's
 * accept and reject. accept is virtual, so a connection to QDialog::accept still reaches the
 * override of a class that has one; the override reads and checks the controls and calls the base
 * only when the dialog may close. On bad input it shows a message, selects the field and returns,
 * which leaves exec running. CPauseDlg and CSolutionDlg carry state from one showing to the next
 * and are meant to be run through Pause and Run, which prepare the controls before exec.
 */
#include "gui/request_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "gui/gui_helpers.h"
#include "gui/help_service.h"
#include "gui/shared_texts.h"

namespace {

// Stands for "no bound" in CSolutionDlg: minus infinity below, plus infinity above. readNumber
// refuses infinite values, so a typed number cannot be mistaken for it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A button of our own text (no theme icon); Enter presses only the default button.
QPushButton *pushButton(const QString &text, const char *name, bool isDefault = false) {
  auto *button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  // Qt makes push buttons in a dialog auto-default, and such a button takes over Enter while it
  // has the focus. Without this line Enter on a focused Cancel would cancel instead of pressing
  // the default button.
  button->setAutoDefault(false);
  button->setDefault(isDefault);
  return button;
}

// The stretch comes first, so the buttons sit at the right edge in the order given. The row and
// its buttons have no parent yet; they get one when the caller adds the row to the dialog's
// layout, which must happen or they leak.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton *button : buttons) row->addWidget(button);
  return row;
}

// Blocks until the user closes the message, so a caller that selects the faulty field does so
// afterwards, when the focus can go back to it.
void showMessage(QWidget *parent, const char *text) {
  QMessageBox::warning(parent, QStringLiteral("Tarpo"), QString::fromLatin1(text));
}

// The field gets the focus with its whole text selected and in view.
void selectField(QLineEdit *edit) {
  edit->setFocus();
  edit->selectAll();
}

// A number filling the whole text but for leading blanks (a leading '+' allowed).
bool readNumber(const QString &text, double *value) {
  // std::from_chars skips no blanks and takes no leading '+', so both are removed first. It also
  // ignores the locale: the decimal sign is a point, whatever the system setting.
  std::string bytes = text.toStdString();
  const size_t start = bytes.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  bytes.erase(0, start);
  if (bytes[0] == '+') bytes.erase(0, 1);
  const char *end = bytes.data() + bytes.size();
  const auto [stop, error] = std::from_chars(bytes.data(), end, *value);
  // The whole text must be used up: " +2.5" gives 2.5, while "2.5x" and "2.5 " stop before the end
  // and fail. A lone "+" leaves nothing to parse, "1e999" is out of range, and "inf" and "nan"
  // parse but are not finite. The caller may rely on *value only after true.
  return error == std::errc() && stop == end && std::isfinite(*value);
}

// The id is what the group's checkedId() later returns, so it must match the value the dialog
// stores for that choice. Until a button of the group is checked, checkedId() is -1.
QRadioButton *radio(QButtonGroup *group, const char *text, const char *name, int id) {
  auto *button = new QRadioButton(QString::fromLatin1(text));
  button->setObjectName(QString::fromLatin1(name));
  group->addButton(button, id);
  return button;
}

// A null help service leaves the button visible but without effect. The pointer is kept in the
// connection, so the service must live as long as the button.
void connectHelp(QPushButton *button, HelpService *help, int topic) {
  QObject::connect(button, &QPushButton::clicked, button, [help, topic] {
    if (help) help->showTopic(topic);
  });
}

}  // namespace

// Escape ends in reject like Interrupt, so dismissing the window never counts as Resume.
CPauseDlg::CPauseDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("pauseDialog"));
  setWindowTitle(QStringLiteral("Tarpo Pause"));
  text_ = new QLabel;
  text_->setObjectName(QStringLiteral("pauseText"));
  text_->setWordWrap(true);
  QPushButton *resume = pushButton(QStringLiteral("&Resume"), "resume", true);
  QPushButton *interrupt = pushButton(QStringLiteral("&Interrupt"), "interrupt");
  connect(resume, &QPushButton::clicked, this, &QDialog::accept);
  connect(interrupt, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttonRow({resume, interrupt}));
}

// Runs the same dialog object for each pause, so the text is set anew every time and a text from
// an earlier pause cannot remain.
int CPauseDlg::Pause(const QString &text) {
  text_->setText(text.isEmpty() ? QString::fromLatin1(kDefaultText) : text);
  return exec() == QDialog::Accepted ? 0 : 1;
}

// Puts the window back where done() recorded it. On the first showing nothing is recorded yet and
// Qt chooses the place. The geometry is set before the base handler runs, because that handler
// positions a dialog that has not been placed.
void CPauseDlg::showEvent(QShowEvent *event) {
  if (placementValid_) setGeometry(placement_);
  QDialog::showEvent(event);
}

// Both accept and reject pass through here, so one override records the place for Resume,
// Interrupt and Escape alike. The geometry is taken while the window is still shown, before the
// base hides it.
void CPauseDlg::done(int code) {
  placement_ = geometry();
  placementValid_ = true;
  QDialog::done(code);
}

CRuntimeDataDlg::CRuntimeDataDlg(const QString &name, int mode, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("runtimeInputDialog"));
  setWindowTitle(QStringLiteral("Tarpo Runtime Input"));
  auto *prompt = new QLabel(QString::fromLatin1(mode == 2 ? kInitialPrompt : kPrompt));
  prompt->setObjectName(QStringLiteral("prompt"));
  auto *shownName = new QLabel(name);
  shownName->setObjectName(QStringLiteral("name"));
  shownName->setAlignment(Qt::AlignCenter);
  edit_ = new QLineEdit;
  edit_->setObjectName(QStringLiteral("value"));
  QPushButton *ok = pushButton(QStringLiteral("OK"), "ok", true);
  QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "cancel");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(shownName);
  layout->addWidget(edit_);
  layout->addLayout(buttonRow({ok, cancel}));
}

// Closes only with a finite number in value_; otherwise the dialog stays open for another try.
// Cancel goes to reject and skips this check, so the caller must look at the exec result before
// using value().
void CRuntimeDataDlg::accept() {
  if (!readNumber(edit_->text(), &value_)) {
    showMessage(this, kNotNumber);
    selectField(edit_);
    return;
  }
  QDialog::accept();
}

// Needs no accept of its own: the result of exec is the whole answer, Accepted for OK and Rejected
// for Cancel or Escape.
CWarnDlg::CWarnDlg(const QString &text, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("warnDialog"));
  setWindowTitle(QStringLiteral("Tarpo Warning"));
  auto *shown = new QLabel(text);
  shown->setObjectName(QStringLiteral("warnText"));
  shown->setWordWrap(true);
  QPushButton *ok = pushButton(QStringLiteral("OK"), "ok", true);
  QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "cancel");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(shown, 1);
  layout->addLayout(buttonRow({ok, cancel}));
}

CScenarioDlg::CScenarioDlg(int index, QWidget *parent) : QDialog(parent), index_(index) {
  setObjectName(QStringLiteral("scenarioDialog"));
  setWindowTitle(QStringLiteral("Generate Scenario"));
  edit_ = new QLineEdit(QString::number(index_));
  edit_->setObjectName(QStringLiteral("scenarioIndex"));
  edit_->setAlignment(Qt::AlignRight);
  // The line edit has the focus and gets the key presses first, so the dialog has to watch it to
  // use Up and Down for stepping.
  edit_->installEventFilter(this);
  auto *up = new QToolButton;
  up->setObjectName(QStringLiteral("stepUp"));
  up->setArrowType(Qt::UpArrow);
  auto *down = new QToolButton;
  down->setObjectName(QStringLiteral("stepDown"));
  down->setArrowType(Qt::DownArrow);
  // The arrows take no focus, so after a click the user can go on typing in the field.
  for (QToolButton *arrow : {up, down}) arrow->setFocusPolicy(Qt::NoFocus);
  connect(up, &QToolButton::clicked, this, [this] { step(+1); });
  connect(down, &QToolButton::clicked, this, [this] { step(-1); });
  auto *arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);
  auto *group = new QGroupBox(QStringLiteral("Scenario Index:"));
  auto *field = new QHBoxLayout(group);
  field->addWidget(edit_, 1);
  field->addLayout(arrows);
  QPushButton *ok = pushButton(QStringLiteral("OK"), "ok", true);
  QPushButton *cancel = pushButton(QStringLiteral("Cancel"), "cancel");
  // The Help button of this dialog has no topic.
  QPushButton *help = pushButton(QStringLiteral("Help"), "help");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttonRow({ok, cancel, help}));
}

// A negative index names no scenario, so it is refused like any text that is not an index.
bool CScenarioDlg::readIndex(int *index) const {
  bool none = false;
  bool error = false;
  const int value = ParseIntText(edit_->text(), &none, &error);
  // Zero passes here, although step never goes below 1.
  if (error || value < 0) return false;
  *index = value;
  return true;
}

// Starts from the text in the field, not from index_, so a number just typed counts: 7 typed and
// Up gives 8. Down from 1 stays at 1, and from 0 also gives 1. A text that does not read is left
// alone without a message; accept reports it. index_ changes with each step, not just on OK.
void CScenarioDlg::step(int delta) {
  int index = 0;
  if (!readIndex(&index)) return;
  index_ = std::max(index + delta, 1);
  edit_->setText(QString::number(index_));
}

bool CScenarioDlg::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      step(key == Qt::Key_Up ? +1 : -1);
      // Returning true keeps the key from the line edit; all other events go on to the base
      // filter.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CScenarioDlg::accept() {
  int index = 0;
  if (!readIndex(&index)) {
    showMessage(this, kBadIndex);
    selectField(edit_);
    return;
  }
  index_ = index;
  QDialog::accept();
}

// Both bounds start out as infinite, that is, none, in place of the zeros in the class. The
// controls built here are still empty; loadControls fills them at each Run.
CSolutionDlg::CSolutionDlg(std::function<void(QComboBox *)> fillNames, HelpService *help,
                           QWidget *parent)
    : QDialog(parent),
      upperBound(kInfinity),
      lowerBound(-kInfinity),
      noneWord(QString::fromLatin1(kNoneText)),
      lowerText(QString::fromLatin1(kNoneText)),
      upperText(QString::fromLatin1(kNoneText)),
      fillNames_(std::move(fillNames)) {
  setObjectName(QStringLiteral("solutionDialog"));
  setWindowTitle(QStringLiteral("Solution Report or Graph"));
  names_ = new QComboBox;
  names_->setObjectName(QStringLiteral("names"));
  names_->setEditable(true);
  // A name typed by the user stays in the edit field and is not added to the list when Enter is
  // pressed.
  names_->setInsertPolicy(QComboBox::NoInsert);
  auto *namesLabel = new QLabel(QStringLiteral("Attribute o&r Row Name:"));
  namesLabel->setBuddy(names_);
  nonzeros_ = new QCheckBox(QStringLiteral("&Nonzeros Only"));
  nonzeros_->setObjectName(QStringLiteral("nonzerosOnly"));
  header_ = new QLineEdit;
  header_->setObjectName(QStringLiteral("header"));
  auto *headerLabel = new QLabel(QStringLiteral("Header Te&xt:"));
  headerLabel->setBuddy(header_);
  output_ = new QButtonGroup(this);
  auto *outputBox = new QGroupBox(QStringLiteral("Type of Output"));
  auto *outputRow = new QHBoxLayout(outputBox);
  outputRow->addWidget(radio(output_, "&Text", "text", kText));
  outputRow->addWidget(radio(output_, "&Graph", "graph", kGraph));
  // idClicked comes from the user's clicks and not from setChecked, so loadControls has to call
  // enableGraphControls itself.
  connect(output_, &QButtonGroup::idClicked, this, [this] {
    readControls();
    enableGraphControls();
  });

  auto *graphBox = new QGroupBox(QStringLiteral("Graph Properties:"));
  auto *graphGrid = new QGridLayout(graphBox);
  // The type and value buttons share graphBox as parent, and radio buttons of one parent exclude
  // each other unless they are in separate groups. Without the two groups, choosing Dual would
  // clear Bar.
  graph_ = new QButtonGroup(this);
  values_ = new QButtonGroup(this);
  auto *typeLabel = new QLabel(QStringLiteral("Graph Type:"));
  auto *valuesLabel = new QLabel(QStringLiteral("Values:"));
  auto *boundsLabel = new QLabel(QStringLiteral("Bounds:"));
  QRadioButton *bar = radio(graph_, "&Bar", "bar", 0);
  QRadioButton *line = radio(graph_, "&Line", "line", 1);
  QRadioButton *pie = radio(graph_, "&Pie", "pie", 2);
  QRadioButton *primal = radio(values_, "Pri&mal", "primal", 0);
  QRadioButton *dual = radio(values_, "&Dual", "dual", 1);
  labels_ = new QCheckBox(QStringLiteral("&Include Labels"));
  labels_->setObjectName(QStringLiteral("includeLabels"));
  lower_ = new QLineEdit;
  lower_->setObjectName(QStringLiteral("lower"));
  upper_ = new QLineEdit;
  upper_->setObjectName(QStringLiteral("upper"));
  auto *lowerLabel = new QLabel(QStringLiteral("Lo&wer:"));
  lowerLabel->setBuddy(lower_);
  auto *upperLabel = new QLabel(QStringLiteral("&Upper:"));
  upperLabel->setBuddy(upper_);
  graphGrid->addWidget(typeLabel, 0, 0);
  graphGrid->addWidget(bar, 0, 1);
  graphGrid->addWidget(line, 0, 2);
  graphGrid->addWidget(pie, 0, 3);
  graphGrid->addWidget(valuesLabel, 1, 0);
  graphGrid->addWidget(primal, 1, 1);
  graphGrid->addWidget(dual, 1, 2);
  graphGrid->addWidget(labels_, 1, 3);
  graphGrid->addWidget(boundsLabel, 2, 0);
  graphGrid->addWidget(lowerLabel, 2, 1);
  graphGrid->addWidget(lower_, 2, 2);
  graphGrid->addWidget(upperLabel, 3, 1);
  graphGrid->addWidget(upper_, 3, 2);
  // Everything that matters for a graph alone; enableGraphControls switches the whole list, so a
  // new graph control has to be added here too.
  graphControls_ = {graphBox, typeLabel, valuesLabel, boundsLabel, lowerLabel, upperLabel, bar,
                    line,     pie,       primal,      dual,        labels_,    lower_,     upper_};

  QPushButton *ok = pushButton(QStringLiteral("OK"), "ok", true);
  QPushButton *cancel = pushButton(QStringLiteral("Cancel"), "cancel");
  QPushButton *helpButton = pushButton(QStringLiteral("Help"), "help");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connectHelp(helpButton, help, kHelpTopic);

  auto *form = new QGridLayout;
  form->addWidget(namesLabel, 0, 0);
  form->addWidget(names_, 0, 1);
  form->addWidget(headerLabel, 1, 0);
  form->addWidget(header_, 1, 1);
  form->addWidget(nonzeros_, 2, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(outputBox);
  layout->addWidget(graphBox);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));
}

// The fields are the dialog's memory between showings. Calling exec directly would show the
// controls as they were last left, without fresh names or field values.
int CSolutionDlg::Run() {
  loadControls();
  return exec();
}

// Carries the fields into the controls. The bound texts are rebuilt from the numbers, so a bound
// typed as "2.50" comes back as "2.5" and an infinite one as the none word.
void CSolutionDlg::loadControls() {
  lowerText = lowerBound == -kInfinity ? noneWord : QString::asprintf("%g", lowerBound);
  upperText = upperBound == kInfinity ? noneWord : QString::asprintf("%g", upperBound);
  nonzeros_->setChecked(nonzerosOnly != 0);
  header_->setText(headerText);
  // Any value other than kGraph selects Text, so one button is checked in every case. For the two
  // groups below, an id without a button leaves the selection as it is.
  output_->button(outputType == kGraph ? kGraph : kText)->setChecked(true);
  if (QAbstractButton *kind = graph_->button(graphType)) kind->setChecked(true);
  if (QAbstractButton *shown = values_->button(values)) shown->setChecked(true);
  labels_->setChecked(includeLabels != 0);
  lower_->setText(lowerText);
  upper_->setText(upperText);
  // The list is emptied and filled again at each showing, because the model's names may have
  // changed since the last one.
  names_->clear();
  if (fillNames_) fillNames_(names_);
  int found = -1;
  // Every string starts with an empty one, so without this test an empty name would select the
  // first item. The match is a case-sensitive prefix and the first hit wins: "CO" selects "COST".
  if (!name.isEmpty()) {
    for (int i = 0; i < names_->count() && found < 0; ++i) {
      if (names_->itemText(i).startsWith(name)) found = i;
    }
  }
  names_->setCurrentIndex(found);
  // A name that matches no item is forgotten, and the edit field is cleared with it.
  if (found < 0) {
    name.clear();
    names_->setEditText(QString());
  }
  enableGraphControls();
}

// Carries the controls back into the fields, the reverse of loadControls. The bounds are copied as
// text only; accept turns them into numbers.
void CSolutionDlg::readControls() {
  name = names_->currentText();
  nonzerosOnly = nonzeros_->isChecked() ? 1 : 0;
  headerText = header_->text();
  outputType = output_->checkedId() == kGraph ? kGraph : kText;
  // With no button checked, checkedId() is -1, and the maximum makes that 0, the first choice.
  graphType = std::max(graph_->checkedId(), 0);
  values = std::max(values_->checkedId(), 0);
  includeLabels = labels_->isChecked() ? 1 : 0;
  lowerText = lower_->text();
  upperText = upper_->text();
}

void CSolutionDlg::enableGraphControls() {
  const bool graph = output_->checkedId() == kGraph;
  for (QWidget *control : graphControls_) control->setEnabled(graph);
}

bool CSolutionDlg::readBound(QLineEdit *edit, double none, double *bound) const {
  const QString text = edit->text();
  // Both sides are put in upper case, so the none word counts in any mix of cases. The caller
  // supplies the infinity that fits its side.
  if (text.isEmpty() || text.toUpper() == noneWord.toUpper()) {
    *bound = none;
    return true;
  }
  return readNumber(text, bound);
}

// The bounds are read for a graph only; for text output lowerBound and upperBound keep their
// values, and whatever stands in the disabled fields cannot block OK. The lower bound is checked
// first, so one message appears at a time.
void CSolutionDlg::accept() {
  readControls();
  if (outputType == kGraph) {
    if (!readBound(lower_, -kInfinity, &lowerBound)) {
      showMessage(this, kBadLower);
      selectField(lower_);
      return;
    }
    if (!readBound(upper_, kInfinity, &upperBound)) {
      showMessage(this, kBadUpper);
      selectField(upper_);
      return;
    }
  }
  QDialog::accept();
}

// No style is checked at first, so OK without a choice stores -1.
CTileDlg::CTileDlg(HelpService *help, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("tileDialog"));
  setWindowTitle(QStringLiteral("Tile Windows"));
  styles_ = new QButtonGroup(this);
  auto *group = new QGroupBox(QStringLiteral("Style"));
  auto *column = new QVBoxLayout(group);
  column->addWidget(radio(styles_, "H&orizontal", "horizontal", 0));
  column->addWidget(radio(styles_, "&Vertical", "vertical", 1));
  QPushButton *ok = pushButton(QStringLiteral("OK"), "ok", true);
  QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "cancel");
  QPushButton *helpButton = pushButton(QStringLiteral("&Help"), "help");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connectHelp(helpButton, help, kHelpTopic);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));
}

void CTileDlg::accept() {
  style_ = styles_->checkedId();
  QDialog::accept();
}

// Only style 0 is horizontal; both 1 and the -1 of no choice tile vertically.
void CTileDlg::tile(QMdiArea *area) const {
  TileSubWindows(area, style_ == 0);
}

void TileSubWindows(QMdiArea *area, bool horizontal) {
  QList<QMdiSubWindow *> windows;
  for (QMdiSubWindow *window : area->subWindowList()) {
    // Minimized and hidden windows are left out along with the disabled ones and take up no share
    // of the space. Qt counts a window as visible only if its parents are, so nothing is tiled
    // while the area itself is hidden.
    if (window->isEnabled() && !window->isMinimized() && window->isVisible()) {
      windows.append(window);
    }
  }
  if (windows.isEmpty()) return;
  const QRect space = area->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow *window = windows[i];
    // A maximized window has to return to its normal state first, so that the geometry set below
    // applies to what is shown.
    window->showNormal();
    if (horizontal) {
      // Each edge is computed from the full height, and a window ends where the next begins, so
      // rounding leaves no gap. With height 100 and three windows the tops are 0, 33 and 66 and
      // the heights 33, 33 and 34. The columns below work the same way.
      const int top = space.height() * i / n;
      window->setGeometry(0, top, space.width(), space.height() * (i + 1) / n - top);
    } else {
      const int left = space.width() * i / n;
      window->setGeometry(left, 0, space.width() * (i + 1) / n - left, space.height());
    }
  }
}

CTextWarnDialog::CTextWarnDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("textWarnDialog"));
  setWindowTitle(QStringLiteral("Text Format Warning"));
  auto *icon = new QLabel;
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto *text = new QLabel(QString::fromLatin1(kText));
  text->setObjectName(QStringLiteral("warningText"));
  text->setWordWrap(true);
  check_ = new QCheckBox(QStringLiteral("&Don't display this message again this session"));
  check_->setObjectName(QStringLiteral("dontShowAgain"));
  QPushButton *save = pushButton(QStringLiteral("&Save As Text"), "saveAsText", true);
  QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "cancel");
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *message = new QHBoxLayout;
  message->addWidget(icon, 0, Qt::AlignTop);
  message->addWidget(text, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(message);
  layout->addWidget(check_);
  layout->addLayout(buttonRow({save, cancel}));
}

// The box is read on Save As Text alone; ticking it and then cancelling leaves dontShowAgain()
// false.
void CTextWarnDialog::accept() {
  dontShowAgain_ = check_->isChecked();
  QDialog::accept();
}

// With the warning off the save goes on without a dialog. warningOn must point to a flag that
// outlives the call, since the choice is remembered there and not in the dialog, which is built
// anew each time with its box clear.
bool ConfirmTextSave(QWidget *parent, bool *warningOn) {
  if (!*warningOn) return true;
  CTextWarnDialog dialog(parent);
  // Cancel and Escape stop the save and leave the flag on, so the next save asks again.
  if (dialog.exec() != QDialog::Accepted) return false;
  *warningOn = !dialog.dontShowAgain();
  return true;
}
