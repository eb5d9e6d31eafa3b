/*
 * Builds five small dialogs in code: program information, database login, engine error, go to line
 * and a one-line answer. The constructors create the widgets, give them object names and connect
 * the buttons to accept, reject or a help topic. Two dialogs override accept: the login dialog
 * stores its fields in the engine there, and the go-to dialog refuses a line number out of range
 * and stays open. The helpers at the top keep buttons, read-only fields and help links alike
 * across the dialogs.
 */
#include "gui/small_dialogs.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "gui/gui_helpers.h"
#include "gui/help_service.h"
#include "gui/update_check.h"
#include "tarpf.h"

namespace {

// Size in bytes of a user or password buffer, with its terminating null, so at most 127 bytes are
// text.
constexpr int kDbFieldCapacity = 128;

// A button of our own text in the box (no theme icon, so that every platform draws it alike).
QPushButton *addButton(QDialogButtonBox *box, const QString &text,
                       QDialogButtonBox::ButtonRole role, const char *name) {
  QPushButton *button = box->addButton(text, role);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(QIcon());
  // Enter means the default button only (OK), never the button that last had the focus.
  button->setAutoDefault(false);
  return button;
}

QLineEdit *readOnlyField(const QString &text, const char *name) {
  // Created without a parent; the dialog becomes its owner when the layout holding it is
  // installed.
  auto *field = new QLineEdit(text);
  field->setObjectName(QString::fromLatin1(name));
  field->setReadOnly(true);
  return field;
}

void connectHelp(QPushButton *button, HelpService *help, int topic) {
  // The button is also the context object, so the connection ends with it. The lambda keeps the
  // bare help pointer, which must therefore outlive the dialog; with a null pointer the click does
  // nothing.
  QObject::connect(button, &QPushButton::clicked, button, [help, topic] {
    if (help) help->showTopic(topic);
  });
}

}  // namespace

CAboutDlg::CAboutDlg(const AboutTexts &texts, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QStringLiteral("About Tarpo"));
  auto *title = new QLabel(texts.programVersion);
  title->setObjectName(QStringLiteral("programVersion"));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("API Version:"), readOnlyField(texts.apiVersion, "apiVersion"));
  // The whole location shows, however long.
  QLineEdit *location = readOnlyField(texts.configLocation, "configLocation");
  // The width is measured from the text in the field's own font, with 16 pixels added so that the
  // text does not fill the field edge to edge.
  location->setMinimumWidth(location->fontMetrics().horizontalAdvance(texts.configLocation) + 16);
  form->addRow(QStringLiteral("Config Location:"), location);
  auto *buttons = new QDialogButtonBox;
  addButton(buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "ok")->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto *updates = new QLabel(QLatin1String(kUpdateCheckNote));
  updates->setObjectName(QStringLiteral("updateNote"));
  updates->setWordWrap(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(form);
  layout->addWidget(updates);
  layout->addWidget(buttons);
}

CDBUserDlg::CDBUserDlg(TPOTYPE *state, HelpService *help, QWidget *parent)
    : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("dbUserDialog"));
  setWindowTitle(QStringLiteral("Database User Info"));
  char user[kDbFieldCapacity] = {};
  char password[kDbFieldCapacity] = {};
  const int32_t get = 0;
  // The same engine routine reads and writes; the first argument after the state chooses, 0 here
  // to fetch and 1 in accept to store. The buffers start zeroed, so they hold empty texts if
  // nothing is written to them.
  DBUSER(state_, &get, user, &kDbFieldCapacity, password, &kDbFieldCapacity);
  userId_ = new QLineEdit(QString::fromLocal8Bit(user));
  userId_->setObjectName(QStringLiteral("userId"));
  password_ = new QLineEdit(QString::fromLocal8Bit(password));
  password_->setObjectName(QStringLiteral("password"));
  password_->setEchoMode(QLineEdit::Password);
  // This limit counts characters, while the engine's buffers count bytes. A character can take
  // several bytes in the local encoding, which is why accept cuts the converted text again.
  for (QLineEdit *field : {userId_, password_}) field->setMaxLength(kDbFieldCapacity - 1);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("User ID:"), userId_);
  form->addRow(QStringLiteral("Password:"), password_);
  auto *buttons = new QDialogButtonBox;
  addButton(buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "ok")->setDefault(true);
  addButton(buttons, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, "cancel");
  connectHelp(addButton(buttons, QStringLiteral("&Help"), QDialogButtonBox::HelpRole, "help"), help,
              kHelpTopic);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Cancel goes straight to reject, so edited fields are dropped and the engine keeps the values
  // it had.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void CDBUserDlg::accept() {
  // The cut comes after the conversion because the limit is in bytes: 127 characters of two bytes
  // each would make 254.
  QByteArray user = userId_->text().toLocal8Bit().left(kDbFieldCapacity - 1);
  QByteArray password = password_->text().toLocal8Bit().left(kDbFieldCapacity - 1);
  const int32_t store = 1;
  DBUSER(state_, &store, user.data(), &kDbFieldCapacity, password.data(), &kDbFieldCapacity);
  // The password does not stay behind in this dialog's memory.
  std::fill(password.begin(), password.end(), '\0');
  password_->clear();
  QDialog::accept();
}

CErrorDlg::CErrorDlg(int number, const QString &text, HelpService *help, QWidget *parent)
    : QDialog(parent), number_(number) {
  setObjectName(QStringLiteral("errorDialog"));
  setWindowTitle(QStringLiteral("TARPO Error Message"));
  auto *code = readOnlyField(QString::number(number_), "errorCode");
  auto *message = new QPlainTextEdit(text);
  message->setObjectName(QStringLiteral("errorText"));
  message->setReadOnly(true);
  // Long messages wrap at the window's width, which shows a line of the fixed font's 60
  // characters; the window can be made larger.
  message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The fixed font must be set before the width is measured below, or the 60 characters would be
  // counted in the default font.
  SetFixedFont(code);
  SetFixedFont(message);
  message->setMinimumWidth(message->fontMetrics().horizontalAdvance(QString(60, u'0')));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Error Code:"), code);
  form->addRow(QStringLiteral("Error Text:"), message);
  auto *buttons = new QDialogButtonBox;
  addButton(buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "ok")->setDefault(true);
  // The topic is worked out once, from the number given to the constructor. The button has the
  // help role, so a click does not close the dialog.
  connectHelp(addButton(buttons, QStringLiteral("&Explain"), QDialogButtonBox::HelpRole, "explain"),
              help, helpTopicOf(number_));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Maps an error number to its help topic in two ranges with different offsets: 11 gives 11 + 1751
// = 1762, and 1001 gives 1001 + 1079 = 2080. The general message 9999 has a topic of its own, so
// it must be tested before the last return, which would make it 11078.
int CErrorDlg::helpTopicOf(int number) {
  constexpr int kGeneralMessage = 9999;
  if (number <= 1000) return number + 1751;
  if (number == kGeneralMessage) return 2096;
  return number + 1079;
}

// The line count is raised to at least 1, so an empty text still has a line to go to and the range
// 1 to lineCount_ used in accept and eventFilter is not empty.
CGoToDlg::CGoToDlg(QWidget *parent, int line, int lineCount, HelpService *help)
    : QDialog(parent), line_(line), lineCount_(std::max(lineCount, 1)) {
  setObjectName(QStringLiteral("goToDialog"));
  setWindowTitle(QStringLiteral("Go To Line"));
  edit_ = new QLineEdit(QString::number(line_));
  edit_->setObjectName(QStringLiteral("lineNumber"));
  // The validator only restrains typing. It lets 0 through, and the field can also be left empty,
  // so accept makes the binding check.
  edit_->setValidator(new QIntValidator(0, lineCount_, edit_));
  // The filter sees the key presses before the line edit does, which lets eventFilter take over
  // the arrow keys.
  edit_->installEventFilter(this);
  auto *prompt = new QLabel(QStringLiteral("Go to line number:"));
  prompt->setBuddy(edit_);
  // The buttons in a column of their own, in this order (a button box would sort them by role).
  auto *buttons = new QVBoxLayout;
  // Adds buttons from top to bottom in the order of the calls, so moving a call moves the button.
  // They get their parent when the column joins the dialog's layout.
  auto button = [buttons](const QString &text, const char *name) {
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton *ok = button(QStringLiteral("OK"), "ok");
  ok->setDefault(true);
  QPushButton *cancel = button(QStringLiteral("&Cancel"), "cancel");
  QPushButton *top = button(QStringLiteral("&Top"), "top");
  QPushButton *bottom = button(QStringLiteral("&Bottom"), "bottom");
  connectHelp(button(QStringLiteral("&Help"), "help"), help, kHelpTopic);
  buttons->addStretch();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Top and Bottom do not merely fill in the field; they also close the dialog through finishWith.
  connect(top, &QPushButton::clicked, this, [this] { finishWith(1); });
  connect(bottom, &QPushButton::clicked, this, [this] { finishWith(lineCount_); });
  auto *fields = new QVBoxLayout;
  fields->addWidget(prompt);
  fields->addWidget(edit_);
  fields->addStretch();
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  edit_->selectAll();
}

void CGoToDlg::accept() {
  bool none = false;
  bool error = false;
  const int line = ParseIntText(edit_->text(), &none, &error);
  // On an empty, unreadable or out-of-range entry the dialog stays open with the text selected for
  // retyping. line_ changes only after this check, so a cancelled dialog still holds the line it
  // was opened with.
  if (none || error || line < 1 || line > lineCount_) {
    QMessageBox::warning(
        this, QStringLiteral("Tarpo"),
        QStringLiteral("Please enter an integer between 1 and %1.").arg(lineCount_));
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  line_ = line;
  QDialog::accept();
}

bool CGoToDlg::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const int step = key == Qt::Key_Up ? 1 : -1;
      // Up adds 1 and Down subtracts 1, held within 1 to lineCount_: in a text of 10 lines, Up at
      // 10 stays at 10. Text that is no number counts as 0, so both keys then lead to 1.
      edit_->setText(QString::number(std::clamp(edit_->text().toInt() + step, 1, lineCount_)));
      edit_->selectAll();
      // Returning true keeps the key from the line edit, which would otherwise handle it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CGoToDlg::finishWith(int line) {
  // The number goes through the field so that accept applies the same check and sets line_ in one
  // place. Both callers pass a value within the range.
  edit_->setText(QString::number(line));
  accept();
}

CGetrspDlg::CGetrspDlg(const QString &prompt, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("responseDialog"));
  setWindowTitle(QStringLiteral("Tarpo"));
  auto *label = new QLabel(prompt);
  label->setObjectName(QStringLiteral("prompt"));
  // Without this QLabel would guess the format, and a prompt containing something like a tag could
  // be drawn as rich text instead of as written.
  label->setTextFormat(Qt::PlainText);
  answer_ = new QLineEdit;
  answer_->setObjectName(QStringLiteral("answer"));
  answer_->setMaxLength(kMaxAnswer);
  auto *buttons = new QDialogButtonBox;
  addButton(buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "ok")->setDefault(true);
  addButton(buttons, QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole, "cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(answer_);
  layout->addWidget(buttons);
}

// Reads the field as it stands, after Cancel too, so the caller has to look at the dialog's result
// to know whether the answer was given.
QString CGetrspDlg::answer() const {
  return answer_->text();
}
