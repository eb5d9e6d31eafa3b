// The small dialogs as a user meets them: each opened modally, driven from the keyboard (and a
// button with the mouse), checked on its widget tree and compared with its reference screenshot.
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

#include "engine/core/tpotype.h"
#include "gui/help_service.h"
#include "gui/small_dialogs.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// The check of a screenshot inside a dialog driver: an error text, or empty.
QString screenshotProblem(QWidget *window, const QString &name, QSize size) {
  // The drivers run as lambdas that return a QString, where QVERIFY and QCOMPARE cannot be used
  // because they leave the function with a plain return. A failed comparison therefore becomes a
  // text that starts with the screenshot's name, and the test function asserts on it later.
  const ImageComparison comparison = checkScreenshot(window, name, kWidgetTolerance, size);
  return comparison.ok ? QString() : name + QStringLiteral(": ") + comparison.message;
}

}  // namespace

// Tests that open a modal dialog keep one order: whenModal is given the driver first, then a
// blocking call (exec, ShowErrorBox or OnAppAbout) opens the dialog, and only after it returns is
// the driver's result compared with an empty string. A driver's last step has to end the dialog,
// since the blocking call does not return before that. All tests share one application object and
// the engine started in initTestCase.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(app()->engine().start(HOSTCALLBACKS{}));
    // aboutShowsVersionsAndClosesWithEnter looks for these three texts literally and compares a
    // screenshot that contains them, so a change here has to be made there too.
    app()->setAboutTexts({QStringLiteral("Tarpo 12.0 (test build)"), QStringLiteral("6.1.1.0"),
                          QStringLiteral("/etc/tarpo/TARPO.CNF")});
  }

  // The rows sit on both sides of a change in the numbering: 5 and 1000 map to the number plus
  // 1751 (5 gives 1756, 1000 gives 2751), 1001 and 1200 to the number plus 1079 (2080 and 2279),
  // and 9999 follows neither sum.
  void errorTopics_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("topic");
    QTest::newRow("5") << 5 << 1756;
    QTest::newRow("1000") << 1000 << 2751;
    QTest::newRow("1001") << 1001 << 2080;
    QTest::newRow("1200") << 1200 << 2279;
    QTest::newRow("9999") << 9999 << 2096;
  }
  void errorTopics() {
    QFETCH(int, number);
    QFETCH(int, topic);
    QCOMPARE(CErrorDlg::helpTopicOf(number), topic);
  }

  // Explain in the error window opens a page with the message's text and what to do, for an
  // engine message, one of the program's own errors and the general message; the contents page
  // lists them all.
  void explainShowsTheMessagesPage_data() {
    // Each text is only a fragment that the page must contain. The fragment of the last row is
    // also what the test function uses to recognise the general message, so both places have to
    // keep the same wording.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("engine message 11") << 11 << "A syntax error has occurred.";
    QTest::newRow("engine message 7") << 7 << "Unable to open file:";
    QTest::newRow("program error 1003") << 1003 << "Tarpo is busy";
    QTest::newRow("program error 1016") << 1016 << "Could not save file.";
    QTest::newRow("general message") << 9999 << "General error";
  }
  void explainShowsTheMessagesPage() {
    QFETCH(int, number);
    QFETCH(QString, text);
    HelpService *help = app()->help();
    auto result = whenModal<CErrorDlg>([help, text](CErrorDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
      // The window pointer is tested before its visibility because there may be no help window
      // until Explain has opened one.
      if (!waitFor([help] { return help->window() && help->window()->isVisible(); }))
        return QStringLiteral("Explain opened no help");
      // The page is copied before the help window closes; the checks below work on the copy, after
      // both windows have been dealt with.
      const QString page = help->window()->toPlainText();
      help->window()->close();
      activate(dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
      if (!page.contains(text)) return page;
      // The general error is the one row whose page may lack the "What to do" section.
      return page.contains(QLatin1String("What to do")) || text == QLatin1String("General error")
                 ? QString()
                 : page;
    });
    // The box gets a text unrelated to the expected fragment, so a match shows that the help page
    // was chosen by the number and not filled from the box.
    app()->ShowErrorBox(number, QStringLiteral("text"));
    QCOMPARE(*result, QString());
  }

  // Help Topics' page leads to the list of messages, which links every message's page.
  void contentsLeadToEveryMessage() {
    HelpService *help = app()->help();
    QVERIFY(help->showTopic(1002));
    QVERIFY(help->window()->toHtml().contains(QLatin1String("messages.html")));
    QFile list(help->folder() + QStringLiteral("/messages.html"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QString links = QString::fromUtf8(list.readAll());
    // A sample of numbers, 0 among them, is followed from number to topic to page file. The file
    // must exist on disk and also be named in the list, as either one alone would leave a dead end
    // for the reader.
    for (int number : {0, 5, 11, 66, 337, 1001, 1016}) {
      const QString page = help->pageOf(CErrorDlg::helpTopicOf(number));
      QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
      // pageOf gives a path, so it is cut down to the bare file name before it is looked up in the
      // list.
      QVERIFY2(links.contains(QFileInfo(page).fileName()), qPrintable(page));
    }
    help->window()->close();
  }

  void errorMessageShowsAmpersandAndExplains() {
    QSignalSpy shown(app(), &CTARPOApp::errorBoxShown);
    auto result = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
      const QString tree = widgetTree(dialog);
      // The two ampersands differ in meaning: in the button's text it marks E as the mnemonic that
      // Alt+E uses below, while in the message it is an ordinary character that must arrive
      // unchanged.
      for (const char *expected :
           {"QLabel \"Error Code:\"", "QLineEdit#errorCode \"5\"",
            "QPlainTextEdit#errorText \"Rows & columns\"", "QPushButton#explain \"&Explain\""}) {
        if (!tree.contains(QLatin1String(expected))) return QStringLiteral("missing ") + expected;
      }
      if (dialog->windowTitle() != QStringLiteral("TARPO Error Message"))
        return dialog->windowTitle();
      for (const char *name : {"errorCode", "errorText"}) {
        auto *field = dialog->findChild<QWidget *>(QLatin1String(name));
        // QFontInfo describes the font actually in use, not the one asked for, so a proportional
        // substitute on a machine without the wanted font fails here.
        if (!QFontInfo(field->font()).fixedPitch())
          return QStringLiteral("%1 is not in the fixed font").arg(QLatin1String(name));
      }
      if (QString problem =
              screenshotProblem(dialog, QStringLiteral("error-message"), dialog->sizeHint());
          !problem.isEmpty()) {
        return problem;
      }
      QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
      HelpService *help = app()->help();
      if (!waitFor([help] { return help->window() && help->window()->isVisible(); }))
        return QStringLiteral("Explain opened no help");
      // 1756 is the topic that errorTopics expects for error 5, the number passed to ShowErrorBox
      // below.
      if (help->window()->source().fileName() != QStringLiteral("1756.html"))
        return help->window()->source().toString();
      help->window()->close();
      activate(dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    app()->ShowErrorBox(5, QStringLiteral("Rows & columns"));
    QCOMPARE(*result, QString());
    // The signal comes twice for one box, first with true and then with false, and both must have
    // been sent by the time ShowErrorBox returns.
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).first().toBool(), true);
    QCOMPARE(shown.at(1).first().toBool(), false);
  }

  // A long message wraps at the window's width: every word of it can be read without scrolling
  // sideways, and the window shows 60 characters of a line.
  void errorTextWraps() {
    // The text has 152 characters and no line break, so at 60 characters a line it needs more than
    // two lines but remains a single text block.
    const QString text = QStringLiteral(
        "The model could not be solved because the constraint named CAPACITY_LIMIT_OF_WAREHOUSE "
        "refers to a set member that does not exist in the set WAREHOUSES.");
    auto result = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
      auto *message = dialog->findChild<QPlainTextEdit *>(QStringLiteral("errorText"));
      const int sixty = message->fontMetrics().horizontalAdvance(QString(60, u'0'));
      if (message->viewport()->width() < sixty - 2 * message->document()->documentMargin())
        return QStringLiteral("viewport %1 < %2").arg(message->viewport()->width()).arg(sixty);
      if (message->horizontalScrollBar()->maximum() != 0)
        return QStringLiteral("scrolls sideways by %1")
            .arg(message->horizontalScrollBar()->maximum());
      // lineCount counts the laid-out lines of a block. As the message is one block, a count of 2
      // or more can come only from wrapping.
      if (message->document()->firstBlock().layout()->lineCount() < 2)
        return QStringLiteral("not wrapped");
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    app()->ShowErrorBox(9999, text);
    QCOMPARE(*result, QString());
  }

  void goToLineRefusesZeroAndGoesToBottom() {
    CGoToDlg dialog(nullptr, 1, 40, app()->help());
    auto result = whenModal<CGoToDlg>([](CGoToDlg *d) {
      if (QString problem = screenshotProblem(d, QStringLiteral("goto"), {300, 150});
          !problem.isEmpty()) {
        return problem;
      }
      auto *edit = d->findChild<QLineEdit *>(QStringLiteral("lineNumber"));
      // Selecting everything makes the typed digit replace the number in the field; otherwise it
      // could join the digits already there and form a valid line.
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("0"));
      // The nested driver is set up before Return is pressed, because that key is what brings up
      // the message box.
      auto refused = whenModal<QMessageBox>([](QMessageBox *box) {
        const QString text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
        return text == QStringLiteral("Please enter an integer between 1 and 40.") ? QString()
                                                                                   : text;
      });
      QTest::keyClick(edit, Qt::Key_Return);
      // An empty result means that the box appeared with the right wording; if the wait runs out,
      // the result itself is returned as the error.
      if (!waitFor([refused] { return refused->isEmpty(); })) return *refused;
      if (!d->isVisible()) return QStringLiteral("0 was accepted");
      activate(d);
      // Up and Down step within the range.
      QTest::keyClick(edit, Qt::Key_Up);
      // Two steps up from the refused 0 pass 1 and end at 2.
      QTest::keyClick(edit, Qt::Key_Up);
      if (edit->text() != QStringLiteral("2")) return QStringLiteral("Up gave ") + edit->text();
      QTest::keyClick(d, Qt::Key_B, Qt::AltModifier);
      if (!waitFor([d] { return !d->isVisible(); })) return QStringLiteral("Alt+B did not end it");
      return QString();
    });
    const int dialogResult = dialog.exec();
    // The driver's text is compared before the dialog's result code, since it names the step that
    // failed while a wrong code would only show that something did.
    QCOMPARE(*result, QString());
    QCOMPARE(dialogResult, int(QDialog::Accepted));
    QCOMPARE(dialog.line(), 40);
  }

  void goToLineAcceptsTypedLineWithEnterAndTopWithMouse() {
    CGoToDlg typed(nullptr, 1, 40, app()->help());
    auto result = whenModal<CGoToDlg>([](CGoToDlg *d) {
      auto *edit = d->findChild<QLineEdit *>(QStringLiteral("lineNumber"));
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("12"));
      // Qt has separate codes for the keypad's Enter (Key_Enter) and the main Return key; the test
      // above presses Return, this one covers the other.
      QTest::keyClick(edit, Qt::Key_Enter);
      return QString();
    });
    const int typedResult = typed.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(typedResult, int(QDialog::Accepted));
    QCOMPARE(typed.line(), 12);

    CGoToDlg clicked(nullptr, 30, 40, app()->help());
    result = whenModal<CGoToDlg>([](CGoToDlg *d) {
      QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("top")), Qt::LeftButton);
      return QString();
    });
    const int clickedResult = clicked.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(clickedResult, int(QDialog::Accepted));
    QCOMPARE(clicked.line(), 1);
  }

  void databaseUserIsStoredAndShownAgain() {
    // Both dialogs of this test work on the engine's own state: the first writes to it when
    // accepted, and the second is filled from it.
    TPOTYPE *state = app()->engine().state();
    CDBUserDlg first(state, app()->help());
    auto result = whenModal<CDBUserDlg>([](CDBUserDlg *d) {
      auto *user = d->findChild<QLineEdit *>(QStringLiteral("userId"));
      auto *password = d->findChild<QLineEdit *>(QStringLiteral("password"));
      if (password->echoMode() != QLineEdit::Password) return QStringLiteral("password shown");
      user->setFocus();
      QTest::keyClicks(user, QStringLiteral("modeller"));
      QTest::keyClick(d, Qt::Key_Tab);
      if (!password->hasFocus()) return QStringLiteral("Tab did not reach the password");
      // One character more than the field takes is typed: of 128 only 127 may stay, and the same
      // 127 must then be found in DBPASSWD.
      QTest::keyClicks(password, QString(128, u's'));
      if (password->text().size() != 127) return QStringLiteral("128th character taken");
      if (QString problem = screenshotProblem(d, QStringLiteral("dbuser"), {300, 130});
          !problem.isEmpty()) {
        return problem;
      }
      QTest::keyClick(password, Qt::Key_Return);
      return QString();
    });
    const int firstResult = first.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(firstResult, int(QDialog::Accepted));
    QCOMPARE(QByteArray(state->DBUSERID), QByteArray("modeller"));
    // QByteArray reads up to the terminating zero, so this comparison checks the stored length as
    // well as the characters.
    QCOMPARE(QByteArray(state->DBPASSWD), QByteArray(127, 's'));

    CDBUserDlg again(state, app()->help());
    result = whenModal<CDBUserDlg>([](CDBUserDlg *d) {
      if (d->findChild<QLineEdit *>(QStringLiteral("userId"))->text() != QStringLiteral("modeller"))
        return QStringLiteral("user id not shown again");
      if (!d->findChild<QLineEdit *>(QStringLiteral("password"))->text().isEmpty())
        return QStringLiteral("password shown back");
      QTest::keyClick(d, Qt::Key_Escape);
      return QString();
    });
    const int againResult = again.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(againResult, int(QDialog::Rejected));
    // The second dialog was cancelled with an empty password field, which must not wipe the stored
    // password.
    QCOMPARE(QByteArray(state->DBPASSWD), QByteArray(127, 's'));
  }

  void aboutShowsVersionsAndClosesWithEnter() {
    auto result = whenModal<CAboutDlg>([](CAboutDlg *d) {
      const QString tree = widgetTree(d);
      for (const char *expected :
           {"QLabel#programVersion \"Tarpo 12.0 (test build)\"", "QLabel \"API Version:\"",
            "QLineEdit#apiVersion \"6.1.1.0\"", "QLabel \"Config Location:\"",
            "QLineEdit#configLocation \"/etc/tarpo/TARPO.CNF\"",
            "QLabel#updateNote \"No update service is configured: AutoUpdate finds nothing "
            "new.\""}) {
        if (!tree.contains(QLatin1String(expected))) return QStringLiteral("missing ") + expected;
      }
      if (QString problem = screenshotProblem(d, QStringLiteral("about"), d->sizeHint());
          !problem.isEmpty()) {
        return problem;
      }
      QTest::keyClick(d, Qt::Key_Return);
      return QString();
    });
    app()->OnAppAbout();
    QCOMPARE(*result, QString());
  }

  void responseDialogTakesAtMost199Characters() {
    CGetrspDlg dialog(QStringLiteral("Name of the output file?"));
    auto result = whenModal<CGetrspDlg>([](CGetrspDlg *d) {
      if (d->windowTitle() != QStringLiteral("Tarpo")) return d->windowTitle();
      auto *answer = d->findChild<QLineEdit *>(QStringLiteral("answer"));
      QTest::keyClicks(answer, QStringLiteral("out.txt"));
      if (QString problem = screenshotProblem(d, QStringLiteral("response"), {300, 110});
          !problem.isEmpty()) {
        return problem;
      }
      // The field already holds the 7 characters of "out.txt", so of the 200 typed here 192 fit
      // before the limit of 199. The screenshot is taken earlier, while the answer is still short.
      QTest::keyClicks(answer, QString(200, u'x'));
      if (answer->text().size() != 199) return QStringLiteral("more than 199 characters taken");
      QTest::keyClick(answer, Qt::Key_Return);
      return QString();
    });
    const int dialogResult = dialog.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(dialogResult, int(QDialog::Accepted));
    // The driver has already checked the length; the prefix shows that the limit cuts off the end
    // of the answer and keeps its beginning.
    QVERIFY(dialog.answer().startsWith(QStringLiteral("out.txt")));

    CGetrspDlg cancelled(QStringLiteral("Continue?"));
    result = whenModal<CGetrspDlg>([](CGetrspDlg *d) {
      QTest::keyClick(d, Qt::Key_C, Qt::AltModifier);
      return waitFor([d] { return !d->isVisible(); }) ? QString() : QStringLiteral("Alt+C");
    });
    const int cancelledResult = cancelled.exec();
    QCOMPARE(*result, QString());
    QCOMPARE(cancelledResult, int(QDialog::Rejected));
  }
};

// The moc include has to stay below the class: the class is defined in this source file, and the
// generated code needs its full definition.
GUI_TEST_MAIN(DialogsTest)
#include "tst_gui_dialogs.moc"
