#ifndef KXQMESSAGEBOX_H
#define KXQMESSAGEBOX_H

#include <QDialog>
#include <QPixmap>

class QMessageBox;
class QPushButton;
class QTimer;
class KxQCheckBox;
class KxQLabel;
class KxQPushButton;
class KxQPushButtonBar;

/// The client's message box: an icon, a word-wrapped message, an optional
/// "Do not show this message again" check box and up to three buttons in a
/// centred row. With auto close (the default) a click ends the box with the
/// button's number; without it a click only reports the button and locks
/// the box until its owner closes it (at once, or 2.5 s after startClose).
class KxQMessageBox : public QDialog
{
  Q_OBJECT

public:
  enum
  {
    MAX_BUTTON_COUNT = 3
  };

  KxQMessageBox(bool hasCheckBox, QWidget *parent = nullptr, const char *name = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
  explicit KxQMessageBox(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQMessageBox() override;

  /// The task-bar entry of the main widget asks for attention until the
  /// application comes to the front, when no application window is active.
  static void flashMainWindow();
  /// Ends that request, under the same condition.
  static void stopFlashMainWindow();

  /// The texts of a question's Yes and No answers, with the key letters the
  /// standard buttons carry (Alt+Y, Alt+N).
  static QString yesText();
  static QString noText();

  struct YesNoButtons
  {
    QPushButton *yes;
    QPushButton *no;
  };
  /// Gives a question the standard Yes and No buttons; default and escape
  /// buttons are the caller's to set.
  static YesNoButtons addYesNoButtons(QMessageBox &box);

  virtual bool isAutoClose();
  virtual void setAutoClose(bool isAutoClose);
  virtual QString text();
  virtual void setText(const QString &text);
  virtual void setTextFormat(Qt::TextFormat format);
  /// A QMessageBox::Icon value: 1 information, 2 warning, 4 question.
  virtual int icon();
  virtual void setIcon(int icon);
  virtual void setIconPixmap(const QPixmap &pixmap);
  virtual void setDefaultButton(int button);
  virtual void setEscapeButton(int button);
  virtual QString buttonText(int button);
  /// Creates the buttons up to this one as needed; an empty text does nothing.
  virtual void setButtonText(int button, const QString &text);
  virtual void setButtonsEnabled(bool isEnabled);
  virtual void setDoNotShowText(const QString &text);
  /// Puts the message on the clipboard; beeps when there is none.
  virtual void copyTextToClipboard();

  /// The button of a number, null when it does not exist.
  KxQPushButton *button(int button) const;
  KxQCheckBox *doNotShowCheckBox() const { return myDoNotShowCheckBox; }
  int escapeButton() const { return myEscapeButton; }
  int defaultButton() const { return myDefaultButton; }

signals:
  void buttonClicked(int button);
  void aboutToClose();

public slots:
  /// Locks the box and closes it 2500 ms later.
  virtual void startClose();
  /// Shows the box; a close under way is called off.
  virtual void show();
  virtual bool close();

protected slots:
  virtual void handleButtonClicked();
  virtual void handleCloseTimeout();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

  KxQCheckBox *myDoNotShowCheckBox;

private:
  void init(bool hasCheckBox);

  KxQLabel *myLabel;
  KxQLabel *myIconLabel;
  int myIcon;
  QPixmap myIconPixmap;
  KxQPushButtonBar *myButtonBar;
  KxQPushButton *myButtons[MAX_BUTTON_COUNT];
  int myDefaultButton;
  int myEscapeButton;
  bool myIsAutoClose;
  bool myIsCloseRequested;
  QTimer *myCloseTimer;
};

#endif // KXQMESSAGEBOX_H
