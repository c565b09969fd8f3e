#ifndef FWETOOLBARROBOTSERVER_H
#define FWETOOLBARROBOTSERVER_H

#include "FWEClient/FWEShowsToolkitInitStatus.h"
#include "FWECore/FWEFileFormats.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQToolBar.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

class FWEActionsFile;
class FWEActionsRobotServer;
class FWEEditWindow;
class FWEEscCancelConnectFilter;
class FWEMainWindow;
class FWEOpenRemoteFileUserPrefs;
class FWERobotLoginDialog;
class KxQCheckToolButton;
class KxQComboBox;
class KxQPopupMenu;
class KxQRobotServerUserPrefs;
class KxQRobotToolkit;
class KxQToolButton;
class KxQUserNameUserPrefs;
class QAbstractButton;

/// The main window's "Connect Tools": an editable server box with the
/// history of servers, one Connect / Disconnect button, and the window
/// buttons that open the connected robot's fleet, configuration, map and
/// web configuration windows (each with a check box: open on connect).
/// While it connects, it shows the toolkit initializer's progress in the
/// status bar, one error box per robot, and the login dialog when a robot
/// refuses the login. It keeps the record of the robots' windows, follows
/// their activation and ends a connection when its last window closes.
class FWEToolBarRobotServer : public KxQToolBar, public FWEShowsToolkitInitStatus
{
  Q_OBJECT

public:
  FWEToolBarRobotServer(FWEActionsRobotServer *serverActions, FWEActionsFile *fileActions,
                        KxQUserNameUserPrefs *userNamePrefs,
                        KxQRobotServerUserPrefs *serverUserPrefs, const QString &settingsGroup,
                        FWEMainWindow *mainWindow);
  ~FWEToolBarRobotServer() override;

  virtual bool isLoginDialogDisplayed();

  // Read-outs for the main window and tests.
  KxQToolButton *connectButton() const { return myConnectButton; }
  KxQComboBox *serverComboBox() const { return myServerComboBox; }
  KxQCheckToolButton *targetButton(int target) const;
  FWEOpenRemoteFileUserPrefs *remoteTargetPrefs() const { return myRemoteTargetPrefs; }
  int currentRobotId() const { return myCurrentRobotId; }
  QString lastConnectText() const { return myLastConnectText; }
  QString placeholder() const { return myPlaceholder; }
  QMessageBox *messageBox(const QString &robotName) const;
  FWERobotLoginDialog *loginDialog() const;
  KxQOptionalMessageBox *connectWindowBox() const { return myConnectWindowBox.data(); }
  bool isEscCancelEnabled() const { return myIsEscCancelEnabled; }
  FWEEscCancelConnectFilter *escCancelFilter() const { return myEscCancelFilter; }

signals:
  void loginDialogDisplayedChanged(QString serverName);

public slots:
  virtual void replaceRobotId(int oldRobotId, int newRobotId);
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleEditWindowAdded(QWidget *w);
  virtual void handleEditWindowClosed(QWidget *w);
  virtual void handleEditWindowRemoteRobotIdChanged(int origRobotId, int newRobotId);
  virtual void handleEditWindowRenamed();
  virtual void handleEditWindowAboutToClose();
  virtual void handleConnectClicked();
  virtual void handleServerActivated(const QString &text);
  virtual void handleServerTextChanged(const QString &text);
  virtual void handleConfigToggled(bool isOn);
  virtual void handleMapToggled(bool isOn);
  virtual void handlePortalisToggled(bool isOn);
  virtual void handleFleetToggled(bool isOn);
  virtual void handleConfigClicked();
  virtual void handleMapClicked();
  virtual void handlePortalisClicked();
  virtual void handleFleetClicked();
  virtual void handleRobotConnectionChanged(int id, bool isConnected);
  virtual void handleRobotToolkitInitialized();
  virtual void handleExternalRobotToolkitInitialized();
  virtual void handleRobotToolkitShutdown(int robotId, QString robotName);
  virtual void handleConfigMapNameChanged(QString mapName);
  virtual void handleConfigCheckerInit(int robotId);
  virtual void handleConnectMessageBoxButtonClicked(QAbstractButton *button);
  virtual void handleTargetCustomContextMenuRequested(const QPoint &pos);
  virtual void handleTargetPopupActivated(int id);
  virtual void handleConnectIconTimeout();
  virtual void handlePrefsChanged();
  virtual void onNewConnectionInitialized(int robotId);

  // The status display of the toolkit initializer.
  void handleStatusMessageChanged(QString message) override;
  void handleErrorMessageChanged(QString message) override;
  void reset() override;
  void clear() override;
  bool handleInvalidUserInfo(int robotId) override;

public:
  virtual void doRobotToolkitInitialized(int robotId, bool isOpenWindows);
  virtual void checkRobotToolkitInitialized(int robotId);
  virtual void checkShowConfig(int robotId, bool isOnConnect);
  virtual void checkShowMap(int robotId, bool isOnConnect);
  virtual void checkShowPortalis(int robotId, bool isOnConnect);
  virtual void checkShowFleet(int robotId, bool isOnConnect);
  virtual bool closeConfigWindow(int robotId);
  virtual bool closeMapWindow(int robotId);
  virtual bool closePortalisWindow(int robotId);
  virtual bool closeFleetWindow(int robotId);
  virtual bool checkCloseWindow(int robotId, int target);
  virtual bool closeOtherWindows(int robotId);
  virtual void removeServerPlaceholder();
  virtual void updateCurrentRobot(const QString &serverText);
  virtual void refreshCurrentRobot();
  virtual void setCurrentRobot(int robotId, const QString &serverText);
  virtual bool activateWindow(int robotId, int target);
  virtual FWEEditWindow *targetWindow(int robotId, int target);
  virtual void setTargetOn(int target, bool isOn);
  static bool isWindowTarget(int target);
  virtual int findOtherEditWindowRemoteRobotId(FWEEditWindow *window, bool isRemove);
  virtual int countOpenWindows(const QString &robotName, int robotId);
  virtual int countRobotWindows(int robotId);
  virtual bool areCheckedWindowsOpen(int robotId);
  virtual bool isAnyTargetChecked();
  virtual void showConnectWindowMessage(int robotId);
  virtual bool hasTargetWindow(int robotId, int target);
  virtual void setEscCancelEnabled(bool isEnabled);
  virtual void shutdownRobot(int robotId);
  virtual void shutdownRobot(const QString &robotName);
  virtual void updateTargetButtons(int robotId);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

  void clearShutdownRobot(int robotId);
  QMessageBox *findMessageBox(const QString &robotName);
  void addMessageBox(const QString &robotName, QMessageBox *box);
  void removeMessageBox(const QString &robotName);
  void setBoxRobotProperties(int robotId, QMessageBox *box);
  void registerEditWindow(FWEEditWindow *window);
  KxQCheckToolButton *createTargetButton(int target, const QString &text, const QString &toolTip,
                                         const QString &checkToolTip, const char *clickSlot,
                                         const char *toggleSlot);
  void equalizeTargetButtonWidths();
  /// A refused login's code: 1 user or password, 4 protocol version, else 0.
  static int rejectionCode(KxQRobotToolkit *toolkit);
  void showStatus(const QString &message);
  void clearStatus();
  /// Whether a map window shows the map the robot's configuration names.
  bool isRobotCurrentMap(FWEEditWindow *window, int robotId);
  void connectConfigChecker(const QString &robotName);

private:
  /// Per target, the ids of the robots with a live window of it by robot
  /// name, in ascending order.
  using WindowOwners = QVector<QHash<QString, QList<int>>>;

  /// Opens the robot's window of a kind that is no file, when its button
  /// is on (or, not on connecting, enabled).
  void checkShowSpecialWindow(int robotId, bool isOnConnect, int target, const QString &format);
  WindowOwners windowOwners();
  /// checkCloseWindow with the windows' owners looked up once for many
  /// requests.
  bool requestTargetClose(int robotId, int target, const WindowOwners &owners);
  /// Whether a robot's connection change can change the current robot.
  bool isCurrentRobotCandidate(int robotId);

  QPointer<FWEActionsRobotServer> myServerActions;
  QPointer<FWEActionsFile> myFileActions;
  QPointer<KxQUserNameUserPrefs> myUserNamePrefs;
  QPointer<KxQRobotServerUserPrefs> myServerUserPrefs;
  FWEOpenRemoteFileUserPrefs *myRemoteTargetPrefs = nullptr;
  QPointer<FWEMainWindow> myMainWindow;
  KxQToolButton *myConnectButton = nullptr;
  KxQComboBox *myServerComboBox = nullptr;
  KxQCheckToolButton *myTargetButtons[FWEFileFormats::TARGET_COUNT];
  KxQPopupMenu *myTargetPopupMenu = nullptr;
  QIcon myConnectIcon;
  QIcon myDisconnectIcon;
  QString myPlaceholder;
  int myCurrentRobotId = 0;
  bool myIsFirstShow = true;
  bool myIsEscCancelEnabled = false;
  FWEEscCancelConnectFilter *myEscCancelFilter = nullptr;
  bool myIsDisconnecting = false;
  bool myIsOpeningWindows = false;
  bool myIsLoginDialogDisplayed = false;
  bool myIsActivating = false;
  int myPendingActivations = 0;
  QMap<int, QPointer<FWEEditWindow>> myTargetWindows[FWEFileFormats::TARGET_COUNT];
  QMap<int, QList<QPointer<FWEEditWindow>>> myOtherWindows;
  QMap<QString, QPointer<QMessageBox>> myMessageBoxes;
  QSet<QObject *> myClosedWindows;
  QPointer<FWERobotLoginDialog> myLoginDialog;
  QPointer<KxQOptionalMessageBox> myConnectWindowBox;
  QString myLastConnectText;
};

#endif // FWETOOLBARROBOTSERVER_H
