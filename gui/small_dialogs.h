// The small dialogs of the graphical program: About, Database User Info, the error window, Go To
// Line and the free-text question. Each works from the keyboard alone: mnemonics on its buttons,
// Enter for the default button and Escape to cancel. Button texts are set here, not taken from
// the platform theme, so that every platform shows the same dialog.
#ifndef GUI_SMALL_DIALOGS_H
#define GUI_SMALL_DIALOGS_H

#include <QDialog>
#include <QString>

class HelpService;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct TPOTYPE;

// What the About box shows.
struct AboutTexts {
  QString programVersion;  // "Tarpo 12.0 ..."
  QString apiVersion;      // the solver library's version
  QString configLocation;  // where the configuration file was found
};

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  CAboutDlg(const AboutTexts &texts, QWidget *parent = nullptr);
};

// The user id and password the engine keeps for the database link: read from the engine when
// built; OK stores both, Cancel nothing. Each field takes at most 127 characters; the password
// is masked and never read back from the engine.
class CDBUserDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 203;
  CDBUserDlg(TPOTYPE *state, HelpService *help, QWidget *parent = nullptr);

  void accept() override;

 private:
  TPOTYPE *state_;
  QLineEdit *userId_;
  QLineEdit *password_;
};

// "TARPO Error Message": the message number and its text, shown as they are ('&' included) in
// the fixed font; Explain opens the message's help topic.
class CErrorDlg : public QDialog {
  Q_OBJECT

 public:
  CErrorDlg(int number, const QString &text, HelpService *help, QWidget *parent = nullptr);
  // Topic of a message: number + 1,751 up to 1,000, 2,096 for 9,999, else number + 1,079.
  static int helpTopicOf(int number);

 private:
  int number_;
};

// "Go To Line": a line number from 1 to the line count; Top and Bottom end with the first and
// the last line. Up and Down step the number within the range; OK with a number outside it shows
// the range and keeps the dialog open.
class CGoToDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 134;
  CGoToDlg(QWidget *parent, int line, int lineCount, HelpService *help);

  int line() const { return line_; }
  void accept() override;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void finishWith(int line);

  int line_;
  int lineCount_;
  QLineEdit *edit_;
};

// The engine's free-text question, titled "Tarpo": the prompt and an answer of at most 199
// characters.
class CGetrspDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxAnswer = 199;
  CGetrspDlg(const QString &prompt, QWidget *parent = nullptr);
  QString answer() const;

 private:
  QLineEdit *answer_;
};

#endif
