// The small modal dialogs through which the engine asks the user something while a model runs
// (pause, runtime input, @WARN) or through which a model-window command collects its settings
// (scenario index, solution report or graph, window tiling, the warning before a save as plain
// text). Each works from the keyboard alone: mnemonics, Enter for the default button, Escape
// for Cancel. Invalid input keeps the dialog open with a message and the field selected.
#ifndef GUI_REQUEST_DIALOGS_H
#define GUI_REQUEST_DIALOGS_H

#include <QDialog>
#include <QRect>
#include <QString>
#include <functional>

class HelpService;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QRadioButton;

// "Tarpo Pause": Resume gives 0, Interrupt (or Escape) 1. The window keeps the place where the
// user left it for the next pause.
class CPauseDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kDefaultText[] =
      "Tarpo has encountered a pause commmand.  Please press the Resume button to proceed.";
  explicit CPauseDlg(QWidget *parent = nullptr);

  // Shows the text (the default text when empty) and returns the result.
  int Pause(const QString &text);
  void done(int code) override;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  QLabel *text_;
  QRect placement_;
  bool placementValid_ = false;
};

// "Tarpo Runtime Input": a value for the named model object. OK with a number ends with status
// 0; Cancel gives status 1.
class CRuntimeDataDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kPrompt[] = "Please input a value for:";
  static constexpr char kInitialPrompt[] = "Please input an initial value for:";
  static constexpr char kNotNumber[] = "Please enter a number.";
  // mode 2 asks for an initial value.
  CRuntimeDataDlg(const QString &name, int mode, QWidget *parent = nullptr);

  double value() const { return value_; }
  void accept() override;

 private:
  QLineEdit *edit_;
  double value_ = 0.0;
};

// "Tarpo Warning": the @WARN text; OK lets the run go on, Cancel halts it.
class CWarnDlg : public QDialog {
  Q_OBJECT

 public:
  CWarnDlg(const QString &text, QWidget *parent = nullptr);
};

// "Generate Scenario": the scenario index, 1 or more, or 0 typed as a none word. Up and Down
// (keys or arrows) step it, never below 1.
class CScenarioDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kBadIndex[] =
      "Input a positive integer corresponding to the scenario index.";
  CScenarioDlg(int index, QWidget *parent = nullptr);

  int index() const { return index_; }
  void accept() override;
  // Steps the index by `delta` when the text reads, never below 1.
  void step(int delta);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool readIndex(int *index) const;

  QLineEdit *edit_;
  int index_;
};

// "Solution Report or Graph": the attribute or row to report, text or graph, and for a graph its
// kind, values, labels and the bounds of the keys. Kept by its model window, so every setting
// stays for the next showing.
class CSolutionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 150;
  static constexpr char kBadLower[] = "Input a number or 'None' for a lower bound.";
  static constexpr char kBadUpper[] = "Input a number or 'None' for an upper bound.";
  enum Output { kText = 0, kGraph = 1 };

  // `fillNames` fills the combo box with the model's names (scalars, attributes, rows).
  CSolutionDlg(std::function<void(QComboBox *)> fillNames, HelpService *help,
               QWidget *parent = nullptr);

  // Fills the controls from the fields and shows the dialog; QDialog::Accepted after OK.
  int Run();
  void accept() override;

  double upperBound = 0.0;
  double lowerBound = 0.0;
  QString noneWord;
  QString name;
  int nonzerosOnly = 0;
  QString headerText;
  int outputType = kText;
  int graphType = 0;
  int values = 0;
  int includeLabels = 1;
  QString lowerText;
  QString upperText;

 private:
  void loadControls();
  void readControls();
  void enableGraphControls();
  // The bound typed in `edit`: `none` for the none word or an empty text; false when the text is
  // no number or has characters after it.
  bool readBound(QLineEdit *edit, double none, double *bound) const;

  std::function<void(QComboBox *)> fillNames_;
  QComboBox *names_;
  QCheckBox *nonzeros_;
  QLineEdit *header_;
  QButtonGroup *output_;
  QButtonGroup *graph_;
  QButtonGroup *values_;
  QCheckBox *labels_;
  QLineEdit *lower_;
  QLineEdit *upper_;
  QList<QWidget *> graphControls_;
};

// "Tile Windows": horizontal (0) or vertical; no choice made tiles vertically. Kept by the
// program, so the style stays for the next showing.
class CTileDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 155;
  CTileDlg(HelpService *help, QWidget *parent = nullptr);

  int style() const { return style_; }
  void accept() override;
  // Tiles the enabled windows of the area in the chosen style.
  void tile(QMdiArea *area) const;

 private:
  QButtonGroup *styles_;
  int style_ = -1;
};

// Horizontal: one window above the other across the whole width; otherwise side by side.
// Disabled windows keep their place.
void TileSubWindows(QMdiArea *area, bool horizontal);

// "Text Format Warning" before a model is saved as plain text: "Save As Text" gives 1 and
// reads the check box, Cancel gives 0.
class CTextWarnDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kText[] =
      "Saving a document in ASCII text format will result in the loss of any special formatting "
      "and external links!";
  explicit CTextWarnDialog(QWidget *parent = nullptr);

  bool dontShowAgain() const { return dontShowAgain_; }
  void accept() override;

 private:
  QCheckBox *check_;
  bool dontShowAgain_ = false;
};

// Asks before a save as text while *warningOn; true when the save goes on. After "Save As Text"
// with the box ticked the warning is off for the rest of the session.
bool ConfirmTextSave(QWidget *parent, bool *warningOn);

#endif
