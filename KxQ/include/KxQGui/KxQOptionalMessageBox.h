#ifndef KXQOPTIONALMESSAGEBOX_H
#define KXQOPTIONALMESSAGEBOX_H

#include "KxQGui/KxQMessageBox.h"

/// A message box the user can silence with its "Do not show this message
/// again" check box. The answer is stored under "/Messages" with the box's
/// key (true: show again), or kept in a flag of the caller.
class KxQOptionalMessageBox : public KxQMessageBox
{
  Q_OBJECT

public:
  KxQOptionalMessageBox(bool *showFlag, QWidget *parent = nullptr, const char *name = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(), bool hasCheckBox = true);
  KxQOptionalMessageBox(const QString &key, QWidget *parent = nullptr, const char *name = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(), bool hasCheckBox = true);
  ~KxQOptionalMessageBox() override;

  virtual void setSettingsKey(const QString &key);
  virtual void setAllowedButton(int button);
  QString settingsKey() const { return myKey; }

  // Each returns the button chosen, or defaultButton when the box is not
  // shown. parent is not used: every box is a child of the main widget.
  static int information(const QString &key, QWidget *parent, const QString &caption,
                         const QString &text, const QString &button0Text = QString(),
                         const QString &button1Text = QString(),
                         const QString &button2Text = QString(), int defaultButton = 0,
                         int escapeButton = -1, int textFormat = Qt::AutoText,
                         bool isShowAgain = true, const QString &checkBoxText = QString(),
                         int allowedButton = -1);
  static int question(const QString &key, QWidget *parent, const QString &caption,
                      const QString &text, const QString &button0Text = QString(),
                      const QString &button1Text = QString(),
                      const QString &button2Text = QString(), int defaultButton = 0,
                      int escapeButton = -1, int textFormat = Qt::AutoText, bool isShowAgain = true,
                      const QString &checkBoxText = QString(), int allowedButton = -1);
  static int warning(const QString &key, QWidget *parent, const QString &caption,
                     const QString &text, const QString &button0Text = QString(),
                     const QString &button1Text = QString(), const QString &button2Text = QString(),
                     int defaultButton = 0, int escapeButton = -1, int textFormat = Qt::AutoText,
                     bool isShowAgain = true, const QString &checkBoxText = QString(),
                     int allowedButton = -1);
  static int informationWithFlag(bool *isShowAgain, QWidget *parent, const QString &caption,
                                 const QString &text, const QString &button0Text = QString(),
                                 const QString &button1Text = QString(),
                                 const QString &button2Text = QString(), int defaultButton = 0,
                                 int escapeButton = -1, int textFormat = Qt::AutoText);
  static int warningWithFlag(bool *isShowAgain, QWidget *parent, const QString &caption,
                             const QString &text, const QString &button0Text = QString(),
                             const QString &button1Text = QString(),
                             const QString &button2Text = QString(), int defaultButton = 0,
                             int escapeButton = -1, int textFormat = Qt::AutoText);
  static int showMessage(int icon, bool *showFlag, QWidget *parent, const QString &caption,
                         const QString &text, const QString &button0Text,
                         const QString &button1Text, const QString &button2Text, int defaultButton,
                         int escapeButton, const QString &key, int textFormat,
                         const QString &checkBoxText, int allowedButton, bool showValue);

  static bool isShowMessage(const QString &key);
  static void setShowMessage(const QString &key, bool isShow);
  static void resetShowMessages();
  static void importMessageSettings();

  /// The key the flag variants use; never written.
  static const char *const INVALID_KEY;

signals:
  void showAgainToggled(bool isShowAgain);

protected slots:
  virtual void handleShowAgainToggled(bool isOn);

protected:
  void hideEvent(QHideEvent *event) override;

private:
  void connectCheckBox();

  bool *myShowFlag;
  QString myKey;
  int myAllowedButton;
};

#endif // KXQOPTIONALMESSAGEBOX_H
