#ifndef KXQCLIENTROBOTPREFSBOX_H
#define KXQCLIENTROBOTPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class KxQCheckBox;
class KxQClientRobotAdvancedPrefsBox;
class KxQClientRobotUserPrefs;
class KxQLabel;
class KxQLoginInfoBox;
class KxQPushButton;
class KxQSpinBox;
class KxQUserPrefsSingleDialog;
class QLabel;

/// The "&Comm" page: the first robot server, the history size and its
/// clearing, TCP only, reusing the login when reconnecting, and the count
/// of connected robots with the interval stretching of a large fleet.
class KxQClientRobotPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT
  Q_PROPERTY(int maxHistoryValue READ maxHistoryValue)

public:
  KxQClientRobotPrefsBox(KxQClientRobotUserPrefs *prefs, bool isShowAdvanced,
                         QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQClientRobotPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  void prepareToShow() override;
  KxQUserPrefs *targetPrefs() override;
  virtual void setClientRobotPrefs(KxQClientRobotUserPrefs *prefs);
  virtual KxQClientRobotUserPrefs *clientRobotPrefs();
  virtual void updateRestartNote();
  int maxHistoryValue() const;

  KxQLoginInfoBox *loginBox() const { return myLoginBox; }
  KxQSpinBox *historySizeBox() const { return myHistorySizeBox; }
  KxQPushButton *clearHistoryButton() const { return myClearHistoryButton; }
  KxQCheckBox *tcpOnlyBox() const { return myTcpOnlyBox; }
  KxQCheckBox *reuseLoginBox() const { return myReuseLoginBox; }
  KxQLabel *restartNote() const { return myRestartNote; }
  KxQPushButton *advancedButton() const { return myAdvancedButton; }
  QLabel *connectionCountLabel() const { return myConnectionCountLabel; }
  KxQClientRobotAdvancedPrefsBox *advancedPage() const { return myAdvancedPage; }
  KxQUserPrefsSingleDialog *advancedDialog() const { return myAdvancedDialog; }
  bool isClearPending() const { return myIsClearPending; }

public slots:
  virtual void handleTcpOnlyToggled(bool isOn);
  void savePrefs() override;
  void resetPrefs() override;
  virtual void onClearHistoryClicked();

protected slots:
  virtual void handleAdvancedButtonClicked();

protected:
  /// Asks whether the history is to be cleared.
  virtual bool confirmClearHistory();

private:
  KxQClientRobotUserPrefs *mySnapshot;
  KxQLoginInfoBox *myLoginBox;
  KxQSpinBox *myHistorySizeBox;
  KxQPushButton *myClearHistoryButton;
  KxQCheckBox *myTcpOnlyBox;
  KxQCheckBox *myReuseLoginBox;
  KxQLabel *myRestartNote;
  bool myIsShowAdvanced;
  bool myIsClearPending;
  KxQPushButton *myAdvancedButton;
  KxQClientRobotAdvancedPrefsBox *myAdvancedPage;
  KxQUserPrefsSingleDialog *myAdvancedDialog;
  QLabel *myConnectionCountLabel;
};

#endif // KXQCLIENTROBOTPREFSBOX_H
