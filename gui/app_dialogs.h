// The small dialogs of the application and model commands: "File New" (the kind of a new
// document), "View Formulation" (the rows the Look command lists) and the page break of long
// output ("...&More..."). Each works from the keyboard alone, with the button texts set here.
#ifndef GUI_APP_DIALOGS_H
#define GUI_APP_DIALOGS_H

#include <QDialog>
#include <QPoint>
#include <QString>

class HelpService;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "File New": five kinds of document in a list; OK (or a double click on a line) chooses the
// selected line, Cancel none.
class CFileNewDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 169;
  static constexpr int kChoiceCount = 5;
  // The line first selected is |1 - fileFormat| (FILFMT 1 the rich model, 0 the text model).
  CFileNewDlg(int fileFormat, HelpService *help, QWidget *parent = nullptr);

  // The chosen line (0 to 4), or -1 when none was chosen.
  int choice() const { return choice_; }
  // The document kind the New command makes for a line.
  static int KindOfChoice(int index);

  void accept() override;
  void reject() override;

 protected:
  // The list has the focus when the dialog opens.
  void showEvent(QShowEvent *event) override;

 private:
  QListWidget *list_;
  int choice_ = -1;
};

// "View Formulation": all rows, or a range of them. The range's fields step with Up and Down
// within the model's line count; OK refuses a row outside 1 to 100,000,000 with the range and
// keeps the dialog open. Kept by its model document, so the choice stays for the next showing.
class CLOOKDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 157;
  static constexpr int kLargestRow = 100000000;

  CLOOKDlg(HelpService *help, QWidget *parent = nullptr);

  // Shows the dialog with the rows and choice kept; the arrows step within 1..lineCount.
  // QDialog::Accepted after OK.
  int Run(int lineCount);
  void accept() override;

  int beginRow = 1;
  int endRow = 1;
  int rowsChoice = 0;  // 0 all, 1 selected

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void applyRowsChoice();
  bool readRow(QLineEdit *edit, int *row);

  QRadioButton *all_;
  QRadioButton *selected_;
  QGroupBox *range_;
  QLineEdit *begin_;
  QLineEdit *end_;
  int lineCount_ = 1;
};

// The page break of long output: one default button that lets the output go on. The object
// lives as long as the program; each break shows it again where it was last closed.
class CMoreDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CMoreDlg(QWidget *parent = nullptr);
  // Shows the window modally until its button is pressed.
  void Pause();
  void accept() override;
  bool placementSaved() const { return placementSaved_; }

 private:
  QPoint placement_;
  bool placementSaved_ = false;
};

#endif
