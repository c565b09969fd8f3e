#ifndef FWESUBROBOTLISTDIALOG_H
#define FWESUBROBOTLISTDIALOG_H

#include <QDialog>

class KxQLabel;
class KxQListBox;
class KxQPushButton;

/// Chooses one of the robots behind a central server that use its map;
/// a robot without toolkit gets one, and the dialog closes once it is
/// initialised.
class FWESubRobotListDialog : public QDialog
{
  Q_OBJECT

public:
  FWESubRobotListDialog(const QString &preselectName, const QString &mapPath, int serverRobotId,
                        const QString &title, QWidget *parent = nullptr,
                        const char *name = nullptr);
  ~FWESubRobotListDialog() override;

  /// The robot id of the chosen robot, 0 without a choice.
  int selectedRobotId();

  KxQLabel *messageLabel() const { return myMessageLabel; }
  KxQListBox *listBox() const { return myListBox; }
  KxQLabel *statusLabel() const { return myStatusLabel; }
  KxQPushButton *okButton() const { return myOkButton; }

protected slots:
  void accept() override;
  virtual void handleSubRobotAdded(QString fullServerHostName, QString robotName);
  virtual void handleAboutToRemoveSubRobot(QString fullServerHostName, QString robotName);
  virtual void handleToolkitInitialized();
  virtual void handleStatusMessageChanged(QString msg);
  virtual void handleErrorMessageChanged(QString msg);

protected:
  virtual void connectSubRobot(const QString &robotName);
  void updateMessage(bool wasEmpty);

private:
  bool isListable(const QString &name, const char *where);

  QString myMapPath;
  int myServerRobotId;
  int mySelectedRobotId = 0;
  bool myIsWaitingForToolkit = false;
  KxQLabel *myMessageLabel = nullptr;
  KxQListBox *myListBox = nullptr;
  KxQLabel *myStatusLabel = nullptr;
  KxQPushButton *myOkButton = nullptr;
};

#endif // FWESUBROBOTLISTDIALOG_H
