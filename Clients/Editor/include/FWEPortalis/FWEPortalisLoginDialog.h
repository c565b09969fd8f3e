#ifndef FWEPORTALISLOGINDIALOG_H
#define FWEPORTALISLOGINDIALOG_H

#include <QDialog>

class KxQLoginInfoBox;
class KxQUserNameUserPrefs;
class QPushButton;

/// Asks the user name and password of a robot's web configuration interface.
class FWEPortalisLoginDialog : public QDialog
{
  Q_OBJECT

public:
  FWEPortalisLoginDialog(const QString &title, const QString &server,
                         KxQUserNameUserPrefs *userNames, QWidget *parent);
  ~FWEPortalisLoginDialog() override;

  QString userName() const;
  QString password() const;
  KxQLoginInfoBox *loginInfoBox() const { return myLoginInfoBox; }
  QPushButton *okButton() const { return myOkButton; }

private slots:
  void handleUserNameChanged(const QString &userName);

private:
  KxQLoginInfoBox *myLoginInfoBox;
  QPushButton *myOkButton;
};

#endif // FWEPORTALISLOGINDIALOG_H
