#ifndef FWEDEBUGTOOLSDIALOG_H
#define FWEDEBUGTOOLSDIALOG_H

#include "KxQGui/KxQDialogWithRobotId.h"

#include <QPointer>

class FWEDebugToolsDialogUserPrefs;
class KxQRobotCommander;
class KxQRobotStatusData;
class QDialogButtonBox;
class QLabel;
class QPushButton;

/// A small window for a robot waiting at a goal: "Stay" keeps it one more
/// minute, "Go" sends it on; a label counts down to its departure.
class FWEDebugToolsDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  explicit FWEDebugToolsDialog(QWidget *parent = nullptr);
  ~FWEDebugToolsDialog() override;

  /// Makes the robot tools' dialog of this kind (main window as parent).
  static KxQDialogWithRobotId *create(QWidget *parent);
  /// The countdown text of a number of seconds.
  static QString departureText(int seconds);

  QPushButton *stayButton() const { return myStayButton; }
  QPushButton *goButton() const { return myGoButton; }
  QLabel *stayLabel() const { return myStayLabel; }

public slots:
  void setRobotId(int robotId) override;

protected slots:
  void onGoButtonClicked();
  void onStayButtonClicked();
  void handleCommandEnabledChanged(int robotId, int commandId, bool isCmdEnabled);
  virtual void handleWaitStarted(int waitType, int state);
  virtual void handleWaitComplete(int waitType, int state);
  virtual void handleWaitRemainingChanged(int sec);

protected:
  virtual void handleRobotIdChanged(int robotId);
  virtual void updateWindowTitle();
  virtual void loadDialogState();
  virtual void saveDialogState();

private:
  void buildForm();
  void release();
  void updateLabel();

  QPointer<KxQRobotStatusData> myStatusDataPtr;
  QPointer<KxQRobotCommander> myCommanderPtr;
  int mySecondsRemaining = 0;
  QPointer<FWEDebugToolsDialogUserPrefs> myUserPrefsPtr;
  QPushButton *myStayButton = nullptr;
  QPushButton *myGoButton = nullptr;
  QLabel *myStayLabel = nullptr;
  QDialogButtonBox *myButtonBox = nullptr;
};

#endif // FWEDEBUGTOOLSDIALOG_H
