// The solver status window as the engine drives it: a recorded solve of the transport model
// replayed through the host callbacks with a fixed clock, the refresh rules of its counters and
// progress records, and the interrupt question from the mouse and from the keyboard.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <array>
#include <vector>

#include "engine/core/tpo_api.h"
#include "gui/engine_windows.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// Plays the engine's part against the status window: the tests fill a callback table from
// EngineWindows, call its entries directly and read the results back from the window's labels,
// caption and Interrupt button. One window, one table and one hand-moved clock serve the whole
// run, so init() puts the interval, the name, the figures and the interrupt request back before a
// test starts. What a call shows depends on the seconds passed since earlier calls, so the tests
// choose when to move the clock. The replay test feeds a recorded file through the same entries
// and stops at two marked calls to check the window and to answer the interrupt question.
CTARPOApp *app() {
  return CTARPOApp::instance();
}

QString shown(const CStatDlg *window, const char *name) {
  // Labels are found by object name, so those names must stay as they are in the window. A missing
  // label yields a text such as "<no state>", which makes the comparison fail with the name in its
  // message.
  auto *label = window->findChild<QLabel *>(QLatin1String(name));
  return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QPushButton *interruptButton(const CStatDlg *window) {
  return window->findChild<QPushButton *>(QStringLiteral("interrupt"));
}

// Progress records as the engine passes them: entry 0 unused, the fields from 1 on.
struct Progress {
  // Both arrays start zeroed, so an entry that a test doesn't set reaches the callback as 0.
  std::array<int32_t, 1 + kProgEntries> in{};
  std::array<double, 1 + kProgEntries> dn{};
};

// One recorded status call: the callback's name and its numbers.
struct RecordedCall {
  QString name;
  std::vector<double> numbers;
};

// A line holds a callback name followed by its numbers, separated by blanks. A file that can't be
// opened gives an empty list, which the caller's size check turns into a failure.
std::vector<RecordedCall> readSession(const QString &path) {
  std::vector<RecordedCall> calls;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return calls;
  while (!file.atEnd()) {
    const QStringList words = QString::fromLatin1(file.readLine()).simplified().split(u' ');
    // Splitting an empty line gives one empty word, not an empty list, so the second condition is
    // the one that skips blank lines.
    if (words.isEmpty() || words[0].isEmpty()) continue;
    RecordedCall call{words[0], {}};
    // A word that isn't a number is read as 0. Doubles hold the 32-bit codes and counts exactly,
    // which lets the replay compare them with ==.
    for (qsizetype i = 1; i < words.size(); ++i) call.numbers.push_back(words[i].toDouble());
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace

class StatusWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The engine gets an empty callback table: nothing it does reaches the window, and the calls
    // come from the tests through table_.
    QVERIFY(app()->engine().start(HOSTCALLBACKS{}));
    // The lambda reads now_ at each call, so changing the field is enough to move the program's
    // time.
    app()->setClock(AppClock([this] { return QDateTime::fromSecsSinceEpoch(now_, Qt::UTC); }));
    windows_ = std::make_unique<EngineWindows>(app());
    windows_->fillCallbacks(&table_);
    windows_->setCommandLoopReached(true);
  }
  void cleanupTestCase() { windows_.reset(); }

  // The clock only goes forward, as the system's does.
  void init() {
    // The jump is far longer than the 2-second interval, so updates shown by an earlier test can't
    // hold back the first one of the next.
    now_ += 1000;
    // Some tests leave 0 or 15 in the interval edit, so it is set again each time.
    setInterval(2);
    window()->setName(QString());
    window()->Reset(true);
    const int32_t clear = 0;
    table_.SETFEINTFLAG(&clear);
  }

  // The recorded solve of the transport model, replayed call by call, one second apart.
  void replayOfTransportSolve() {
    const std::vector<RecordedCall> calls =
        readSession(QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport_status.txt"));
    QVERIFY(calls.size() > 100);
    window()->setName(QStringLiteral("transport"));
    window()->ShowStatus(true);
    bool interruptAsked = false;
    int requestsEnded = 0;
    for (const RecordedCall &call : calls) {
      // One second is less than the interval of 2, so the replay also passes through the hold-back
      // rule.
      ++now_;
      replay(call);
      // Code -8 with value 1 announces the model class LP. It serves as the point in the recording
      // where the run is under way and Interrupt can be pressed.
      if (call.name == QLatin1String("STATUPD") && call.numbers == std::vector<double>{-8, 1}) {
        QCOMPARE(window()->windowTitle(), QStringLiteral("Tarpo 12.0 Solver Status [transport]"));
        QVERIFY(interruptButton(window())->isEnabled());
        QVERIFY2(screenshot("status-running"), qPrintable(problem_));
        askInterruptByMouseAndKeyboard();
        interruptAsked = true;
      }
      // Code 0 with value 1 is the end of a run. The counter rises only on such calls, because &&
      // stops earlier for the others, and the checks run at the first one.
      if (call.name == QLatin1String("STATUPD") && call.numbers == std::vector<double>{0, 1} &&
          ++requestsEnded == 1) {
        checkSolvedTransport();
        QVERIFY2(screenshot("status-final"), qPrintable(problem_));
      }
    }
    // Without the -8 call in the recording, the block with the interrupt question would be skipped
    // unnoticed.
    QVERIFY(interruptAsked);
    QCOMPARE(shown(window(), "state"), QStringLiteral("Global Opt"));
    QCOMPARE(shown(window(), "objective"), QStringLiteral("161"));
    QVERIFY(!interruptButton(window())->isEnabled());
  }

  void counterCodes() {
    setInterval(2);
    const int32_t three = 3, minusThree = -3, value = 40, other = 50;
    table_.STATUPD(nullptr, &minusThree, &value);  // a negative code is never held back
    QCOMPARE(shown(window(), "nonzeros"), QStringLiteral("40"));
    table_.STATUPD(nullptr, &three, &other);  // within the interval: dropped, not stored
    QCOMPARE(shown(window(), "nonzeros"), QStringLiteral("40"));
    std::array<int32_t, CStatDlg::kCounterCount> counters{};
    table_.GETGENERATESTATUS(counters.data());
    // Code 3 is stored at index 2, one below its code. The value is still 40, so the dropped 50
    // reached neither the label nor the stored counters.
    QCOMPARE(counters[2], 40);
    // Exactly the interval has now passed, and that is enough: 2 seconds with an interval of 2
    // lets the update through.
    now_ += 2;
    table_.STATUPD(nullptr, &three, &other);
    QCOMPARE(shown(window(), "nonzeros"), QStringLiteral("50"));
    // Code 8 is the model class; a value outside the 13 texts leaves it as it is.
    const int32_t modelClass = -8, lp = 1, outside = 13;
    table_.STATUPD(nullptr, &modelClass, &lp);
    QCOMPARE(shown(window(), "modelClass"), QStringLiteral("LP"));
    table_.STATUPD(nullptr, &modelClass, &outside);
    QCOMPARE(shown(window(), "modelClass"), QStringLiteral("LP"));
  }

  // The run flag enables Interrupt for the run; the engine-busy count is the stability calls'
  // alone, so neither end of a run changes it.
  void runFlagEnablesInterruptAndLeavesTheBusyCount() {
    const int32_t run = 0, starts = 0, ends = 1;
    // Starting from 1 rather than 0 makes a change in either direction visible.
    app()->m_busyCount = 1;
    table_.STATUPD(nullptr, &run, &starts);
    QCOMPARE(app()->m_busyCount, 1);
    QVERIFY(interruptButton(window())->isEnabled());
    window()->setInterruptRequest(true);
    table_.STATUPD(nullptr, &run, &ends);
    QCOMPARE(app()->m_busyCount, 1);
    app()->m_busyCount = 0;
    QVERIFY(!interruptButton(window())->isEnabled());
    // The flag starts at 1 so that the 0 checked below must have been written by the poll.
    int32_t flag = 1;
    QCOMPARE(table_.USERINTERRUPT(nullptr, &flag), 0);  // the run flag cleared the request
    QCOMPARE(flag, 0);
  }

  void progressRecords_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("fieldValue");
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<bool>("shownInsideInterval");
    // Field 0 means that no extra entry is set, which works because entry 0 of a record is unused.
    QTest::newRow("plain") << 0 << 0 << false << false;
    QTest::newRow("force flag") << kProgForceRefresh << 1 << false << true;
    QTest::newRow("refresh kind 3") << kProgRefreshKind << 3 << false << true;
    // Kind 2 obeys the interval like a plain record, whereas kind 3 passes it.
    QTest::newRow("refresh kind 2") << kProgRefreshKind << 2 << false << false;
    QTest::newRow("interrupt requested") << 0 << 0 << true << true;
  }
  void progressRecords() {
    QFETCH(int, field);
    QFETCH(int, fieldValue);
    QFETCH(bool, interrupt);
    QFETCH(bool, shownInsideInterval);
    // This record is shown and starts the interval that the second one, a second later, falls
    // into.
    Progress first = record(1, 10, 5.0);
    table_.NWATSUPC(nullptr, first.in.data(), first.dn.data());
    QCOMPARE(shown(window(), "iterations"), QStringLiteral("10"));
    Progress next = record(8, 20, 6.5);
    if (field > 0) next.in[static_cast<size_t>(field)] = fieldValue;
    window()->setInterruptRequest(interrupt);
    ++now_;
    // The first record came through NWATSUPC and this one comes through WATSUPGEN; the plain row
    // shows that both share one interval.
    table_.WATSUPGEN(nullptr, next.in.data(), next.dn.data());
    // The callback writes the interrupt request into the caller's record, so the array is output
    // as well as input.
    QCOMPARE(next.in[kProgInterrupt], interrupt ? 1 : 0);
    // Iterations and state are checked together: the record is shown or held back as a whole.
    QCOMPARE(shown(window(), "iterations"), shownInsideInterval ? QStringLiteral("20") : "10");
    QCOMPARE(shown(window(), "state"),
             shownInsideInterval ? QStringLiteral("Local Opt") : "Global Opt");
  }

  void intervalZeroLetsEveryRecordThrough() {
    setInterval(0);
    // The clock stands still between the three records, so an interval of 0 must accept 0 elapsed
    // seconds.
    for (int32_t iterations : {1, 2, 3}) {
      Progress p = record(5, iterations, 1.0);
      table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
      QCOMPARE(shown(window(), "iterations"), QString::number(iterations));
    }
  }

  void skippedRecordOnlyTakesTheInterrupt() {
    setInterval(0);
    Progress p = record(3, 99, 7.0);
    // The skip entry outranks the interrupt request, which would otherwise force a refresh. With
    // the interval at 0, the hold-back rule can't be the reason that the labels keep their values
    // from the reset.
    p.in[kProgSkip] = 1;
    window()->setInterruptRequest(true);
    table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
    QCOMPARE(p.in[kProgInterrupt], 1);
    QCOMPARE(shown(window(), "iterations"), QStringLiteral("0"));
    QCOMPARE(shown(window(), "state"), QStringLiteral("Unknown"));
  }

  void notKnownValues() {
    setInterval(0);
    Progress p = record(1, 4, 12.5);
    p.dn[kProgInfeasibility] = 0.25;
    table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
    QCOMPARE(shown(window(), "objective"), QStringLiteral("12.5"));
    QCOMPARE(shown(window(), "infeasibility"), QStringLiteral("0.25"));
    // The two fields treat such huge values differently: the objective keeps the last one shown,
    // 12.5, while the infeasibility turns to dots.
    p.dn[kProgObjective] = 1e200;
    p.dn[kProgInfeasibility] = -1e300;
    table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
    QCOMPARE(shown(window(), "objective"), QStringLiteral("12.5"));
    QCOMPARE(shown(window(), "infeasibility"), QStringLiteral(". . ."));
  }

  void extendedStatusByKindOfSolver() {
    setInterval(0);
    for (const char *name : {"bestObjective", "bound", "steps", "active"})
      QCOMPARE(shown(window(), name), QStringLiteral(". . ."));
    Progress p = record(5, 1, 3.0);
    // Kind 4 must come before kind 3. Once kind 3 had filled the labels, dots could no longer
    // prove that a record of kind 4 leaves them alone.
    p.in[kProgSolverKind] = 4;
    p.in[kProgSteps] = 9;
    p.in[kProgActive] = 2;
    p.dn[kProgBestObjective] = 3.0;
    p.dn[kProgBound] = 2.0;
    table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
    for (const char *name : {"solverType", "bestObjective", "bound", "steps", "active"})
      QCOMPARE(shown(window(), name), QStringLiteral(". . ."));
    p.in[kProgSolverKind] = 3;
    table_.NWATSUPC(nullptr, p.in.data(), p.dn.data());
    QCOMPARE(shown(window(), "solverType"), QStringLiteral("B-and-B"));
    QCOMPARE(shown(window(), "bestObjective"), QStringLiteral("3"));
    QCOMPARE(shown(window(), "bound"), QStringLiteral("2"));
    QCOMPARE(shown(window(), "steps"), QStringLiteral("9"));
    QCOMPARE(shown(window(), "active"), QStringLiteral("2"));
    const int32_t keep = 0;
    table_.CLRSTAT(&keep);
    for (const char *name : {"bestObjective", "bound", "steps", "active"})
      QCOMPARE(shown(window(), name), QStringLiteral(". . ."));
  }

  void texts() {
    // In progressRecords a record with status 1 shows this same text, so 2 isn't the only number
    // that leads to it.
    QCOMPARE(CStatDlg::StateText(2), QStringLiteral("Global Opt"));
    for (int32_t code : {12, 13, 14, -1})
      QCOMPARE(CStatDlg::StateText(code), QStringLiteral("Unknown"));
    QCOMPARE(CStatDlg::StateText(11), QStringLiteral("Numeric Err"));
    QCOMPARE(CStatDlg::ModelClassText(12), QStringLiteral("MISOCP"));
    QCOMPARE(CStatDlg::SolverTypeText(5), QStringLiteral("Debugger"));
    QCOMPARE(CStatDlg::ElapsedText(5 * 3600 + 3 * 60 + 9), QStringLiteral("05:03:09"));
    // Hours aren't wrapped at 24 or cut to two digits: 360005 seconds are 100 hours and 5 seconds.
    QCOMPARE(CStatDlg::ElapsedText(100 * 3600 + 5), QStringLiteral("100:00:05"));
  }

  // A restart in the same second as the last elapsed time shown still shows 00:00:00.
  void elapsedTimeFollowsTheClock() {
    // A negative code passes the interval, so the call brings the elapsed time up to date at any
    // moment.
    const int32_t code = -1, value = 3;
    table_.STATUPD(nullptr, &code, &value);
    table_.CLRSOLVETIME();
    QCOMPARE(shown(window(), "elapsed"), QStringLiteral("00:00:00"));
    // 10861 seconds are 3 hours, 1 minute and 1 second.
    now_ += 3 * 3600 + 61;
    table_.STATUPD(nullptr, &code, &value);
    QCOMPARE(shown(window(), "elapsed"), QStringLiteral("03:01:01"));
  }

  void memoryIsHeldBackOnlyForPositiveCounts() {
    // The figures fit (total - free) / 256: (2560000 - 256000) / 256 = 9000, and with 512000 free
    // it is 8000.
    const int64_t total = 2'560'000;
    const int64_t free = 256'000;
    table_.STSMEM(&free, &total);
    QCOMPARE(shown(window(), "memory"), QStringLiteral("9000"));
    const int64_t less = 512'000;
    table_.STSMEM(&less, &total);  // inside the interval
    QCOMPARE(shown(window(), "memory"), QStringLiteral("9000"));
    // The minus sign only lifts the hold-back and isn't part of the amount: the result is 8000,
    // where a signed subtraction would give 12000.
    const int64_t negative = -512'000;
    table_.STSMEM(&negative, &total);
    QCOMPARE(shown(window(), "memory"), QStringLiteral("8000"));
  }

  void intervalEditAndNameClearing() {
    auto *edit = window()->findChild<QLineEdit *>(QStringLiteral("updateInterval"));
    window()->ShowStatus(true);
    QVERIFY(activate(window()));
    // The mnemonic moves the focus only in an active window, hence the activation before it.
    QTest::keyClick(window(), Qt::Key_U, Qt::AltModifier);
    QVERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("15"));
    // The interval follows the typing at once, with no Enter or change of focus.
    QCOMPARE(window()->updateInterval(), 15);
    QTest::keyClicks(edit, QStringLiteral("x"));  // refused by the edit: the interval stays
    QCOMPARE(window()->updateInterval(), 15);
    // setText() bypasses the check that refuses typed letters, so the window itself has to ignore
    // a text that isn't a number.
    edit->setText(QStringLiteral("abc"));
    QCOMPARE(window()->updateInterval(), 15);
    window()->setName(QStringLiteral("transport"));
    table_.NULLNAME();
    // The edit shows 15 again instead of "abc", and clearing the name leaves it alone.
    QCOMPARE(edit->text(), QStringLiteral("15"));
    window()->Reset(false);
    QCOMPARE(window()->windowTitle(), QStringLiteral("Tarpo 12.0 Solver Status"));
    // Close (Alt+C) only hides the window.
    QTest::keyClick(window(), Qt::Key_C, Qt::AltModifier);
    QVERIFY(waitFor([this] { return !window()->isVisible(); }));
    QVERIFY(windows_->statusWindow());
  }

 private:
  CStatDlg *window() const { return windows_->statusWindow(); }

  // Goes through the edit's text, so the tests set the interval by the same field a user types in.
  void setInterval(int seconds) {
    window()
        ->findChild<QLineEdit *>(QStringLiteral("updateInterval"))
        ->setText(QString::number(seconds));
  }

  // A progress record with the state, the iterations and the objective.
  static Progress record(int32_t state, int32_t iterations, double objective) {
    Progress p;
    p.in[kProgStatus] = state;
    p.in[kProgIterations] = iterations;
    p.dn[kProgObjective] = objective;
    return p;
  }

  void replay(const RecordedCall &call) {
    // at() throws when a recorded line has too few numbers, instead of reading past the end.
    const auto n = [&call](size_t i) { return call.numbers.at(i); };
    if (call.name == QLatin1String("STATUPD")) {
      const int32_t code = int32_t(n(0)), value = int32_t(n(1));
      table_.STATUPD(nullptr, &code, &value);
    } else if (call.name == QLatin1String("NWATSUPC") || call.name == QLatin1String("WATSUPGEN")) {
      Progress p;
      // A line lists kProgEntries integers and then as many doubles. Both move up by one: number 0
      // goes to in[1], number kProgEntries to dn[1].
      for (size_t i = 0; i < kProgEntries; ++i) {
        p.in[i + 1] = int32_t(n(i));
        p.dn[i + 1] = n(kProgEntries + i);
      }
      (call.name == QLatin1String("NWATSUPC") ? table_.NWATSUPC : table_.WATSUPGEN)(
          nullptr, p.in.data(), p.dn.data());
    } else if (call.name == QLatin1String("STSMEM")) {
      const int64_t free = int64_t(n(0)), total = int64_t(n(1));
      table_.STSMEM(&free, &total);
    } else if (call.name == QLatin1String("CLRSTS") || call.name == QLatin1String("CLRSTAT")) {
      const int32_t flag = int32_t(n(0));
      (call.name == QLatin1String("CLRSTS") ? table_.CLRSTS : table_.CLRSTAT)(&flag);
    } else if (call.name == QLatin1String("CLRSOLVETIME")) {
      table_.CLRSOLVETIME();
    } else if (call.name == QLatin1String("NULLNAME")) {
      // The name of the model being run stays in the caption for this replay.
    }
  }

  void checkSolvedTransport() {
    QCOMPARE(shown(window(), "state"), QStringLiteral("Global Opt"));
    QCOMPARE(shown(window(), "objective"), QStringLiteral("161"));
    QCOMPARE(shown(window(), "variables"), QStringLiteral("12"));
    QCOMPARE(shown(window(), "constraints"), QStringLiteral("8"));
    QCOMPARE(shown(window(), "nonzeros"), QStringLiteral("36"));
    QCOMPARE(shown(window(), "modelClass"), QStringLiteral("LP"));
    QCOMPARE(shown(window(), "iterations"), QStringLiteral("7"));
    QVERIFY(!interruptButton(window())->isEnabled());
  }

  // The question from a click on the button, answered Yes with the mouse, then from its
  // mnemonic, answered Yes from the keyboard; each Yes reaches the engine's interrupt poll.
  void askInterruptByMouseAndKeyboard() {
    QSignalSpy redraws(window(), &CStatDlg::solveButtonsUpdate);
    for (bool keyboard : {false, true}) {
      // The first round's Yes must not count for the second, so the request is cleared before each
      // question.
      const int32_t clear = 0;
      table_.SETFEINTFLAG(&clear);
      // The handler is set up before the click or key, since the modal box may keep that call from
      // returning until it is answered. An empty result means success; any other text becomes the
      // failure message.
      auto result = whenModal<QMessageBox>([keyboard](QMessageBox *box) {
        if (box->text() != QStringLiteral("Interrupt the Solver?")) return box->text();
        if (keyboard) {
          QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
        } else {
          QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        }
        return waitFor([box] { return !box->isVisible(); }) ? QString()
                                                            : QStringLiteral("still open");
      });
      if (keyboard) {
        QVERIFY(activate(window()));
        QTest::keyClick(window(), Qt::Key_I, Qt::AltModifier);
      } else {
        QTest::mouseClick(interruptButton(window()), Qt::LeftButton);
      }
      // Until the handler has run, the result starts with "no modal".
      QVERIFY(waitFor([&result] { return !result->startsWith(QLatin1String("no modal")); }, 5000));
      QVERIFY2(result->isEmpty(), qPrintable(*result));
      int32_t flag = 0;
      QCOMPARE(table_.USERINTERRUPT(nullptr, &flag), 1);
      QCOMPARE(flag, 1);
    }
    // Two signals come from each of the two questions; the first pair carries 1 and then -1.
    QCOMPARE(redraws.count(), 4);
    QCOMPARE(redraws[0][0].toInt(), 1);
    QCOMPARE(redraws[1][0].toInt(), -1);
    // The replay goes on after this, and a request left standing would force its progress records
    // past the interval.
    const int32_t clear = 0;
    table_.SETFEINTFLAG(&clear);
  }

  bool screenshot(const char *name) {
    // The fixed size keeps the picture independent of the size the window had before.
    const ImageComparison comparison =
        checkScreenshot(window(), QLatin1String(name), kWidgetTolerance, QSize(560, 460));
    problem_ = comparison.message;
    return comparison.ok;
  }

  std::unique_ptr<EngineWindows> windows_;
  // Empty until fillCallbacks() in initTestCase(), so no entry may be called earlier.
  HOSTCALLBACKS table_{};
  // Seconds since the epoch, carried on from test to test and never set back.
  int64_t now_ = 1'000'000;
  // Kept in a field because the caller's QVERIFY2 reads the message after screenshot() has
  // returned.
  QString problem_;
};

GUI_TEST_MAIN(StatusWindowTest)
#include "tst_gui_status.moc"
