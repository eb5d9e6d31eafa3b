// The options sheet as a user meets it: its nine pages, each control found by the text the user
// reads beside it and changed from the keyboard, the configuration file and the engine values
// that a store leaves behind, the states of Apply, Save and Default, the refusal of invalid
// fields, the memory question and the spin stepping of the fields with named values.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <map>
#include <memory>

#include "gui/app_start.h"
#include "gui/command_ids.h"
#include "gui/help_service.h"
#include "gui/options_fields.h"
#include "gui/options_page.h"
#include "gui/options_sheet.h"
#include "gui/splash_window.h"
#include "gui/status_window.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// The checks share this one application object, so engine values and the saved options record
// outlive a single test. SheetFixture puts both back to a fresh start; a test that changes them
// needs no clean-up of its own as long as the next one builds a fixture.
CTARPOApp *app() {
  return CTARPOApp::instance();
}

// Asked for on each use instead of being kept in a variable, so a check made after a fixture has
// restarted the engine reads the state that is current then.
TPOTYPE *engine() {
  return app()->engine().state();
}

// Parameter numbers the checks read back from the engine.
constexpr int kMXMEMB = 12;
constexpr int kHURDLE = 16;
constexpr int kLENPAG = 21;
constexpr int kLINLEN = 22;
constexpr int kSTAWIN = 24;
constexpr int kFILFMT = 30;
constexpr int kDBGLVL = 95;
constexpr int kSOLVEL = 41;
constexpr int kDUALPR = 45;
constexpr int kMULTIS = 70;
constexpr int kSPMAXS = 117;
constexpr int kKBESTS = 104;
constexpr int kOptionsCommand = command::kOptions;

// The position in this list is the tab index. The "index" columns of the data tables,
// fixture.show() and lastPage all count by it, and pageFileName() keeps its names in the same
// order, so moving a page means changing them together.
const QStringList kPageCaptions = {"Interface",        "General Solver",     "Linear Solver",
                                   "Nonlinear Solver", "Integer Pre-Solver", "Integer Solver",
                                   "Global Solver",    "Model Generator",    "SP Solver"};

// The configuration file's lines after its header: "NAME=  value" by name.
std::map<QString, QString> configLines(const QString &path) {
  std::map<QString, QString> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine()).trimmed();
    // Names are exactly six characters, so the '=' must stand at position 6: "MXMEMB=  42" gives
    // the key "MXMEMB" and, after trimming, "42". The size test comes first so that line[6] is
    // never read past the end of a short line. Lines without '=' at that place, such as a header,
    // are skipped.
    if (line.size() > 7 && line[6] == u'=') lines[line.left(6)] = line.mid(7).trimmed();
  }
  return lines;
}

// The text a field shows, whether it is a plain edit or the edit of a spin control.
QString fieldText(const QWidget *field) {
  if (auto *spin = qobject_cast<const COptionSpinField *>(field)) return spin->edit()->text();
  if (auto *edit = qobject_cast<const QLineEdit *>(field)) return edit->text();
  return QStringLiteral("<not a field>");
}

// Gives null for a control that is neither a spin field nor a line edit. typeInto() uses the
// result directly, so it must be handed a text field and not a check box or list.
QLineEdit *editOf(QWidget *field) {
  if (auto *spin = qobject_cast<COptionSpinField *>(field)) return spin->edit();
  return qobject_cast<QLineEdit *>(field);
}

// The control a user finds by the text beside it: a check box's own text, a label's buddy, or
// the first control of a group box titled so.
QWidget *controlNamed(QWidget *page, const QString &name) {
  for (auto *check : page->findChildren<QCheckBox *>()) {
    if (check->text() == name) return check;
  }
  // Labels are searched before group boxes, and the first label with the text decides. A group box
  // titled the same is then not looked at, even when that label has no buddy.
  for (auto *label : page->findChildren<QLabel *>()) {
    if (label->text() == name) return label->buddy();
  }
  for (auto *group : page->findChildren<QGroupBox *>()) {
    if (group->title() != name) continue;
    for (QWidget *child : group->findChildren<QWidget *>()) {
      // The line edit inside a spin field is passed over so that the caller gets the spin field
      // itself. changeFromKeyboard() steps a spin field with the arrows but types into a plain
      // edit, so handing it the inner edit would test the wrong behaviour.
      if (qobject_cast<QComboBox *>(child) || qobject_cast<COptionSpinField *>(child) ||
          qobject_cast<QRadioButton *>(child) ||
          (qobject_cast<QLineEdit *>(child) && !qobject_cast<COptionSpinField *>(child->parent())))
        return child;
    }
  }
  return nullptr;
}

// One sheet over a fresh engine, with its configuration file in a folder of its own.
class SheetFixture {
 public:
  // The order matters. The engine starts first, then the saved record is filled from it, so both
  // hold the same values whatever an earlier test saved. A sheet opened on this fixture therefore
  // begins with nothing to apply or save.
  SheetFixture() {
    app()->engine().start(HOSTCALLBACKS{});
    app()->options().FillFromEngine(engine());
    configFile_ = folder_.filePath(QStringLiteral("TARPO.CNF"));
    // The variable belongs to the whole process, not to this object. It sends the saves of a test
    // to the temporary folder, and the destructor removes it so that the path does not outlive the
    // folder. Two fixtures alive at once would overwrite each other's path.
    qputenv("TARPO64_12_CNF_FILE", configFile_.toLocal8Bit());
    context.state = engine();
    context.savedOptions = &app()->options();
    // The sheet writes the page it closed on through this pointer, and the next open() of the same
    // fixture reads it. It starts at 0, the Interface page.
    context.lastPage = &lastPage;
    // Equal to the limit that a fresh engine holds, as the Model Generator page shows 32 by
    // default. With the two equal, OK has no reason to speak of a restart; a test that wants that
    // message sets another number here before open().
    context.memoryLimitInForce = 32;
    context.configFolder = folder_.path();
    context.workingFolder = folder_.path();
    context.frame = &frame;
    context.statusWindow = &status;
    context.help = app()->help();
  }
  ~SheetFixture() { qunsetenv("TARPO64_12_CNF_FILE"); }

  // No place where the configuration file can be written.
  void makeConfigUnwritable() {
    qputenv("TARPO64_12_CNF_FILE", "/nonexistent/tarpo/TARPO.CNF");
    context.configFolder = QStringLiteral("/nonexistent/config");
    context.workingFolder = QStringLiteral("/nonexistent/work");
  }

  // The sheet is shown without a modal loop, so a test can send keys and clicks from its own code
  // and look at the result after each. The fixture owns the returned pointer: the next open() or
  // the end of the fixture destroys the sheet. Tests of the modal run go through RunOptionsSheet()
  // instead.
  COptionsPropertySheet *open(QWidget *parent = nullptr) {
    sheet = std::make_unique<COptionsPropertySheet>(context, parent);
    sheet->show();
    activate(sheet.get());
    return sheet.get();
  }
  // Needs an open sheet, as do page(), show(), button() and buttonStates(), which reach their
  // widgets through it.
  QTabWidget *tabs() const { return sheet->findChild<QTabWidget *>(QStringLiteral("pages")); }
  QWidget *page(int index) const { return tabs()->widget(index); }
  // Turns to the page, unlike page(), which only looks it up. Pending events are handled before
  // returning, so the page is laid out and visible by the time a test sets the focus or clicks on
  // it.
  QWidget *show(int index) {
    tabs()->setCurrentIndex(index);
    QCoreApplication::processEvents();
    return page(index);
  }
  QPushButton *button(const char *name) const {
    return sheet->findChild<QPushButton *>(QLatin1String(name));
  }
  // The states of Apply, Save and Default.
  QString buttonStates() const {
    QString states;
    for (const char *name : {"apply", "save", "default"}) {
      states += button(name)->isEnabled() ? u'1' : u'0';
    }
    return states;
  }
  std::map<QString, QString> config() const { return configLines(configFile_); }
  const QString &configFile() const { return configFile_; }

  OptionsSheetContext context;
  int lastPage = 0;
  QMainWindow frame;
  CStatDlg status{CStatDlg::Services{}};
  // Declared after the frame, the status window and lastPage, so it is destroyed before them. The
  // sheet reaches all three through its context, and when the frame is its parent the frame would
  // otherwise delete it first and this pointer a second time.
  std::unique_ptr<COptionsPropertySheet> sheet;

 private:
  QTemporaryDir folder_;
  QString configFile_;
};

// Replaces the field's text as a user does: select all, then type.
void typeInto(QWidget *field, const QString &text) {
  QLineEdit *edit = editOf(field);
  edit->setFocus();
  edit->selectAll();
  // Typing an empty string would send no key at all and leave the selected old text in place, so
  // an empty text is entered with Delete.
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
}

// Changes the control from the keyboard to a value that its parameter accepts and that differs
// from the one it shows: Space on a check box, an arrow on a list or a radio group, an arrow on
// a spin field (the other way at its limit), a new number typed into a plain field.
QString changeFromKeyboard(QWidget *control) {
  control->setFocus();
  if (auto *check = qobject_cast<QCheckBox *>(control)) {
    QTest::keyClick(check, Qt::Key_Space);
  } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
    // Down on the last item would leave the list as it is, so the last item is left with Up
    // instead. In both cases the choice moves by one.
    const bool last = combo->currentIndex() == combo->count() - 1;
    QTest::keyClick(combo, last ? Qt::Key_Up : Qt::Key_Down);
  } else if (auto *radio = qobject_cast<QRadioButton *>(control)) {
    // controlNamed() gives the first button of the group, which need not be the checked one. The
    // focus goes to the checked button first, because the arrow key moves the choice from the
    // button that has the focus.
    for (QAbstractButton *button : radio->group()->buttons()) {
      if (button->isChecked()) button->setFocus();
    }
    QWidget *focused = QApplication::focusWidget();
    const QString before = qobject_cast<QAbstractButton *>(focused)->text();
    QTest::keyClick(focused, Qt::Key_Down);
    // When Down has not moved the focus to another button, the text is still the old one and Up is
    // tried, so the choice changes at either end of the group.
    if (qobject_cast<QAbstractButton *>(QApplication::focusWidget())->text() == before)
      QTest::keyClick(focused, Qt::Key_Up);
  } else if (auto *spin = qobject_cast<COptionSpinField *>(control)) {
    const QString before = spin->edit()->text();
    QTest::keyClick(spin, Qt::Key_Up);
    // An unchanged text after Up means that the field stands at its upper limit. One step down
    // then gives a value that differs and is still within the limits.
    if (spin->edit()->text() == before) QTest::keyClick(spin, Qt::Key_Down);
  } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
    // A text that reads as a whole number goes up by one, so 1000 becomes 1001. Any other number
    // is halved, so 0.75 becomes 0.375 and 1e-09 becomes 5e-10. Halving keeps a positive tolerance
    // positive and below its upper limit, where adding one could pass a limit of 1.
    const IntFieldValue whole = ParseIntField(edit->text());
    if (!whole.error) {
      typeInto(edit, QString::number(whole.value + 1));
    } else {
      typeInto(edit, QString::number(ParseRealField(edit->text()).value / 2, 'g', 6));
    }
  } else {
    return QStringLiteral("no keyboard change for ") + control->metaObject()->className();
  }
  return QString();
}

// The widget-state text used to compare what a page shows before and after a round trip.
QString shownState(QWidget *control) {
  if (auto *check = qobject_cast<QCheckBox *>(control)) return check->isChecked() ? "1" : "0";
  if (auto *combo = qobject_cast<QComboBox *>(control)) return combo->currentText();
  if (auto *radio = qobject_cast<QRadioButton *>(control)) {
    for (QAbstractButton *button : radio->group()->buttons()) {
      if (button->isChecked()) return button->text();
    }
    return QString();
  }
  return fieldText(control);
}

// Expects a message box with `text` while `act` runs, answers it with `answer`, and returns
// the problem seen (empty when none).
QString expectMessage(const QString &text, QMessageBox::StandardButton answer,
                      const std::function<void()> &act) {
  auto seen = whenModal<QMessageBox>([text, answer](QMessageBox *box) {
    const QString problem =
        box->text() == text ? QString() : QStringLiteral("message ") + box->text();
    // The box is closed even when its text is the wrong one. Otherwise act() would stay inside the
    // box and the test would hang instead of reporting the text it found.
    box->done(answer);
    return problem;
  });
  act();
  waitFor([&seen] { return !seen->startsWith(QLatin1String("no modal")); }, 3000);
  return *seen;
}

// Answers every message box that opens while it lives, in turn, with what `answer` chooses,
// and keeps their texts.
class MessageAnswerer {
 public:
  using Answer = std::function<QMessageBox::StandardButton(QMessageBox *)>;
  explicit MessageAnswerer(Answer answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      // A box is answered once. The answer function may itself run the event loop, as the
      // screenshot in memoryLimitQuestion() does, and the timer then fires again with the same box
      // still open. For that reason last_ is set before the answer is asked for. A box that is not
      // yet visible is left for a later tick.
      if (!box || box == last_ || !box->isVisible()) return;
      last_ = box;
      activate(box);
      texts << box->text();
      // The static boxes report the button clicked, not the dialog's result.
      if (QAbstractButton *button = box->button(answer_(box))) {
        button->click();
      } else {
        box->reject();
      }
    });
    timer_.start();
  }
  QStringList texts;

 private:
  Answer answer_;
  QTimer timer_;
  // Becomes null when the box is destroyed. A plain pointer could equal the address of a later
  // box, which would then be taken for one already answered.
  QPointer<QMessageBox> last_;
};

// The index must be a tab index from 0 to 8, in the order of kPageCaptions; it is not checked. The
// names tell checkScreenshot() which picture to compare.
const char *pageFileName(int index) {
  static const char *const kNames[] = {
      "options-interface",        "options-general-solver",     "options-linear-solver",
      "options-nonlinear-solver", "options-integer-pre-solver", "options-integer-solver",
      "options-global-solver",    "options-model-generator",    "options-sp-solver"};
  return kNames[index];
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// slot of the same name without the ending, which then runs once for each row. The names given to
// addColumn must match the QFETCH names, as they are looked up by text while the test runs.
class OptionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Fields against their parameters' limits: the memory limit (integer, 1 and no upper
  // limit), the page width (64 to 800), the hurdle (real, no limits) and the nonlinear
  // optimality tolerance (0 to 1).
  void fieldRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<bool>("valid");
    const int kNOPTOL = 6;
    // An empty text is read as the number 0, not refused as unreadable. The memory limit rejects
    // it only because 0 is below its lower limit of 1; the nonlinear tolerance, which may be 0,
    // accepts the same empty text further down.
    QTest::newRow("empty reads as 0") << "" << kMXMEMB << false;
    QTest::newRow("blanks only") << "  " << kMXMEMB << false;
    QTest::newRow("trailing blank") << "12 " << kMXMEMB << false;
    QTest::newRow("leading blanks") << "  12" << kMXMEMB << true;
    QTest::newRow("at the lower limit") << "1" << kMXMEMB << true;
    QTest::newRow("below the lower limit") << "0" << kMXMEMB << false;
    QTest::newRow("no upper limit") << "2147483647" << kMXMEMB << true;
    // A none word counts in any mix of capitals, in a short form and with blanks around it. In an
    // integer field it stands for 0, so it passes or fails by the limits: 0 is below 1 here and
    // below 64 for the page width.
    QTest::newRow("none word is 0") << " NoN " << kMXMEMB << false;
    QTest::newRow("none word below the width") << "none" << kLINLEN << false;
    QTest::newRow("above the width") << "801" << kLINLEN << false;
    QTest::newRow("negative hurdle") << "-5" << kHURDLE << true;
    QTest::newRow("none hurdle") << "None" << kHURDLE << true;
    // This row and the next fix the range of a real field whose parameter has no limits of its
    // own: a magnitude of 1e200 is still taken, 1e201 is not.
    QTest::newRow("huge hurdle") << "-1e200" << kHURDLE << true;
    QTest::newRow("beyond 1e200") << "1e201" << kHURDLE << false;
    QTest::newRow("letters") << "abc" << kHURDLE << false;
    QTest::newRow("empty tolerance reads as 0") << "" << kNOPTOL << true;
    QTest::newRow("tolerance at 1") << "1" << kNOPTOL << true;
    QTest::newRow("tolerance above 1") << "1.5" << kNOPTOL << false;
    QTest::newRow("tolerance below 0") << "-1e-9" << kNOPTOL << false;
  }
  void fieldRules() {
    QFETCH(QString, text);
    QFETCH(int, parameter);
    QFETCH(bool, valid);
    // The limits come from the engine's state, so a started engine is needed although no sheet is
    // opened.
    SheetFixture fixture;
    const CTARPOTolerances limits(engine());
    // The kind that the table holds for the parameter picks the parser, so the data rows need not
    // say which one applies. The hurdle and the tolerance go through the real parser, the memory
    // limit and the page width through the integer one.
    const bool isInteger = limits.kind(parameter) == CTARPOTolerances::kIntegerKind;
    QCOMPARE(isInteger ? IntFieldInLimits(text, limits, parameter)
                       : RealFieldInLimits(text, limits, parameter),
             valid);
  }

  // The parsers keep three cases apart that look alike to a user: an empty text is the number 0,
  // blanks alone are an error, and a none word in a real field is reported by a flag of its own.
  void emptyAndBlankTexts() {
    QCOMPARE(ParseIntField(QString()).value, 0);
    QVERIFY(!ParseIntField(QString()).error);
    QVERIFY(ParseIntField(QStringLiteral("  ")).error);
    QVERIFY(ParseRealField(QStringLiteral(" none ")).none);
    QVERIFY(ParseRealField(QStringLiteral("  ")).error);
  }

  void realTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("small") << 1e-9 << "1e-09";
    QTest::newRow("large") << 1e12 << "1e+12";
    QTest::newRow("fraction") << 0.75 << "0.75";
    QTest::newRow("six digits") << 100000.0 << "100000";
    // Fields show six significant digits, so 1234567 appears as 1.23457e+06, which reads back as
    // 1234570. The shown text can thus differ from the stored number, and a check of a stored
    // value should ask the engine and not the field.
    QTest::newRow("seven digits") << 1234567.0 << "1.23457e+06";
  }
  void realTexts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatRealField(value), text);
  }

  void spinSteps_data() {
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("noneValue");   // -99: the field has none
    QTest::addColumn<QString>("result");  // empty: no change
    // 1 - 1 is 0, the named value of this field, so the step shows the word instead of the digit.
    QTest::newRow("length down to none") << kLENPAG << "1" << -1 << 0 << "None";
    QTest::newRow("length up from none") << kLENPAG << "None" << 1 << 0 << "1";
    QTest::newRow("width at its upper limit") << kLINLEN << "800" << 1 << -99 << "";
    // The field has a named value of 0, but the parameter's lower limit is 1. The step to 0 is
    // refused, so stepping down never arrives at "None" here, although stepping up from "None"
    // works and gives 1.
    QTest::newRow("memory stops at 1") << kMXMEMB << "1" << -1 << 0 << "";
    QTest::newRow("memory up from none") << kMXMEMB << "None" << 1 << 0 << "1";
    // 60 + 10 would be 70, above the limit of 64, so a large step ends on the limit instead of
    // being refused. From 64 itself even a step of 1 changes nothing.
    QTest::newRow("k-best capped by a page step") << kKBESTS << "60" << 10 << -99 << "64";
    QTest::newRow("k-best at 64") << kKBESTS << "64" << 1 << -99 << "";
    QTest::newRow("unreadable text") << kKBESTS << "6x" << 1 << -99 << "";
    // -5 + 1 is -4, still too low, and the result is raised to the lower limit of 1. A field
    // holding a value outside its limits is thus brought back inside by one step.
    QTest::newRow("below the lower limit is raised") << kKBESTS << "-5" << 1 << -99 << "1";
  }
  void spinSteps() {
    QFETCH(int, parameter);
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(int, noneValue);
    QFETCH(QString, result);
    SheetFixture fixture;
    // The table cannot hold an optional number, so -99 stands for "no named value" and is turned
    // into an empty optional before the call.
    const std::optional<int> none = noneValue == -99 ? std::nullopt : std::optional<int>(noneValue);
    const std::optional<QString> stepped =
        StepSpinText(text, step, CTARPOTolerances(engine()), parameter, none);
    // StepSpinText() returns no value when the step changes nothing. It is compared as an empty
    // string, which is what the table holds for those rows.
    QCOMPARE(stepped.value_or(QString()), result);
  }

  // Every page: its tab in order, the defaults it shows and its screenshot.
  void pagesShowTheirDefaults_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");  // object name, text
    QTest::newRow("interface") << 0 << QStringList{"pageLength", "None",  "pageWidth", "85",
                                                   "showAsZero", "1e-09", "precision", "7",
                                                   "lineLimit",  "1000"};
    QTest::newRow("general") << 1 << QStringList{"iterationLimit", "None", "solveTimeLimit", "None",
                                                 "scalingWarning", "1e+12"};
    QTest::newRow("linear") << 2
                            << QStringList{"refactorFrequency", "Solver Decides",
                                           "initialLinearFeasibility", "3e-06"};
    QTest::newRow("nonlinear") << 3
                               << QStringList{"slowProgressLimit", "5",
                                              "initialNonlinearFeasibility", "0.001"};
    QTest::newRow("presolve") << 4 << QStringList{"heuristicsLevel", "3", "relativeLimit", "0.75"};
    QTest::newRow("integer") << 5
                             << QStringList{
                                    "hurdle",        "None",  "absoluteIntegrality", "1e-06",
                                    "bigMThreshold", "1e+08", "desiredNumber",       "1"};
    QTest::newRow("global") << 6
                            << QStringList{"attempts", "Solver Decides", "boundValue", "1e+10"};
    QTest::newRow("generator") << 7
                               << QStringList{"memoryLimit", "32", "linearizationBigM", "100000"};
    QTest::newRow("sp") << 8 << QStringList{"maxScenarios", "40000", "randomSeed", "1031"};
  }
  void pagesShowTheirDefaults() {
    QFETCH(int, index);
    QFETCH(QStringList, shown);
    SheetFixture fixture;
    COptionsPropertySheet *sheet = fixture.open();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Tarpo Options"));
    QCOMPARE(fixture.tabs()->count(), 9);
    QCOMPARE(fixture.tabs()->tabText(index), kPageCaptions[index]);
    QWidget *page = fixture.show(index);
    // The list holds pairs, an object name and then the text it must show, so the loop advances by
    // two. The fields are found by object name here, so these rows do not depend on the wording of
    // the labels.
    for (int i = 0; i + 1 < shown.size(); i += 2) {
      auto *field = page->findChild<QWidget *>(shown[i]);
      QVERIFY2(field, qPrintable(shown[i]));
      QCOMPARE(fieldText(field), shown[i + 1]);
    }
    // At the defaults, equal to the saved values, nothing is to apply, save or reset.
    QCOMPARE(fixture.buttonStates(), QStringLiteral("000"));
    // The picture is compared after the texts and button states, so a wrong default is reported by
    // the name of its field before it shows up as a difference in pixels.
    const ImageComparison shot =
        checkScreenshot(sheet, QLatin1String(pageFileName(index)), kWidgetTolerance);
    QVERIFY2(shot.ok, qPrintable(shot.message));
  }

  // Over a main window narrower than the sheet the sheet keeps within it, each page still gets
  // the width it needs, and Ctrl+Tab reaches every tab, which scrolls into view.
  void sheetKeepsWithinANarrowMainWindow() {
    SheetFixture fixture;
    // The frame is resized before the sheet is created with it as parent, so the sheet can take
    // its width from the frame when it opens.
    fixture.frame.resize(800, 600);
    COptionsPropertySheet *sheet = fixture.open(&fixture.frame);
    QVERIFY2(sheet->width() <= 800, qPrintable(QString::number(sheet->width())));
    QTabBar *bar = fixture.tabs()->tabBar();
    for (int i = 0; i < fixture.tabs()->count(); ++i) {
      QWidget *page = fixture.page(i);
      QVERIFY2(page->minimumSizeHint().width() <= fixture.tabs()->width(),
               qPrintable(fixture.tabs()->tabText(i)));
      // No code turns the page in this loop; the Ctrl+Tab at the end of each round does. This line
      // therefore checks the key, and a page that was skipped or reached twice fails here.
      QCOMPARE(fixture.tabs()->currentIndex(), i);
      QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(fixture.tabs()->tabText(i)));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    }
    const QPushButton *ok = fixture.button("ok");
    // The right edge of OK stays 9 pixels from the right edge of the narrowed sheet, the same
    // margin that buttonRow() expects at full width.
    QCOMPARE(sheet->width() - (ok->x() + ok->width()), 9);
    // The ninth Ctrl+Tab has wrapped round to the first tab, so the last page is chosen again for
    // the picture. It shows the tab bar scrolled to its end.
    fixture.show(8);
    const ImageComparison shot =
        checkScreenshot(sheet, QStringLiteral("options-narrow"), kWidgetTolerance);
    QVERIFY2(shot.ok, qPrintable(shot.message));
  }

  void buttonRow() {
    SheetFixture fixture;
    COptionsPropertySheet *sheet = fixture.open();
    QStringList texts;
    int right = sheet->width();
    // The names run from right to left. OK stands 9 pixels from the right edge of the sheet, and
    // each later button ends 9 pixels before the one named before it, because `right` moves to the
    // left edge of the button just checked.
    for (const char *name : {"ok", "apply", "save", "default", "cancel", "help"}) {
      QPushButton *button = fixture.button(name);
      texts << button->text();
      // Six buttons have seven gaps of 9 pixels between and around them, 63 in all. What is left
      // of the sheet's width is divided by six as whole numbers, and each button is one pixel
      // narrower than its share.
      QCOMPARE(button->width(), (COptionsPropertySheet::kWidth - 63) / 6 - 1);
      QCOMPARE(right - (button->x() + button->width()), 9);
      right = button->x();
    }
    QCOMPARE(texts, (QStringList{"&OK", "&Apply", "&Save", "&Default", "&Cancel", "&Help"}));
  }

  // Each control, found by the text beside it and changed from the keyboard, is written to the
  // configuration file under its parameter's name when the user saves; a new sheet then shows
  // every changed control as it was left.
  void everyControlWritesItsParameter_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("controls");  // "text beside the control|parameter name"
    QTest::newRow("interface") << 0
                               << QStringList{"Errors in Dialogs|ERRDLG",
                                              "Fill Out Ranges|FILOUT",
                                              "Splash Screen|SPLASH",
                                              "Status Bar|STABAR",
                                              "Status Window|STAWIN",
                                              "Toolbar|TOOLBR",
                                              "Output Level:|TERSEO",
                                              "&File Format:|FILFMT",
                                              "Line Limit:|SCLRLM",
                                              "Delay:|SCLRDL",
                                              "Paren Match|PRNCLR",
                                              "Show as 0:|CUTOFF",
                                              "Precision:|PRECIS",
                                              "Send Reports to Command Window|OROUTE",
                                              "Echo Input|ECHOIN",
                                              "Maximum:|WNLINE",
                                              "Minimum:|WNTRIM",
                                              "Length:|LENPAG",
                                              "Width:|LINLEN"};
    QTest::newRow("general") << 1
                             << QStringList{"O&utput Level:|DBGLVL",
                                            "Cold Start Sol&ver:|DBGCLD",
                                            "&Warm Start Solver:|DBGWRM",
                                            "&Iterations:|ITRLIM",
                                            "&Time (sec):|TIMLIM",
                                            "Dua&l Computations:|DUALCO",
                                            "Time (sec):|TATSLV",
                                            "Kill scripts on limit|KILLSC",
                                            "Variables assumed &non-negative|NONNEG",
                                            "Use &R/C format names for MPS I/O|RCMPSN",
                                            "Scaling Warning Threshold:|SCALEW"};
    // "Cores to Use:" stands last on purpose of order: by then the list is at its last item, so
    // changing it moves to fewer cores, and a core list that is disabled by that has already been
    // changed and saved.
    QTest::newRow("linear") << 2
                            << QStringList{"&Method:|SOLVEL",
                                           "Model &Reduction:|REDUCE",
                                           "&Initial Linear Feasibility Tol:|ILFTOL",
                                           "&Final Linear Feasibility Tol:|FLFTOL",
                                           "Primal Solver:|PRIMPR",
                                           "Dual Solver:|DUALPR",
                                           "Core 1:|LCORE1",
                                           "Core 2:|LCORE2",
                                           "Core 3:|LCORE3",
                                           "Core 4:|LCORE4",
                                           "&Linear Optimality Tolerance:|LOPTOL",
                                           "&Basis Refactor Frequency:|REFRAQ",
                                           "&Barrier Crossover|BCROSS",
                                           "Matrix D&ecomposition|DECOMP",
                                           "&Scale Model|SCALEM",
                                           "Cores to Use:|LCORES"};
    QTest::newRow("nonlinear") << 3
                               << QStringList{"&Initial Nonl Feasibility Tol:|INFTOL",
                                              "&Final Nonl Feasibility Tol:|FNFTOL",
                                              "&Nonlinear Optimality Tol:|NOPTOL",
                                              "S&low Progress Iteration Limit:|ITRSLW",
                                              "N&onlinear Solver Version:|NLPVER",
                                              "Crash Initial Solution|NCRASH",
                                              "Quadratic Recognition|USEQPR",
                                              "Selective Constraint Eval|SELCON",
                                              "SLP Directions|NSLPDR",
                                              "Steepest Edge|NSTEEP",
                                              "First Order:|DERCMP",
                                              "Use Second Order|SECORD"};
    QTest::newRow("presolve") << 4
                              << QStringList{"Level:|HEURIS",
                                             "Cutoff Criterion:|HEUCUT",
                                             "Min Seconds:|HUMNTM",
                                             "Application:|CUTAPP",
                                             "Relative Limit:|RCTLIM",
                                             "Root:|MAXCTP",
                                             "Tree:|MAXCTR",
                                             "Basis|BASCTS",
                                             "Coefficient Reduction|COFCTS",
                                             "Disaggregation|DISCTS",
                                             "Flow Cover|FLWCTS",
                                             "GCD|GCDCTS",
                                             "Gomory|GOMCTS",
                                             "GUB|GUBCTS",
                                             "Knapsack Cover|KNPCTS",
                                             "Lattice|LATCTS",
                                             "Lifting|LFTCTS",
                                             "Objective|OBJCTS",
                                             "Plant Location|PLOCTS",
                                             "&Probing Level:|PRBLVL"};
    QTest::newRow("integer") << 5
                             << QStringList{"Direction:|BRANDR",
                                            "Priority:|BRANPR",
                                            "Absolute Integrality:|ABSINT",
                                            "Relative Integrality:|RELINT",
                                            "BigM Threshold:|BIGMVL",
                                            "Warm Start:|REOPTB",
                                            "Cold Start:|REOPTX",
                                            "Absolute:|IPTOLA",
                                            "Relative:|IPTOLR",
                                            "Time to Relative:|TIM2RL",
                                            "Hurdle:|HURDLE",
                                            "Node Selection:|NODESL",
                                            "Strong Branch:|STRONG",
                                            "Desired Number:|KBESTS"};
    QTest::newRow("global")
        << 6
        << QStringList{"Use Global Solver|GLOBAL", "Value:|GLBVBD",         "Application:|GLBUBD",
                       "Optimality:|GLBOPT",       "Delta:|GLBDLT",         "Branching:|GLBBRN",
                       "Box Selection:|GLBBXS",    "Reformulation:|GLBREF", "Attempts:|MULTIS"};
    QTest::newRow("generator")
        << 7
        << QStringList{"Generator &Memory Limit (MB):|MXMEMB",
                       "Unary Minus &Priority:|UNARYM",
                       "Fi&xed Var Reduction:|SUBOUT",
                       "Mod&el Regeneration:|MREGEN",
                       "&Degree:|LNRISE",
                       "&Big M:|LNBIGM",
                       "Delt&a:|LNDLTA",
                       "Allow &unrestricted use of primitive set member names|USEPNM",
                       "Assume model is &linear|LINEAR",
                       "Check for duplicate &names in data and model|CHKDUP",
                       "Minimize memor&y usage|LOWMEM",
                       "Loop optimization|LOOPOP"};
    QTest::newRow("sp") << 8 << QStringList{"Default Sample Size/Stage:|SPSMSZ",
                                            "Random Generator Seed:|SPSEED",
                                            "Sample continuous only|SPSCON",
                                            "SP Solver Method:|SPMTHD",
                                            "Max Scenarios Limit:|SPMAXS",
                                            "Calculate all expected value statistics|SPXVAL"};
  }
  // One control is changed and saved at a time, so the difference between two readings of the file
  // belongs to that control alone. The second half opens a new sheet and compares the same labels,
  // which shows that the engine received the values as well as the file.
  void everyControlWritesItsParameter() {
    QFETCH(int, index);
    QFETCH(QStringList, controls);
    SheetFixture fixture;
    fixture.open();
    QWidget *page = fixture.show(index);
    // The core choices take keys only while enough cores are used: all four, saved first.
    if (auto *cores =
            qobject_cast<QComboBox *>(controlNamed(page, QStringLiteral("Cores to Use:")))) {
      cores->setCurrentIndex(cores->count() - 1);
      QTest::mouseClick(fixture.button("save"), Qt::LeftButton);
    }
    // On most pages nothing has been saved at this point and the map is empty. The first save must
    // then add one name and no other, so the test also requires that parameters nobody changed
    // stay out of the file.
    std::map<QString, QString> before = fixture.config();
    std::map<QString, QString> shown;
    for (const QString &control : controls) {
      const QString label = control.section(u'|', 0, 0);
      const QString name = control.section(u'|', 1);
      QWidget *widget = controlNamed(page, label);
      QVERIFY2(widget, qPrintable(QStringLiteral("no control beside ") + label));
      const QString problem = changeFromKeyboard(widget);
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      // Apply must come on with the change and go off with the save. The second check also makes
      // sure that the next control starts from a clean state, so its own change is what turns
      // Apply on again.
      QVERIFY2(fixture.button("apply")->isEnabled(), qPrintable(label));
      QTest::mouseClick(fixture.button("save"), Qt::LeftButton);
      QVERIFY2(!fixture.button("apply")->isEnabled(), qPrintable(label));
      const std::map<QString, QString> after = fixture.config();
      QStringList added;
      for (const auto &[key, value] : after) {
        if (!before.count(key) || before.at(key) != value) added << key;
      }
      // The names are joined before the comparison, so a save that also touched another parameter
      // fails with both names in the message, and one that wrote nothing fails with an empty text.
      QCOMPARE(added.join(u','), name);
      before = after;
      shown[label] = shownState(widget);
    }
    // A new sheet reads every value back from the engine.
    fixture.sheet.reset();
    fixture.open();
    page = fixture.show(index);
    for (const auto &[label, state] : shown) {
      QCOMPARE(shownState(controlNamed(page, label)), state);
    }
  }

  // Tab reaches every control of every page, and Ctrl+Tab turns the pages from anywhere.
  void keyboardReachesEveryControlAndPage() {
    SheetFixture fixture;
    COptionsPropertySheet *sheet = fixture.open();
    for (int index = 0; index < 9; ++index) {
      QCOMPARE(fixture.tabs()->currentIndex(), index);
      QWidget *page = fixture.page(index);
      QSet<QWidget *> expected;
      for (QWidget *child : page->findChildren<QWidget *>()) {
        // What Tab should reach: enabled widgets that accept it. The inner edit of a spin field is
        // left out because its spin field stands for it, and radio buttons are left out because
        // Tab stops once in a group, at the checked button, and not at each member.
        if (child->focusPolicy() & Qt::TabFocus && child->isEnabled() &&
            !qobject_cast<COptionSpinField *>(child->parent()) &&
            !qobject_cast<QRadioButton *>(child)) {
          expected << child;
        }
      }
      QSet<QWidget *> reached;
      fixture.tabs()->findChild<QTabBar *>()->setFocus();
      // The focus starts on the tab bar and Tab is pressed 80 times, more than enough stops to go
      // round the sheet. The walk does not stop early, so the order of the controls does not
      // matter, only that each one is met.
      for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Within a spin field the inner edit may hold the focus. It is counted as the spin field,
        // to match the way the expected set was built.
        if (auto *spin = qobject_cast<COptionSpinField *>(focus->parent())) focus = spin;
        reached << focus;
      }
      for (QWidget *control : expected) {
        QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
      }
      // The focus is wherever the 80 presses left it, so this also checks that Ctrl+Tab works from
      // there and not just from the tab bar.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    }
    // Nine turns over nine pages come back to the first one. Going backwards from there must wrap
    // to index 8, and the key is sent while a button below the pages has the focus.
    QCOMPARE(fixture.tabs()->currentIndex(), 0);
    fixture.button("cancel")->setFocus();
    QTest::keyClick(fixture.button("cancel"), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fixture.tabs()->currentIndex(), 8);
    // The sheet remembers the page it closed on and opens on it next time.
    sheet->reject();
    QCOMPARE(fixture.lastPage, 8);
    fixture.open();
    QCOMPARE(fixture.tabs()->currentIndex(), 8);
  }

  void changeAndChangeBackRestoresButtons() {
    SheetFixture fixture;
    fixture.open();
    QWidget *length = controlNamed(fixture.show(0), QStringLiteral("Length:"));
    typeInto(length, QStringLiteral("5"));
    // Buttons follow the values and not the fact that something was typed. 5 differs from the
    // engine, the saved record and the default; "none" reads as 0 like the stored length, so all
    // three buttons go off again.
    QCOMPARE(fixture.buttonStates(), QStringLiteral("111"));
    typeInto(length, QStringLiteral("none"));
    QCOMPARE(fixture.buttonStates(), QStringLiteral("000"));
    typeInto(length, QString());  // an empty field reads as 0
    QCOMPARE(fixture.buttonStates(), QStringLiteral("000"));
  }

  // Engine values shown by the rules of their fields, values outside the limits included (the
  // engine takes the sheet's values unchecked, so a page must show whatever it holds).
  void engineValuesShownByTheirFields_data() {
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");  // the text stores another value
    // The field shows "None" for a negative time, but storing "None" would write a value other
    // than -5. The page therefore counts as modified as soon as it is loaded, before the user
    // touches anything.
    QTest::newRow("negative @SOLVE time") << 103 << -5 << 0.0 << 1 << "Time (sec):"
                                          << "None" << true;
    QTest::newRow("iterations") << 9 << 50 << 0.0 << 1 << "&Iterations:"
                                << "50" << false;
    QTest::newRow("memory 0") << kMXMEMB << 0 << 0.0 << 7 << "Generator &Memory Limit (MB):"
                              << "None" << false;
    QTest::newRow("cut-off 0") << 51 << 0 << 0.0 << 0 << "Show as 0:"
                               << "None" << false;
    QTest::newRow("absolute integrality 0") << 14 << 0 << 0.0 << 5 << "Absolute Integrality:"
                                            << "None" << false;
    // The integer slot decides what is shown. With the flag at 1 the real value 2.5 appears; in
    // the next row the same 2.5 is still in the engine, but the flag is 0 and the field shows
    // "None".
    QTest::newRow("hurdle set") << kHURDLE << 1 << 2.5 << 5 << "Hurdle:"
                                << "2.5" << false;
    QTest::newRow("hurdle flag off") << kHURDLE << 0 << 2.5 << 5 << "Hurdle:"
                                     << "None" << false;
    // 1 has the name "Off" in this field, while 7 has no name and appears as a number.
    QTest::newRow("one attempt") << kMULTIS << 1 << 0.0 << 6 << "Attempts:"
                                 << "Off" << false;
    QTest::newRow("seven attempts") << kMULTIS << 7 << 0.0 << 6 << "Attempts:"
                                    << "7" << false;
    QTest::newRow("no scenario limit") << kSPMAXS << -1 << 0.0 << 8 << "Max Scenarios Limit:"
                                       << "None" << false;
    QTest::newRow("refactor every 7") << 111 << 7 << 0.0 << 2 << "&Basis Refactor Frequency:"
                                      << "7" << false;
  }
  void engineValuesShownByTheirFields() {
    QFETCH(int, parameter);
    QFETCH(int, integer);
    QFETCH(double, real);
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    SheetFixture fixture;
    CTARPOTolerances values(engine());
    values.setInteger(parameter, integer);
    values.setReal(parameter, real);
    // The setters change a local copy; the engine sees the values with this call. It has to come
    // before open(), because the sheet loads its fields from the engine. The saved record is left
    // as it was, so the checks look at isModified(), which compares with the engine, and not at
    // the Save button.
    values.SendToEngine(engine());
    fixture.open();
    auto *page = static_cast<COptionsPage *>(fixture.show(index));
    QCOMPARE(fieldText(controlNamed(page, label)), text);
    QCOMPARE(page->isModified(), changed);
  }

  // Special texts that are no change: "None" for a cut-off of 0, 0 against a tiny cut-off,
  // 1e-07 against 1e-7, the ztx file format.
  void equalValuesDoNotCountAsChanged_data() {
    QTest::addColumn<int>("parameter");
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("integer");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");  // empty: leave the loaded text
    const int kCUTOFF = 51;
    const int kFLFTOL = 2;
    QTest::newRow("none at cut-off 0") << kCUTOFF << 0.0 << 0 << "Show as 0:"
                                       << "";
    // The stored 1e-11 and the typed 0 differ as numbers but count as equal for this field, so
    // typing 0 over it leaves the page unmodified.
    QTest::newRow("0 against 1e-11") << kCUTOFF << 1e-11 << 0 << "Show as 0:"
                                     << "0";
    QTest::newRow("ztx format") << kFILFMT << 0.0 << 2 << "&File Format:"
                                << "";
    QTest::newRow("1e-07 against 1e-7") << kFLFTOL << 1e-7 << 0 << "&Final Linear Feasibility Tol:"
                                        << "1e-07";
  }
  void equalValuesDoNotCountAsChanged() {
    QFETCH(int, parameter);
    QFETCH(double, real);
    QFETCH(int, integer);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    SheetFixture fixture;
    CTARPOTolerances values(engine());
    values.setReal(parameter, real);
    values.setInteger(parameter, integer);
    values.SendToEngine(engine());
    fixture.open();
    // The choice works because parameter 2, the final linear feasibility tolerance, happens to
    // have its field on page 2; the other two parameters of the table are on page 0. A new row for
    // a field on another page needs more than this test.
    auto *page = static_cast<COptionsPage *>(fixture.show(parameter == 2 ? 2 : 0));
    QWidget *control = controlNamed(page, label);
    if (!typed.isEmpty()) typeInto(control, typed);
    QVERIFY(!page->isModified());
    // For the file format an unmodified page is not enough, since a list that showed the wrong
    // item could also report no change. The item shown for the value 2 is checked by its text.
    if (parameter == kFILFMT) {
      QCOMPARE(shownState(control), QStringLiteral("ztx (ZUNKA)"));
    }
  }

  // Letters in a real field count as a change and stop OK: the message, the field selected and
  // focused on its page, the sheet still open; Enter is OK.
  void invalidFieldIsRefused() {
    SheetFixture fixture;
    fixture.context.lastPage = nullptr;
    // RunOptionsSheet() does not return until the sheet is closed, so the user's part is handed
    // over beforehand as a function that runs once the sheet is open. It reports the first step
    // that went wrong as text, because the QCOMPARE and QVERIFY macros cannot be used in a
    // function that returns a value.
    auto result = whenModal<COptionsPropertySheet>([](COptionsPropertySheet *sheet) {
      auto *tabs = sheet->findChild<QTabWidget *>(QStringLiteral("pages"));
      QWidget *field = controlNamed(tabs->widget(0), QStringLiteral("Show as 0:"));
      typeInto(field, QStringLiteral("abc"));
      if (!sheet->findChild<QPushButton *>(QStringLiteral("apply"))->isEnabled())
        return QStringLiteral("letters did not count as a change");
      // Leaves the page with the bad text, so that OK has to turn back to page 0 by itself. If the
      // test stayed there, the check of the current page further down would prove nothing.
      tabs->setCurrentIndex(3);
      const QString problem =
          expectMessage(QLatin1String(COptionsPropertySheet::kInvalidFieldText), QMessageBox::Ok,
                        [&] { QTest::keyClick(sheet, Qt::Key_Return); });
      if (!problem.isEmpty()) return problem;
      if (!sheet->isVisible()) return QStringLiteral("the sheet closed");
      if (tabs->currentIndex() != 0) return QStringLiteral("the field's page is not shown");
      auto *edit = qobject_cast<QLineEdit *>(field);
      if (edit->selectedText() != QStringLiteral("abc")) return QStringLiteral("not selected");
      if (sheet->focusWidget() != edit) return QStringLiteral("not focused");
      // The message box has taken the activation, so the sheet is made active again before more
      // keys are typed. The second Return then meets a valid field and closes the sheet, which
      // lets RunOptionsSheet() return.
      activate(sheet);
      typeInto(field, QStringLiteral("1e-8"));
      QTest::keyClick(sheet, Qt::Key_Return);
      return QString();
    });
    const int sheetResult = RunOptionsSheet(nullptr, fixture.context);
    // The text from the steps is compared before the dialog's result, so a failure names the step
    // that went wrong and not just a wrong result code.
    QCOMPARE(*result, QString());
    QCOMPARE(sheetResult, int(QDialog::Accepted));
    QCOMPARE(CTARPOTolerances(engine()).real(51), 1e-8);
  }

  // OK stores the pages in a fixed order and stops at the first invalid field: one on the SP
  // Solver page stops before any store, one on the Global Solver page after all the others.
  void invalidFieldStopsTheStoreAtItsPage_data() {
    QTest::addColumn<int>("invalidPage");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("lengthAfter");
    // The page length typed on the Interface page shows how far the store came. The SP Solver page
    // is handled before the Interface page, so the length stays 0; the Global Solver page comes
    // after it, so 5 is already in the engine when the store stops.
    QTest::newRow("sp solver first") << 8 << "Random Generator Seed:" << 0;
    QTest::newRow("global solver last") << 6 << "Delta:" << 5;
  }
  void invalidFieldStopsTheStoreAtItsPage() {
    QFETCH(int, invalidPage);
    QFETCH(QString, label);
    QFETCH(int, lengthAfter);
    SheetFixture fixture;
    COptionsPropertySheet *sheet = fixture.open();
    typeInto(controlNamed(fixture.show(0), QStringLiteral("Length:")), QStringLiteral("5"));
    typeInto(controlNamed(fixture.show(invalidPage), label), QStringLiteral("0x"));
    // Returns to the first page before Apply, so that finding the invalid field's page in front
    // afterwards proves that the sheet turned to it.
    fixture.show(0);
    const QString problem =
        expectMessage(QLatin1String(COptionsPropertySheet::kInvalidFieldText), QMessageBox::Ok,
                      [&] { QTest::mouseClick(fixture.button("apply"), Qt::LeftButton); });
    QCOMPARE(problem, QString());
    QCOMPARE(fixture.tabs()->currentIndex(), invalidPage);
    QCOMPARE(CTARPOTolerances(engine()).integer(kLENPAG), lengthAfter);
    QVERIFY(sheet->isVisible());
  }

  // Page rules that a user meets: "None" in Width is refused, a page length of None stores 0,
  // K-best 65 and 0 are refused, a heuristics level of 101, a seed of 0, a memory limit of None.
  void fieldsRefusedAtStore_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("width none") << 0 << "Width:"
                                << "None" << true;
    // The blanks and the none word are accepted here because the length may be 0, while the same
    // word in Width means 0 against a lower limit of 64.
    QTest::newRow("length none") << 0 << "Length:"
                                 << " none " << false;
    QTest::newRow("delay letters") << 0 << "Delay:"
                                   << "soon" << true;
    QTest::newRow("k-best 65") << 5 << "Desired Number:"
                               << "65" << true;
    QTest::newRow("k-best 0") << 5 << "Desired Number:"
                              << "0" << true;
    QTest::newRow("absolute integrality none") << 5 << "Absolute Integrality:"
                                               << "None" << true;
    QTest::newRow("relative above 1") << 5 << "Relative:"
                                      << "1.5" << true;
    QTest::newRow("heuristics 101") << 4 << "Level:"
                                    << "101" << true;
    QTest::newRow("optimality above 1") << 3 << "&Nonlinear Optimality Tol:"
                                        << "2" << true;
    QTest::newRow("slow progress 1") << 3 << "S&low Progress Iteration Limit:"
                                     << "1" << true;
    QTest::newRow("seed 0") << 8 << "Random Generator Seed:"
                            << "0" << true;
    QTest::newRow("memory none") << 7 << "Generator &Memory Limit (MB):"
                                 << "None" << true;
    QTest::newRow("negative hurdle") << 5 << "Hurdle:"
                                     << "-3" << false;
  }
  void fieldsRefusedAtStore() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    SheetFixture fixture;
    fixture.open();
    typeInto(controlNamed(fixture.show(index), label), typed);
    const CTARPOTolerances before(engine());
    auto *page = static_cast<COptionsPage *>(fixture.page(index));
    // FindInvalidField() only looks and returns the first field that breaks its rule, or null. It
    // stores nothing, so it can be asked before StoreToEngine(), which also returns null when
    // every field was taken.
    QCOMPARE(page->FindInvalidField() != nullptr, refused);
    if (!refused) {
      QVERIFY(page->StoreToEngine() == nullptr);
      QVERIFY(!page->isModified());
    }
  }

  // Default shows the defaults without storing them; Cancel then leaves every engine value.
  void defaultThenCancelLeavesTheEngine() {
    SheetFixture fixture;
    CTARPOTolerances changed(engine());
    changed.setInteger(kLENPAG, 60);
    changed.setInteger(kLINLEN, 120);
    changed.setInteger(kKBESTS, 5);
    changed.setInteger(kMULTIS, 4);
    changed.setReal(2, 1e-6);
    changed.SendToEngine(engine());
    // Taken after the changes went to the engine, so it holds the altered values. The comparison
    // at the end shows that Default and Cancel together did not replace them with the defaults.
    const CTARPOTolerances before(engine());
    auto result = whenModal<COptionsPropertySheet>([](COptionsPropertySheet *sheet) {
      auto *tabs = sheet->findChild<QTabWidget *>(QStringLiteral("pages"));
      QWidget *length = controlNamed(tabs->widget(0), QStringLiteral("Length:"));
      if (fieldText(length) != QStringLiteral("60")) return QStringLiteral("not loaded");
      // Alt+D also names "Solution &Display:" on this page: the button is reached with Tab.
      auto *defaultButton = sheet->findChild<QPushButton *>(QStringLiteral("default"));
      defaultButton->setFocus();
      QTest::keyClick(defaultButton, Qt::Key_Space);
      if (!waitFor([length] { return fieldText(length) == QStringLiteral("None"); }))
        return QStringLiteral("Default did not show the default length");
      QWidget *attempts = controlNamed(tabs->widget(6), QStringLiteral("Attempts:"));
      if (fieldText(attempts) != QStringLiteral("Solver Decides"))
        return QStringLiteral("attempts ") + fieldText(attempts);
      auto *apply = sheet->findChild<QPushButton *>(QStringLiteral("apply"));
      auto *defaults = sheet->findChild<QPushButton *>(QStringLiteral("default"));
      // The fields now show the defaults while the engine holds other values, so Apply is on; what
      // is shown equals the defaults, so Default itself is off.
      if (!apply->isEnabled() || defaults->isEnabled()) return QStringLiteral("button states");
      QTest::keyClick(sheet, Qt::Key_Escape);
      return QString();
    });
    const int sheetResult = RunOptionsSheet(nullptr, fixture.context);
    QCOMPARE(*result, QString());
    QCOMPARE(sheetResult, int(QDialog::Rejected));
    const CTARPOTolerances after(engine());
    // Parameter numbers start at 1 and kMaxParameters is itself a valid number. Both slots of each
    // are compared, since a parameter may use the integer, the real or both.
    for (int k = 1; k <= CTARPOTolerances::kMaxParameters; ++k) {
      QCOMPARE(after.integer(k), before.integer(k));
      QCOMPARE(after.real(k), before.real(k));
    }
  }

  // Changing the memory limit and pressing OK asks whether to save: Cancel keeps the sheet open
  // with the value in the engine; Yes saves, says to restart and closes.
  void memoryLimitQuestion() {
    SheetFixture fixture;
    COptionsPropertySheet *sheet = fixture.open();
    QWidget *memory =
        controlNamed(fixture.show(7), QStringLiteral("Generator &Memory Limit (MB):"));
    memory->setFocus();
    QTest::keyClick(memory, Qt::Key_PageUp);
    // A page step is 10, so the default of 32 becomes 42, a value that differs from the limit in
    // force and brings up the question on OK.
    QCOMPARE(fieldText(memory), QStringLiteral("42"));
    QString shot;
    QString buttons;
    {
      // Lives in a block of its own so that its timer has stopped before the second answerer is
      // made. With both alive, the wrong one could answer the second question with Cancel.
      MessageAnswerer cancel([&](QMessageBox *box) {
        buttons = box->button(QMessageBox::Yes) && box->button(QMessageBox::No) &&
                          box->button(QMessageBox::Cancel)
                      ? "Yes No Cancel"
                      : "other";
        // A message box sizes itself to its text once its layout runs: the shot waits for it.
        waitFor([box] {
          const QSize before = box->size();
          QCoreApplication::processEvents();
          return box->size() == before && box->layout() && !box->layout()->geometry().isEmpty();
        });
        const ImageComparison comparison =
            checkScreenshot(box, QStringLiteral("options-memory-question"), kWidgetTolerance);
        // The result is kept in a variable and checked after the box has closed, because a failing
        // check inside this function could not end the test and would leave the box waiting.
        if (!comparison.ok) shot = comparison.message;
        return QMessageBox::Cancel;
      });
      QTest::keyClick(sheet, Qt::Key_Return);
      QCOMPARE(cancel.texts, QStringList{QLatin1String(COptionsPropertySheet::kSaveForMemoryText)});
    }
    QCOMPARE(shot, QString());
    QCOMPARE(buttons, QStringLiteral("Yes No Cancel"));
    QVERIFY(sheet->isVisible());
    // The store comes before the question. Cancel stops the save and the closing, but the new
    // limit is already in the engine and stays there.
    QCOMPARE(CTARPOTolerances(engine()).integer(kMXMEMB), 42);
    // One function answers both boxes: the question has a Yes button, and the restart message that
    // follows has none and gets OK.
    MessageAnswerer yes([](QMessageBox *box) {
      return box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    QTest::keyClick(sheet, Qt::Key_Return);
    QCOMPARE(yes.texts, (QStringList{QLatin1String(COptionsPropertySheet::kSaveForMemoryText),
                                     QLatin1String(COptionsPropertySheet::kRestartText)}));
    QVERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    // After Yes the value stands in three places: the engine, the file and the saved record that
    // later sheets compare with.
    QCOMPARE(fixture.config()[QStringLiteral("MXMEMB")], QStringLiteral("42"));
    QCOMPARE(app()->options().integer(kMXMEMB), 42);
  }

  // Yes to the memory question with a configuration file that cannot be written keeps the
  // sheet open and does not tell the user to restart.
  void failedSaveAfterMemoryQuestionKeepsTheSheet() {
    SheetFixture fixture;
    fixture.makeConfigUnwritable();
    COptionsPropertySheet *sheet = fixture.open();
    typeInto(controlNamed(fixture.show(7), QStringLiteral("Generator &Memory Limit (MB):")),
             QStringLiteral("64"));
    MessageAnswerer yes([](QMessageBox *box) {
      return box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    QTest::keyClick(sheet, Qt::Key_Return);
    // Exactly one text means that the restart message did not follow. The saved record still holds
    // 32 and Save stays on, because nothing was written and the user can still try again.
    QCOMPARE(yes.texts, QStringList{QLatin1String(COptionsPropertySheet::kSaveForMemoryText)});
    QCOMPARE(app()->options().integer(kMXMEMB), 32);
    QVERIFY(fixture.button("save")->isEnabled());
    QVERIFY(sheet->isVisible());
  }

  // The memory limit saved earlier in this run differs from the one in force: OK says so.
  void savedMemoryLimitNotInForceAsksForRestart() {
    SheetFixture fixture;
    // The engine and the saved record hold 32 and nothing is edited, so the question about saving
    // has no cause. The difference between 32 and 16 alone must bring up the restart message,
    // after which the sheet closes.
    fixture.context.memoryLimitInForce = 16;
    COptionsPropertySheet *sheet = fixture.open();
    MessageAnswerer ok([](QMessageBox *) { return QMessageBox::Ok; });
    QTest::keyClick(sheet, Qt::Key_Return);
    QCOMPARE(ok.texts, QStringList{QLatin1String(COptionsPropertySheet::kRestartText)});
    QVERIFY(!sheet->isVisible());
  }

  // The hurdle: "None" is no hurdle; a number sets flag and value; a none word clears both.
  void hurdleUsesBothSlots() {
    SheetFixture fixture;
    fixture.open();
    auto *page = static_cast<COptionsPage *>(fixture.show(5));
    QWidget *hurdle = controlNamed(page, QStringLiteral("Hurdle:"));
    QCOMPARE(fieldText(hurdle), QStringLiteral("None"));
    typeInto(hurdle, QStringLiteral("100"));
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    CTARPOTolerances values(engine());
    QCOMPARE(values.integer(kHURDLE), 1);
    QCOMPARE(values.real(kHURDLE), 100.0);
    typeInto(hurdle, QStringLiteral("NO"));
    QVERIFY(page->isModified());
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    // `values` is a copy of the engine's parameters from the time it was made and does not follow
    // a later store. It is filled again before the cleared hurdle is checked.
    values.FillFromEngine(engine());
    QCOMPARE(values.integer(kHURDLE), 0);
    QCOMPARE(values.real(kHURDLE), 0.0);
  }

  // An unset hurdle that keeps an old value: typing that value sets the hurdle, so it is a
  // change.
  void hurdleValueOfAnUnsetHurdleIsAChange() {
    SheetFixture fixture;
    CTARPOTolerances values(engine());
    values.setInteger(kHURDLE, 0);
    values.setReal(kHURDLE, 100.0);
    values.SendToEngine(engine());
    fixture.open();
    auto *page = static_cast<COptionsPage *>(fixture.show(5));
    typeInto(controlNamed(page, QStringLiteral("Hurdle:")), QStringLiteral("100"));
    QVERIFY(page->isModified());
  }

  // The stepping of the fields with named values, with the arrow keys.
  void namedValuesStep_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("keysAndTexts");  // "up"/"down", text shown after it
    // 1 is shown as "Off" and the number after it is 2, with "Solver Decides" one step below
    // "Off". A further Down on "Solver Decides" stays there, so the names form the lower end of
    // the range.
    QTest::newRow("attempts") << 6 << "Attempts:"
                              << QStringList{"up",   "Off",           "up",   "2",
                                             "down", "Off",           "down", "Solver Decides",
                                             "down", "Solver Decides"};
    // The keys act one after another on the same field: 40000 - 1 is 39999, and a page step of 10
    // from there gives 40009. Steps are added to the current number and not rounded to a multiple
    // of ten.
    QTest::newRow("max scenarios")
        << 8 << "Max Scenarios Limit:" << QStringList{"down", "39999", "pageup", "40009"};
    QTest::newRow("refactor frequency")
        << 2 << "&Basis Refactor Frequency:"
        << QStringList{"up", "1", "down", "Solver Decides", "down", "Solver Decides"};
    QTest::newRow("iterations") << 1 << "&Iterations:" << QStringList{"up",   "1",    "down",
                                                                      "None", "down", "None"};
    QTest::newRow("solve time") << 1 << "Time (sec):" << QStringList{"down", "None"};
    // The default of 1 is also the lower limit, so Down leaves it. The page steps then go from 1
    // to 11 and 21.
    QTest::newRow("k-best") << 5 << "Desired Number:" << QStringList{"down", "1",      "pageup",
                                                                     "11",   "pageup", "21"};
  }
  void namedValuesStep() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QStringList, keysAndTexts);
    SheetFixture fixture;
    fixture.open();
    QWidget *field = controlNamed(fixture.show(index), label);
    field->setFocus();
    for (int i = 0; i + 1 < keysAndTexts.size(); i += 2) {
      const QString &key = keysAndTexts[i];
      QTest::keyClick(field, key == u"up"     ? Qt::Key_Up
                             : key == u"down" ? Qt::Key_Down
                                              : Qt::Key_PageUp);
      // Each text is the start of the next step, so the order of the pairs in a row is part of the
      // test.
      QCOMPARE(fieldText(field), keysAndTexts[i + 1]);
    }
  }

  void maxScenariosNone() {
    SheetFixture fixture;
    fixture.open();
    auto *page = static_cast<COptionsPage *>(fixture.show(8));
    QWidget *field = controlNamed(page, QStringLiteral("Max Scenarios Limit:"));
    typeInto(field, QStringLiteral("None"));
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    // Here the none word is stored as -1 and not as 0, since 0 is a number the field can show.
    // Stepping up from "None" therefore gives "0", and stepping down from "0" returns to the word.
    QCOMPARE(CTARPOTolerances(engine()).integer(kSPMAXS), -1);
    QCOMPARE(fieldText(field), QStringLiteral("None"));
    QVERIFY(!page->isModified());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(fieldText(field), QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(fieldText(field), QStringLiteral("None"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(fieldText(field), QStringLiteral("None"));
    // Letters with a stored -1 still count as a change (OK would refuse them).
    typeInto(field, QStringLiteral("abc"));
    QVERIFY(page->isModified());
  }

  // A typed number of a named value turns into its name when the user leaves the field, so a
  // number that starts with that digit can still be typed.
  void typedNamedValueShowsItsNameOnLeaving() {
    SheetFixture fixture;
    fixture.open();
    QWidget *attempts = controlNamed(fixture.show(6), QStringLiteral("Attempts:"));
    typeInto(attempts, QStringLiteral("15"));
    QCOMPARE(fieldText(attempts), QStringLiteral("15"));
    typeInto(attempts, QStringLiteral("1"));
    // The key goes to the widget that has the focus, which is the edit that was typed into.
    // Leaving it is what turns the 1 into "Off"; before that the digit stays as typed, as the 15
    // above shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(fieldText(attempts), QStringLiteral("Off"));
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    QCOMPARE(CTARPOTolerances(engine()).integer(kMULTIS), 1);
  }

  void coreChoicesFollowTheCoreCount() {
    SheetFixture fixture;
    fixture.open();
    QWidget *page = fixture.show(2);
    auto *cores = qobject_cast<QComboBox *>(controlNamed(page, QStringLiteral("Cores to Use:")));
    // Gives one digit for each core list in order, 1 when it is enabled. With three cores in use
    // the result is "1110": the lists are enabled from the first one up to the core count.
    auto enabled = [page] {
      QString states;
      for (const char *core : {"Core 1:", "Core 2:", "Core 3:", "Core 4:"}) {
        states += controlNamed(page, QLatin1String(core))->isEnabled() ? u'1' : u'0';
      }
      return states;
    };
    QCOMPARE(cores->currentText(), QStringLiteral("Off"));
    QCOMPARE(enabled(), QStringLiteral("0000"));
    cores->setFocus();
    QTest::keyClick(cores, Qt::Key_Down);
    QTest::keyClick(cores, Qt::Key_Down);
    QCOMPARE(cores->currentText(), QStringLiteral("3"));
    QCOMPARE(enabled(), QStringLiteral("1110"));
    auto *core1 = qobject_cast<QComboBox *>(controlNamed(page, QStringLiteral("Core 1:")));
    // Core 1 does not offer "Primal2", so findText() gives -1. The check keeps that item from
    // being added to the first core's list along with the others.
    QCOMPARE(core1->findText(QStringLiteral("Primal2")), -1);
    core1->setCurrentIndex(core1->findText(QStringLiteral("Barrier")));
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    const CTARPOTolerances values(engine());
    // Parameter 105 is the number of cores and 106 the choice for core 1. Both are 3 here, one as
    // the count chosen with the keys and the other as the value stored for "Barrier".
    QCOMPARE(values.integer(105), 3);
    QCOMPARE(values.integer(106), 3);
  }

  // Lists whose value is not their index, and the values their last items store.
  void listMappings_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("value");
    // The item is chosen by its text and the engine is asked for the number, so a reordered list
    // or a wrong translation between item and value shows up here even if the page reads its own
    // values back correctly.
    QTest::newRow("debug 15-Max") << 1 << "O&utput Level:"
                                  << "15-Max" << kDBGLVL << 15;
    QTest::newRow("debug 1-Min") << 1 << "O&utput Level:"
                                 << "1-Min" << kDBGLVL << 1;
    QTest::newRow("barrier method") << 2 << "&Method:"
                                    << "Barrier" << kSOLVEL << 3;
    QTest::newRow("approx devex") << 2 << "Dual Solver:"
                                  << "Approx Devex" << kDUALPR << 4;
    QTest::newRow("forward differences") << 3 << "First Order:"
                                         << "Forward Differences" << 8 << 4;
    QTest::newRow("probing 7") << 4 << "&Probing Level:"
                               << "7 - Highest" << 40 << 7;
    QTest::newRow("best bound") << 5 << "Node Selection:"
                                << "Best Bound" << 20 << 3;
    QTest::newRow("binary priority") << 5 << "Priority:"
                                     << "Binary" << 50 << 1;
    QTest::newRow("linear rows only") << 7 << "Fi&xed Var Reduction:"
                                      << "Linear rows only" << 87 << 3;
    QTest::newRow("file format tpo") << 0 << "&File Format:"
                                     << "tpo (text only)" << kFILFMT << 0;
    QTest::newRow("unary minus low") << 7 << "Unary Minus &Priority:"
                                     << "Low" << 96 << 0;
  }
  void listMappings() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, item);
    QFETCH(int, parameter);
    QFETCH(int, value);
    SheetFixture fixture;
    fixture.open();
    auto *page = static_cast<COptionsPage *>(fixture.show(index));
    QWidget *control = controlNamed(page, label);
    // Some of these choices are lists and the others radio groups. For a list, findText() gives -1
    // for a text that is not there, which clears the choice; for a group, no button would be
    // clicked. Either way the value check is what notices a misspelt item.
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
      combo->setCurrentIndex(combo->findText(item));
    } else {
      for (QAbstractButton *button : qobject_cast<QRadioButton *>(control)->group()->buttons()) {
        // A radio button takes clicks on its circle and text only.
        if (button->text() == item) {
          QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        }
      }
    }
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    QCOMPARE(CTARPOTolerances(engine()).integer(parameter), value);
    QVERIFY(!page->isModified());
  }

  // Storing the Interface page shows or hides the bars, hides a shown status window when its
  // box is cleared (and never shows it), and asks the editor to colour again; an invalid field
  // on the page does none of it.
  void interfaceStoreActsOnTheWindows() {
    SheetFixture fixture;
    int recoloured = 0;
    fixture.context.recolourTopEditor = [&recoloured] { ++recoloured; };
    // QMainWindow creates its status bar on the first call, so this makes one exist before the
    // sheet is opened. The frame and the status window are shown next, because isVisible() is
    // false for a child of a hidden window and the checks would then pass without the store doing
    // anything.
    fixture.frame.statusBar();
    auto *toolbar = fixture.frame.addToolBar(QStringLiteral("Main"));
    fixture.frame.show();
    fixture.status.show();
    fixture.open();
    QWidget *page = fixture.show(0);
    // The three boxes are ticked at the defaults, so Space clears them and asks for the windows to
    // be hidden.
    for (const char *box : {"Status Bar", "Toolbar", "Status Window"}) {
      QTest::keyClick(controlNamed(page, QLatin1String(box)), Qt::Key_Space);
    }
    typeInto(controlNamed(page, QStringLiteral("Width:")), QStringLiteral("none"));
    expectMessage(QLatin1String(COptionsPropertySheet::kInvalidFieldText), QMessageBox::Ok,
                  [&] { QTest::mouseClick(fixture.button("apply"), Qt::LeftButton); });
    QVERIFY(fixture.frame.statusBar()->isVisible());
    QVERIFY(fixture.status.isVisible());
    // The refused store must have no partial effect: the cleared boxes on the same page are valid,
    // yet the bars stay and the editor is not coloured again.
    QCOMPARE(recoloured, 0);
    typeInto(controlNamed(page, QStringLiteral("Width:")), QStringLiteral("90"));
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    QVERIFY(!fixture.frame.statusBar()->isVisible());
    QVERIFY(!toolbar->isVisible());
    QVERIFY(!fixture.status.isVisible());
    // One call after two presses of Apply: the refused one added none, and the accepted one asked
    // exactly once.
    QCOMPARE(recoloured, 1);
    QCOMPARE(CTARPOTolerances(engine()).integer(kSTAWIN), 0);
    // Ticks two of the boxes again. The status bar comes back with the store, but the status
    // window stays hidden, since the page may close that window and does not open it.
    QTest::keyClick(controlNamed(page, QStringLiteral("Status Window")), Qt::Key_Space);
    QTest::keyClick(controlNamed(page, QStringLiteral("Status Bar")), Qt::Key_Space);
    QTest::mouseClick(fixture.button("apply"), Qt::LeftButton);
    QVERIFY(fixture.frame.statusBar()->isVisible());
    QVERIFY(!fixture.status.isVisible());
  }

  // Help shows the topic of the page in front: 131,072 + the page's dialog number.
  void helpShowsThePageInFront() {
    SheetFixture fixture;
    fixture.open();
    // The file name is the topic number: 131230 is 131,072 + 158 for the Interface page, 131234 is
    // 131,072 + 162 for the Integer Solver page, and 132616 is 131,072 + 1544 for the SP Solver
    // page.
    for (const auto &[index, page] :
         {std::pair{0, "131230.html"}, std::pair{5, "131234.html"}, std::pair{8, "132616.html"}}) {
      fixture.show(index);
      QTest::mouseClick(fixture.button("help"), Qt::LeftButton);
      HelpService *help = app()->help();
      QVERIFY(help->window() && help->window()->isVisible());
      QCOMPARE(help->window()->source().fileName(), QLatin1String(page));
    }
    // The help service belongs to the application and not to the fixture, so its window would stay
    // open into the tests that follow.
    app()->help()->window()->close();
  }

  // Save writes the file and refills the saved record: Save turns off, Default stays on.
  void saveUpdatesTheSavedValues() {
    SheetFixture fixture;
    fixture.open();
    QTest::keyClick(controlNamed(fixture.show(3), QStringLiteral("Steepest Edge")), Qt::Key_Space);
    QCOMPARE(fixture.buttonStates(), QStringLiteral("111"));
    QTest::mouseClick(fixture.button("save"), Qt::LeftButton);
    // After the save, engine, file and saved record agree, so Apply and Save go off. The box still
    // differs from its default, which keeps Default on.
    QCOMPARE(fixture.buttonStates(), QStringLiteral("001"));
    QCOMPARE(app()->options().integer(36), 1);
    QCOMPARE(fixture.config()[QStringLiteral("NSTEEP")], QStringLiteral("1"));
  }

  // The frame's Options command, from the toolbar and then with Ctrl+I, opens the sheet: first
  // on "Interface", then on the page it was closed on.
  void optionsCommandOfTheFrame() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    // Here the program's own start-up builds the frame, and no SheetFixture is used. The current
    // folder has been moved to an empty temporary one beforehand, so files looked up relative to
    // it are not those of the machine running the test.
    StartUp start(*app());
    QVERIFY(start.InitInstance({}));
    CMainFrame *frame = start.frame();
    QAction *options = frame->action(kOptionsCommand);
    QVERIFY(options);
    frame->UpdateCommandUI();  // as when the program goes idle
    QVERIFY(options->isEnabled());
    // Prepares the user's part for the next sheet that opens: check the captions and the page in
    // front, turn `turns` pages forward, and leave with Escape. It must be called before the
    // action that opens the sheet, as that action may wait until the sheet is closed.
    auto opened = [](int page, int turns) {
      return whenModal<COptionsPropertySheet>([page, turns](COptionsPropertySheet *sheet) {
        auto *tabs = sheet->findChild<QTabWidget *>(QStringLiteral("pages"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        if (captions != kPageCaptions) return captions.join(u',');
        if (tabs->currentIndex() != page) return QStringLiteral("opened on ") + captions[page];
        for (int i = 0; i < turns; ++i) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        QTest::keyClick(sheet, Qt::Key_Escape);
        return QString();
      });
    };
    // Two turns from page 0 leave the first sheet on page 2. The second sheet must then open on 2,
    // which shows that the frame keeps the page from one opening to the next even though both are
    // cancelled.
    auto first = opened(0, 2);
    QTest::mouseClick(frame->toolBar()->widgetForAction(options), Qt::LeftButton);
    QCOMPARE(*first, QString());
    // The shortcut needs the frame to be the active window, which it may not be just after the
    // sheet has closed.
    activate(frame);
    auto second = opened(2, 0);
    QTest::keyClick(frame, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(waitFor([&second] { return !second->startsWith(QLatin1String("no modal")); }));
    QCOMPARE(*second, QString());
    // The process leaves the temporary folder before `folder` is destroyed, since some platforms
    // refuse to remove the current folder and later tests would be left in one that no longer
    // exists.
    QDir::setCurrent(QDir::tempPath());
  }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included after
// it. The name in that include follows the name of the source file and must change with it.
GUI_TEST_MAIN(OptionsTest)
#include "tst_gui_options.moc"
