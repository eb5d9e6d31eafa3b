// The dialogs of the engine's requests and of the model window as a user meets them: each opened
// modally (through its host callback where it has one), driven from the keyboard and with the
// mouse, checked on its texts and results and compared with its reference screenshot.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "gui/engine_windows.h"
#include "gui/request_dialogs.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// The value that an open bound has after the solution dialog closes: negative for the lower one,
// positive for the upper one.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// Returns an empty string when the window matches its reference, otherwise the reference's name
// and the comparison's message. The handlers run inside a modal dialog and report by returning a
// QString, so they hand this text on where QVERIFY, with its bare return, would not fit.
QString screenshotProblem(QWidget *window, const char *name, QSize size) {
  const ImageComparison comparison =
      checkScreenshot(window, QLatin1String(name), kWidgetTolerance, size);
  return comparison.ok ? QString()
                       : QLatin1String(name) + QStringLiteral(": ") + comparison.message;
}

// Finds a widget by type and object name, and gives null when either does not match. Most callers
// use the result without a check, so the dialogs' object names are part of what these tests rely
// on.
template <class T>
T *child(QWidget *dialog, const char *name) {
  return dialog->findChild<T *>(QLatin1String(name));
}

// A missing label becomes a text such as "<no prompt>", which differs from every expected text, so
// the handler reports it as a problem instead of reading through a null pointer.
QString labelText(QWidget *dialog, const char *name) {
  auto *label = child<QLabel>(dialog, name);
  return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Expects a message box with `text` while `act` runs (it opens the box), and closes it.
QString expectMessage(const QString &text, const std::function<void()> &act) {
  // The handler has to be in place before `act` runs, because the box it opens is modal and holds
  // `act` until someone closes it. The box is accepted even when its text is wrong, so a mismatch
  // ends as a returned problem and not as a hanging test.
  auto seen = whenModal<QMessageBox>([text](QMessageBox *box) {
    const QString problem =
        box->text() == text ? QString() : QStringLiteral("message ") + box->text();
    box->accept();
    return problem;
  });
  act();
  // A result that still begins with "no modal" means the handler has not run yet. After 3 seconds
  // that text itself is returned, and as it is not empty the caller reports the absent box as a
  // failure.
  if (!waitFor([&seen] { return !seen->startsWith(QLatin1String("no modal")); }, 3000))
    return *seen;
  return *seen;
}

// Replaces the text of the focused line edit by typing.
void retype(QWidget *dialog, QLineEdit *edit, const QString &text) {
  // The old text is deleted by its own key press and not just typed over: with an empty `text`
  // keyClicks sends nothing, and the selected old text would stay in the field.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  Q_UNUSED(dialog);
}

}  // namespace

// Each dialog test follows the same order: register a handler with whenModal, make the blocking
// call that opens the dialog, then check the string the handler left. An empty string means that
// all went well; anything else is shown as the failure message. The callbacks in `table_` are
// called directly, in the engine's place, and are usable only after initTestCase has filled them.
class RequestDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // The engine itself starts with an empty callback table. The windows' callbacks go into `table_`
  // instead, from where the tests call them.
  void initTestCase() {
    QVERIFY(app()->engine().start(HOSTCALLBACKS{}));
    windows_ = std::make_unique<EngineWindows>(app());
    windows_->fillCallbacks(&table_);
  }
  // Runs once after the last test function, so all tests share one EngineWindows, and what one
  // test leaves in it is there for the next.
  void cleanupTestCase() { windows_.reset(); }

  // The default text (its spelling as users know it), Enter resumes, a click on Interrupt and
  // Escape halt, and the next pause shows where the user moved the window.
  void pauseWindow() {
    // PAWS returns 0 to resume and 1 to halt. A text of length zero makes the dialog show its
    // default text.
    const int32_t none = 0;
    auto first = whenModal<CPauseDlg>([](CPauseDlg *dialog) {
      if (labelText(dialog, "pauseText") != QLatin1String(CPauseDlg::kDefaultText))
        return labelText(dialog, "pauseText");
      if (dialog->windowTitle() != QStringLiteral("Tarpo Pause")) return dialog->windowTitle();
      if (QString problem = screenshotProblem(dialog, "pause", {420, 130}); !problem.isEmpty())
        return problem;
      // Moved away from where it opened, so that the second pause can show that the place was
      // remembered. The move has to come before Return closes the dialog.
      dialog->move(240, 180);
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(table_.PAWS(nullptr, "", 0, &none), 0);
    QVERIFY2(first->isEmpty(), qPrintable(*first));

    const QByteArray text("Check the data, then go on.");
    const int32_t count = static_cast<int32_t>(text.size());
    QPoint placeShown;
    auto second = whenModal<CPauseDlg>([&placeShown](CPauseDlg *dialog) {
      // Read while the dialog is open and compared only after PAWS has returned, when the
      // handler's own result has already been checked.
      placeShown = dialog->pos();
      if (labelText(dialog, "pauseText") != QStringLiteral("Check the data, then go on."))
        return labelText(dialog, "pauseText");
      QTest::mouseClick(child<QPushButton>(dialog, "interrupt"), Qt::LeftButton);
      return QString();
    });
    QCOMPARE(table_.PAWS(nullptr, text.constData(), count, &count), 1);
    QVERIFY2(second->isEmpty(), qPrintable(*second));
    QCOMPARE(placeShown, QPoint(240, 180));

    auto third = whenModal<CPauseDlg>([](CPauseDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    QCOMPARE(table_.PAWS(nullptr, "", 0, &none), 1);
    QVERIFY2(third->isEmpty(), qPrintable(*third));
  }

  // "3x" is refused with the message and the field selected; "2.5" is the value; Escape cancels.
  void runtimeInput() {
    double value = 0.0;
    // Neither of the two results, 0 for a value and 1 for a cancelled input, so a callback that
    // never sets the status fails the comparison.
    int32_t status = -1;
    const int32_t mode = 0;
    auto typed = whenModal<CRuntimeDataDlg>([](CRuntimeDataDlg *dialog) {
      if (labelText(dialog, "prompt") != QStringLiteral("Please input a value for:"))
        return labelText(dialog, "prompt");
      if (labelText(dialog, "name") != QStringLiteral("X")) return labelText(dialog, "name");
      auto *edit = child<QLineEdit>(dialog, "value");
      QTest::keyClicks(edit, QStringLiteral("3x"));
      if (QString problem = screenshotProblem(dialog, "runtime-input", {300, 150});
          !problem.isEmpty())
        return problem;
      // Return is pressed inside the handler of the input dialog, so the message box opens on top
      // of it and needs a handler of its own. Control comes back here once that box is closed,
      // with the input dialog still open.
      const QString message = expectMessage(QStringLiteral("Please enter a number."),
                                            [dialog] { QTest::keyClick(dialog, Qt::Key_Return); });
      if (!message.isEmpty()) return message;
      if (!dialog->isVisible()) return QStringLiteral("closed on a bad number");
      // The selection matters for the next step: typing "2.5" replaces a selected "3x", while with
      // nothing selected the field would hold both texts.
      if (dialog->focusWidget() != edit || edit->selectedText() != QStringLiteral("3x"))
        return QStringLiteral("the field is not selected");
      QTest::keyClicks(edit, QStringLiteral("2.5"));
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    table_.GETRTIC("X", 1, &mode, &value, &status);
    QVERIFY2(typed->isEmpty(), qPrintable(*typed));
    QCOMPARE(status, 0);
    QCOMPARE(value, 2.5);

    // Mode 2 asks for an initial value, where mode 0 above asks for a plain value; only the prompt
    // is expected to differ.
    const int32_t initial = 2;
    auto cancelled = whenModal<CRuntimeDataDlg>([](CRuntimeDataDlg *dialog) {
      if (labelText(dialog, "prompt") != QStringLiteral("Please input an initial value for:"))
        return labelText(dialog, "prompt");
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    table_.GETRTIC("START", 5, &initial, &value, &status);
    QVERIFY2(cancelled->isEmpty(), qPrintable(*cancelled));
    QCOMPARE(status, 1);
  }

  // WARN reports the answer twice, as its return value and through `halt`: 0 to go on, 1 to halt.
  // Both are checked, since either could be wrong alone.
  void warning() {
    const QByteArray text("Capacity is short of demand.");
    int32_t halt = -1;
    auto ok = whenModal<CWarnDlg>([](CWarnDlg *dialog) {
      if (labelText(dialog, "warnText") != QStringLiteral("Capacity is short of demand."))
        return labelText(dialog, "warnText");
      if (QString problem = screenshotProblem(dialog, "warn", {360, 120}); !problem.isEmpty())
        return problem;
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(table_.WARN(text.constData(), int32_t(text.size()), &halt), 0);
    QVERIFY2(ok->isEmpty(), qPrintable(*ok));
    QCOMPARE(halt, 0);
    auto cancel = whenModal<CWarnDlg>([](CWarnDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
      // A button's mnemonic in Qt animates the press and clicks a moment later, so the dialog is
      // still open when keyClick returns. The wait lets the click arrive before the handler ends.
      return waitFor([dialog] { return !dialog->isVisible(); }) ? QString()
                                                                : QStringLiteral("still open");
    });
    QCOMPARE(table_.WARN(text.constData(), int32_t(text.size()), &halt), 1);
    QVERIFY2(cancel->isEmpty(), qPrintable(*cancel));
    QCOMPARE(halt, 1);
  }

  // Index 0 is a valid result, the one for the word "none", so only a negative index marks a
  // refused text.
  void scenarioIndex_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");  // -1: refused with the message
    QTest::newRow("none word") << QStringLiteral("none") << 0;
    QTest::newRow("number with blanks") << QStringLiteral("  7") << 7;
    QTest::newRow("text after the number") << QStringLiteral("3x") << -1;
    QTest::newRow("negative") << QStringLiteral("-2") << -1;
    QTest::newRow("empty") << QString() << -1;
  }
  void scenarioIndex() {
    QFETCH(QString, typed);
    QFETCH(int, index);
    CScenarioDlg dialog(4);
    auto result = whenModal<CScenarioDlg>([typed, index](CScenarioDlg *shown) {
      auto *edit = child<QLineEdit>(shown, "scenarioIndex");
      if (edit->text() != QStringLiteral("4")) return edit->text();
      retype(shown, edit, typed);
      if (index >= 0) {
        QTest::keyClick(shown, Qt::Key_Return);
        return QString();
      }
      const QString message = expectMessage(QLatin1String(CScenarioDlg::kBadIndex),
                                            [shown] { QTest::keyClick(shown, Qt::Key_Return); });
      if (!message.isEmpty()) return message;
      // In the row with an empty text both strings are empty and the selection proves nothing;
      // there the visible dialog and the focus carry the check.
      if (!shown->isVisible() || shown->focusWidget() != edit ||
          edit->selectedText() != edit->text())
        return QStringLiteral("closed, or the field not selected");
      // A refused text leaves the dialog open, so exec would not return without this. The Rejected
      // code checked below comes from here.
      shown->reject();
      return QString();
    });
    const int code = dialog.exec();
    QVERIFY2(result->isEmpty(), qPrintable(*result));
    QCOMPARE(code, index >= 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (index >= 0) QCOMPARE(dialog.index(), index);
  }

  // Down from 1 keeps 1 (key and arrow), Up steps on.
  void scenarioStepping() {
    // Starts at the lowest step: the Down key and the down arrow both leave 1, then the Up key
    // gives 2 and the up arrow 3, which is also the index after Enter.
    CScenarioDlg dialog(1);
    auto result = whenModal<CScenarioDlg>([](CScenarioDlg *shown) {
      auto *edit = child<QLineEdit>(shown, "scenarioIndex");
      QTest::keyClick(edit, Qt::Key_Down);
      QTest::mouseClick(child<QToolButton>(shown, "stepDown"), Qt::LeftButton);
      if (edit->text() != QStringLiteral("1")) return edit->text();
      QTest::keyClick(edit, Qt::Key_Up);
      QTest::mouseClick(child<QToolButton>(shown, "stepUp"), Qt::LeftButton);
      if (edit->text() != QStringLiteral("3")) return edit->text();
      if (QString problem = screenshotProblem(shown, "scenario", {260, 120}); !problem.isEmpty())
        return problem;
      QTest::keyClick(shown, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(result->isEmpty(), qPrintable(*result));
    QCOMPARE(dialog.index(), 3);
  }

  // Graph with "NONE" and "" gives the open range; a name no longer in the model is cleared;
  // the graph controls follow the type of output; a bad bound keeps the dialog open.
  void solutionDialog() {
    // The function passed in fills the list of names for the dialog. "GONE" is not among the two
    // it adds, so the combo box has to open with no choice.
    CSolutionDlg dialog(
        [](QComboBox *names) {
          names->addItems({QStringLiteral("CAPACITY"), QStringLiteral("VOLUME")});
        },
        nullptr);
    dialog.name = QStringLiteral("GONE");
    dialog.lowerBound = 2.5;
    auto first = whenModal<CSolutionDlg>([](CSolutionDlg *shown) {
      auto *names = child<QComboBox>(shown, "names");
      if (names->currentIndex() != -1 || !names->currentText().isEmpty())
        return QStringLiteral("a name no longer in the model is still chosen");
      auto *lower = child<QLineEdit>(shown, "lower");
      if (lower->text() != QStringLiteral("2.5") ||
          child<QLineEdit>(shown, "upper")->text() != "None")
        return lower->text();
      if (lower->isEnabled()) return QStringLiteral("graph controls enabled for text");
      // The bounds are enabled only for a graph, so the type of output has to change, and the
      // delayed click of the mnemonic be waited for, before anything can be typed into them.
      QTest::keyClick(shown, Qt::Key_G, Qt::AltModifier);
      if (!waitFor([lower] { return lower->isEnabled(); }))
        return QStringLiteral("Graph did not enable the graph controls");
      retype(shown, lower, QStringLiteral("5x"));
      const QString message = expectMessage(QLatin1String(CSolutionDlg::kBadLower),
                                            [shown] { QTest::keyClick(shown, Qt::Key_Return); });
      if (!message.isEmpty()) return message;
      if (!shown->isVisible() || shown->focusWidget() != lower || lower->selectedText() != "5x")
        return QStringLiteral("closed on a bad bound, or the field not selected");
      retype(shown, lower, QStringLiteral("NONE"));
      retype(shown, child<QLineEdit>(shown, "upper"), QString());
      // With no name chosen the index is -1, so one Down selects the first entry, CAPACITY.
      names->setFocus();
      QTest::keyClick(names, Qt::Key_Down);
      if (QString problem = screenshotProblem(shown, "solution", {430, 330}); !problem.isEmpty())
        return problem;
      QTest::keyClick(shown, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(dialog.Run(), int(QDialog::Accepted));
    QVERIFY2(first->isEmpty(), qPrintable(*first));
    QCOMPARE(dialog.outputType, int(CSolutionDlg::kGraph));
    QCOMPARE(dialog.lowerBound, -kInfinity);
    QCOMPARE(dialog.upperBound, kInfinity);
    QCOMPARE(dialog.name, QStringLiteral("CAPACITY"));

    // Kept by its window: the next showing starts from these settings.
    dialog.upperBound = 40.0;
    // The same dialog object runs again: the name comes from the first showing, the upper bound
    // from the assignment above.
    auto second = whenModal<CSolutionDlg>([](CSolutionDlg *shown) {
      if (child<QComboBox>(shown, "names")->currentText() != QStringLiteral("CAPACITY"))
        return QStringLiteral("the name was not kept");
      if (child<QLineEdit>(shown, "upper")->text() != QStringLiteral("40"))
        return child<QLineEdit>(shown, "upper")->text();
      // Starts with a valid number, so this shows that the whole text has to be a number and not
      // just its beginning.
      retype(shown, child<QLineEdit>(shown, "upper"), QStringLiteral("1e3z"));
      const QString message = expectMessage(QLatin1String(CSolutionDlg::kBadUpper),
                                            [shown] { QTest::keyClick(shown, Qt::Key_Return); });
      // Rejected before the message is returned, so that Run ends even when the message box was
      // not the expected one.
      shown->reject();
      return message;
    });
    QCOMPARE(dialog.Run(), int(QDialog::Rejected));
    QVERIFY2(second->isEmpty(), qPrintable(*second));
  }

  // OK with no choice tiles side by side; Horizontal stacks the windows; disabled ones stay.
  void tileWindows() {
    QMdiArea area;
    area.resize(600, 400);
    std::array<QMdiSubWindow *, 3> windows{};
    for (QMdiSubWindow *&window : windows) {
      window = area.addSubWindow(new QLabel(QStringLiteral("window")));
      window->setGeometry(10, 10, 100, 80);
      window->show();
    }
    area.show();
    // Disabled before tiling, so the area is shared by two windows and this one has to keep the
    // geometry set above.
    windows[2]->setEnabled(false);
    CTileDlg dialog(nullptr);
    auto none = whenModal<CTileDlg>([](CTileDlg *shown) {
      if (child<QRadioButton>(shown, "horizontal")->isChecked() ||
          child<QRadioButton>(shown, "vertical")->isChecked())
        return QStringLiteral("a style is chosen at first");
      if (QString problem = screenshotProblem(shown, "tile", {280, 130}); !problem.isEmpty())
        return problem;
      QTest::keyClick(shown, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(none->isEmpty(), qPrintable(*none));
    QCOMPARE(dialog.style(), -1);
    // Running the dialog only records the style; the windows move here. With no choice (-1) a
    // viewport of 600 x 400 would give two windows of 300 x 400, and with Horizontal (0) two of
    // 600 x 200.
    dialog.tile(&area);
    const int width = area.viewport()->width();
    QCOMPARE(windows[0]->geometry(), QRect(0, 0, width / 2, area.viewport()->height()));
    QCOMPARE(windows[1]->geometry().left(), width / 2);
    QCOMPARE(windows[2]->geometry(), QRect(10, 10, 100, 80));

    auto horizontal = whenModal<CTileDlg>([](CTileDlg *shown) {
      auto *choice = child<QRadioButton>(shown, "horizontal");
      QTest::keyClick(shown, Qt::Key_O, Qt::AltModifier);
      if (!waitFor([choice] { return choice->isChecked(); })) return QStringLiteral("Alt+O");
      QTest::keyClick(shown, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(horizontal->isEmpty(), qPrintable(*horizontal));
    QCOMPARE(dialog.style(), 0);
    dialog.tile(&area);
    QCOMPARE(windows[0]->geometry(), QRect(0, 0, width, area.viewport()->height() / 2));
    QCOMPARE(windows[1]->geometry().top(), area.viewport()->height() / 2);
  }

  // Save As Text goes on, and with the box ticked the warning stays off; Cancel abandons.
  void textSaveWarning() {
    bool warningOn = true;
    auto cancel = whenModal<CTextWarnDialog>([](CTextWarnDialog *shown) {
      if (labelText(shown, "warningText") != QLatin1String(CTextWarnDialog::kText))
        return labelText(shown, "warningText");
      if (shown->windowTitle() != QStringLiteral("Text Format Warning"))
        return shown->windowTitle();
      if (QString problem = screenshotProblem(shown, "text-warning", {420, 150});
          !problem.isEmpty())
        return problem;
      QTest::keyClick(shown, Qt::Key_D, Qt::AltModifier);
      QTest::keyClick(shown, Qt::Key_Escape);
      return QString();
    });
    // False tells the caller to abandon the save. The flag is passed by pointer and has to stay
    // true after a cancel.
    QVERIFY(!ConfirmTextSave(nullptr, &warningOn));
    QVERIFY2(cancel->isEmpty(), qPrintable(*cancel));
    QVERIFY(warningOn);

    auto save = whenModal<CTextWarnDialog>([](CTextWarnDialog *shown) {
      QTest::keyClick(shown, Qt::Key_S, Qt::AltModifier);
      return waitFor([shown] { return !shown->isVisible(); }) ? QString()
                                                              : QStringLiteral("still open");
    });
    QVERIFY(ConfirmTextSave(nullptr, &warningOn));
    QVERIFY2(save->isEmpty(), qPrintable(*save));
    QVERIFY(warningOn);

    auto tick = whenModal<CTextWarnDialog>([](CTextWarnDialog *shown) {
      QTest::mouseClick(child<QCheckBox>(shown, "dontShowAgain"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(shown, "saveAsText"), Qt::LeftButton);
      return QString();
    });
    QVERIFY(ConfirmTextSave(nullptr, &warningOn));
    QVERIFY2(tick->isEmpty(), qPrintable(*tick));
    QVERIFY(!warningOn);
    // No handler is registered for this call, so it can return only if the cleared flag keeps the
    // dialog from opening.
    QVERIFY(ConfirmTextSave(nullptr, &warningOn));  // no dialog any more this session
  }

  // The chart's buffer takes the report's points through RECVAR.
  void reportPointsReachTheChart() {
    // The buffer belongs to the shared `windows_`, so it is emptied first to make the count below
    // independent of earlier tests.
    CVStream &chart = windows_->chartData();
    chart.ClearAll();
    const double key = 1.0, value = 17.0;
    // The length 16 counts the characters of the name with its blanks and without the terminating
    // null. A return of 0 says the point was not taken, 1 that it was.
    QCOMPARE(table_.RECVAR("VOLUME( WH1, C2)", 16, &key, &value), 0);  // not capturing
    chart.StartCapture(0.0, 10.0);
    QCOMPARE(table_.RECVAR("VOLUME( WH1, C2)", 16, &key, &value), 1);
    chart.StopCapture();
    chart.Compact();
    // One point and not two: the call made before StartCapture left nothing behind.
    QCOMPARE(chart.count(), 1);
    QCOMPARE(QString::fromLatin1(chart.names()[0]), QStringLiteral("VOLUME( WH1, C2)"));
  }

 private:
  std::unique_ptr<EngineWindows> windows_;
  // Empty until initTestCase fills it.
  HOSTCALLBACKS table_{};
};

GUI_TEST_MAIN(RequestDialogsTest)
#include "tst_gui_requests.moc"
