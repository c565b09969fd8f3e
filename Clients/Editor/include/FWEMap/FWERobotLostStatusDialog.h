#ifndef FWEROBOTLOSTSTATUSDIALOG_H
#define FWEROBOTLOSTSTATUSDIALOG_H

#include <QDialog>
#include <QPointer>

class FWEDialogUserPrefs;
class FWEHasMapView;
class KxQLabel;
class KxQRobotStatusData;
class QToolButton;

/// Tells that the robot of a map or fleet window is lost, follows its
/// localization state and score, and switches the window's map into the
/// localize-to-point mode when the robot accepts that command.
class FWERobotLostStatusDialog : public QDialog
{
  Q_OBJECT

public:
  /// The mode of the map's mode manager that places the robot.
  enum
  {
    LOC_TO_POINT_EXTENDED_MODE = 13
  };

  FWERobotLostStatusDialog(const QString &title, int robotId, FWEHasMapView *mapViewOwner,
                           QWidget *parent = nullptr, const char *name = nullptr,
                           bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWERobotLostStatusDialog() override;

  int robotId() const { return myRobotId; }
  KxQLabel *stateLabel() const { return myStateLabel; }
  KxQLabel *locScoreLabel() const { return myLocScoreLabel; }
  KxQLabel *instructionsLabel() const { return myInstructionsLabel; }
  QToolButton *localizeButton() const { return myLocalizeButton; }
  QToolButton *doneButton() const { return myDoneButton; }
  bool isListening() const { return myIsListening; }

public slots:
  virtual void show();
  virtual void setListening(bool isOn);

protected slots:
  void accept() override;
  void reject() override;
  virtual void handleLocalizeToggled(bool isOn);
  virtual void handleDone();
  virtual void handleLocalizationStateChanged(int state);
  virtual void handleRobotStatusSubjectChanged();
  virtual void handleConnectionChanged(int robot, bool isConnected);
  virtual void handleMapViewModeActiveChanged(int mode, bool isActive);

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QObject *modeManager();
  bool invokeModeManager(const char *method, bool isActivate);
  bool isModeActive();
  void saveGeometryPrefs();

  int myRobotId;
  FWEHasMapView *myMapViewOwner;
  QPointer<KxQRobotStatusData> myRobotStatusPtr;
  QString myLostText;
  QString myLocalizedText;
  KxQLabel *myStateLabel = nullptr;
  KxQLabel *myLocScoreLabel = nullptr;
  KxQLabel *myInstructionsLabel = nullptr;
  bool myIsLocalizeAvailable = false;
  QToolButton *myLocalizeButton = nullptr;
  QToolButton *myDoneButton = nullptr;
  double myLocScore = -1.0;
  bool myIsListening = false;
  QPointer<FWEDialogUserPrefs> myUserPrefsPtr;
};

#endif // FWEROBOTLOSTSTATUSDIALOG_H
