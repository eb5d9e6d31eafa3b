// CNextBestDlg, the modeless "K-Best Solution Selection" window: after a run that kept several
// integer solutions the engine shows it (SELECTMULTIMIPSOLUTION). It lists each kept solution
// with its objective and the value of a trade-off variable chosen in its combo box; View writes
// the solution reports of the selected lines, Select makes the one selected line the model's
// solution and ends the run with its reports. Made at start-up with the main frame as its
// parent; its contents are rebuilt at every showing, and only the last trade-off name is kept.
#ifndef GUI_NEXT_BEST_WINDOW_H
#define GUI_NEXT_BEST_WINDOW_H

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class CTextDoc;
class QComboBox;
class QListWidget;
class QPushButton;

class CNextBestDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 131072 + 300;

  explicit CNextBestDlg(QWidget *parent = nullptr);

  // The model document whose run kept the solutions.
  void setDocument(CTextDoc *document);
  CTextDoc *document() const;
  // What View runs: the solution reports of the document for the chosen solutions (their
  // numbers from 0), each made current in turn.
  using SolutionViewer = std::function<void(CTextDoc *, const std::vector<int> &)>;
  void setSolutionViewer(SolutionViewer viewer) { viewer_ = std::move(viewer); }

  // One line of the list: the solution's number, its objective and, when known, its trade-off
  // value (else "N/A").
  static QString SolutionLine(int number, double objective, const double *tradeoff);

  // Empties and fills the window from the engine: the scalar names, the solutions' lines, the
  // buttons.
  void Initialise();
  void OnView();
  void OnSelect();
  QComboBox *tradeoffBox() const { return tradeoff_; }
  QListWidget *solutionList() const { return list_; }
  QPushButton *viewButton() const { return view_; }
  QPushButton *selectButton() const { return select_; }

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void FillSolutionList();
  void OnTradeoffChanged();
  void UpdateButtons();
  // The document is still open; otherwise the engine reports it and the window is cancelled.
  bool documentStillOpen();

  QPointer<CTextDoc> document_;
  SolutionViewer viewer_;
  QComboBox *tradeoff_;
  QListWidget *list_;
  QPushButton *view_;
  QPushButton *select_;
  QString lastTradeoff_;
  std::vector<double> objectives_;
  std::vector<double> tradeoffs_;
  int restoreAfterView_ = 1;
  bool filling_ = false;
};

#endif
