#ifndef KXQFILEEDITBOX_H
#define KXQFILEEDITBOX_H

#include <QWidget>

class KxQLineEdit;
class KxQPushButton;

/// A file-name field: a line edit and a "..." button that opens the file
/// dialog over the local disk. Reports the path on every change, or once
/// when the field is left after typing.
class KxQFileEditBox : public QWidget
{
  Q_OBJECT

public:
  /// Code of the posted event that reports a typed path.
  enum
  {
    SIGNAL_TEXT_EDITED = 34987,
    SIGNAL_CHOOSE = 34986
  };

  /// dialogType: 0 an open dialog, 1 a save dialog, else neither (its
  /// button reads "Save").
  KxQFileEditBox(const QString &filePathName, const QString &defaultPath, const QString &filters,
                 int dialogType, const QString &caption, QWidget *parent = nullptr,
                 const char *name = nullptr, int charWidth = 0, bool isReportAtOnce = true);
  ~KxQFileEditBox() override;

  virtual QString filePathName();

  KxQLineEdit *lineEdit() const { return myLineEdit; }
  KxQPushButton *chooseButton() const { return myChooseButton; }

  bool eventFilter(QObject *watched, QEvent *event) override;

signals:
  void filePathNameChanged(const QString &name);

public slots:
  virtual void setFilePathName(const QString &name);
  virtual void handleChooseButtonClicked();

protected slots:
  virtual void handleTextChanged(const QString &text);

protected:
  void customEvent(QEvent *event) override;
  /// The local chooser of the choose button.
  void chooseLocalFile();

  QString myDefaultPath;
  QString myFilters;
  int myDialogType;
  QString myCaption;
  KxQLineEdit *myLineEdit;
  KxQPushButton *myChooseButton;
  bool myIsModified;
};

#endif // KXQFILEEDITBOX_H
