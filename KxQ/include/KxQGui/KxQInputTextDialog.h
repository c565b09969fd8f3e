#ifndef KXQINPUTTEXTDIALOG_H
#define KXQINPUTTEXTDIALOG_H

#include <QDialog>
#include <QLineEdit>

class KxQLabel;
class KxQLineEdit;
class KxQPushButton;

/// Asks for one line of text: a caption beside or above a line edit, OK and
/// Cancel; OK may be held back while the field is empty.
class KxQInputTextDialog : public QDialog
{
  Q_OBJECT

public:
  KxQInputTextDialog(const QString &caption, const QString &label,
                     QLineEdit::EchoMode mode = QLineEdit::Normal, const QString &text = QString(),
                     bool isSideBySide = true, bool isTextRequired = false, int maxLength = 0,
                     QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQInputTextDialog() override;

  /// Runs a dialog modally: the text when accepted, a null string otherwise.
  static QString getText(const QString &caption, const QString &label, bool *ok = nullptr,
                         QWidget *parent = nullptr, const char *name = nullptr,
                         QLineEdit::EchoMode mode = QLineEdit::Normal,
                         const QString &text = QString(), bool isSideBySide = true,
                         bool isTextRequired = false, int maxLength = 0);

  KxQLineEdit *lineEdit() const { return myLineEdit; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }

public slots:
  virtual void handleTextChanged(const QString &text);

private:
  KxQLabel *myLabel;
  KxQLineEdit *myLineEdit;
  KxQPushButton *myOkButton;
  KxQPushButton *myCancelButton;
};

#endif // KXQINPUTTEXTDIALOG_H
