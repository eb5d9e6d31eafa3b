// The options sheet "Tarpo Options": the modal sheet of nine pages through which the user reads
// and changes the engine's parameter table. Every page reads the engine values afresh for each
// load, comparison and store (RETTOLS) and sends the whole table back when it stores (RECTOLS);
// Save also writes the configuration file (PUTCONFIG). OK and Apply store every page, Default
// shows the defaults without storing them, Cancel closes without storing.
#ifndef GUI_OPTIONS_SHEET_H
#define GUI_OPTIONS_SHEET_H

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "gui/options_context.h"

class COptionsPage;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The sheet. Its pages are built and loaded when it is made; it opens on the page shown last.
class COptionsPropertySheet : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kInvalidFieldText[] = "The selected field contains an invalid value.";
  static constexpr char kSaveForMemoryText[] =
      "You will need to save your\noptions and restart Tarpo to\nhave the new memory limit "
      "take\naffect.\n\nSave your options now?";
  static constexpr char kRestartText[] =
      "You must restart Tarpo to have\nthe new memory limit take affect.";
  // The sheet's size: wide enough for the nine tabs in one row; the six buttons of its bottom
  // row share the width. Over a narrower main window the sheet keeps within it, down to the width
  // its widest page needs, and its tabs scroll.
  static constexpr int kWidth = 980;
  static constexpr int kHeight = 560;

  COptionsPropertySheet(const OptionsSheetContext &context, QWidget *parent = nullptr);

  // The pages in tab order.
  const std::vector<COptionsPage *> &pages() const { return pages_; }

  // Stores the pages in their storing order; at the first invalid field that page is shown with
  // the field selected and the invalid-value message, the later pages stay unstored, and the
  // result is false.
  bool StoreAllPages();
  void OnOK();
  void OnApplyNow();
  // Stores every page and writes the configuration file; false when either failed.
  bool OnSave();
  void OnDefault();
  void done(int result) override;

 private:
  void buildButtons();
  // The width within the parent's window and the pages' needs; the buttons share it.
  int fittedWidth() const;
  void fitButtons(int width);
  void addPageKeys();
  void ShowInvalidField(COptionsPage *page, QLineEdit *field);
  void UpdateButtons();
  bool WriteConfiguration();
  // The pages in the order in which OK, Apply and Save store them, and Default reloads them.
  std::vector<COptionsPage *> inStoringOrder() const;
  std::vector<COptionsPage *> inDefaultOrder() const;

  OptionsSheetContext context_;
  QTabWidget *tabs_;
  std::vector<COptionsPage *> pages_;
  QPushButton *apply_ = nullptr;
  QPushButton *save_ = nullptr;
  QPushButton *default_ = nullptr;
  std::vector<QPushButton *> buttons_;
};

// The Options command: runs the sheet modally over `parent` (may be null) and returns
// QDialog::Accepted after OK, QDialog::Rejected after Cancel. Values stored by Apply or Save
// stay in the engine either way.
int RunOptionsSheet(QWidget *parent, const OptionsSheetContext &context);

#endif
