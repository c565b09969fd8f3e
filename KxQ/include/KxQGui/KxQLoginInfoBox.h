#ifndef KXQLOGININFOBOX_H
#define KXQLOGININFOBOX_H

#include <QPointer>
#include <QWidget>

class KxQComboBox;
class KxQLineEdit;
class KxQPushButton;
class KxQRobotServerUserPrefs;
class KxQStringHistoryUserPrefs;
class KxQUserInfo;
class KxQUserNameUserPrefs;

/// The form for a robot server's credentials and address: user name,
/// password (optionally twice), one server or a comma list, and Connect.
/// It decides whether the form can be submitted; it does not connect.
class KxQLoginInfoBox : public QWidget
{
  Q_OBJECT

public:
  enum FieldFlags
  {
    USER_NAME_FIELD = 1,
    PASSWORD_FIELD = 2,
    VERIFY_PASSWORD_FIELD = 4,
    SERVER_FIELD = 8,
    CONNECT_BUTTON = 16
  };

  KxQLoginInfoBox(KxQUserNameUserPrefs *userNames, KxQRobotServerUserPrefs *servers,
                  QWidget *parent, const char *name, Qt::WindowFlags flags,
                  Qt::Alignment captionAlignment, int fieldFlags, bool isSingleServer);
  ~KxQLoginInfoBox() override;

  virtual QString userName();
  virtual QString password();
  virtual int serverCount();
  virtual QString serverHostName(int index);
  virtual int serverPort(int index);
  virtual QString serverText();
  virtual bool isPasswordVerified();
  virtual bool isConnectable();

  virtual void fillUserNames(KxQStringHistoryUserPrefs *history);
  virtual void fillServers(KxQStringHistoryUserPrefs *history);
  virtual void setServerText(const QString &text);
  virtual void setUserInfo(const KxQUserInfo *info);
  virtual void setInitialFocus();
  virtual void adjustComboWidth(QWidget *widget);
  virtual void setConnectable(bool isConnectable);

  KxQComboBox *userNameCombo() const { return myUserNameCombo; }
  KxQLineEdit *passwordField() const { return myPasswordField; }
  KxQLineEdit *verifyPasswordField() const { return myVerifyPasswordField; }
  KxQComboBox *serverCombo() const { return myServerCombo; }
  KxQPushButton *connectButton() const { return myConnectButton; }

signals:
  void userNameChanged(const QString &userName);
  void connectButtonClicked();
  void connectableChanged(bool isConnectable);

public slots:
  virtual void handleEditTextChanged(const QString &t);
  virtual void clear();
  virtual void clearPassword();
  virtual void setFocusOnShow(bool b);
  virtual void setRobotServerEnabled(bool isEnabled);

protected:
  void showEvent(QShowEvent *event) override;

private:
  KxQLineEdit *makePasswordField();
  /// The comma list item, or a null string outside the list.
  QString serverEntry(int index, bool *isValid);

  QPointer<KxQUserNameUserPrefs> myUserNames;
  QPointer<KxQRobotServerUserPrefs> myServers;
  KxQComboBox *myUserNameCombo;
  KxQLineEdit *myPasswordField;
  KxQLineEdit *myVerifyPasswordField;
  KxQComboBox *myServerCombo;
  KxQPushButton *myConnectButton;
  bool myIsConnectable;
  bool myIsSingleServer;
  bool myIsFocusOnShow;
};

#endif // KXQLOGININFOBOX_H
