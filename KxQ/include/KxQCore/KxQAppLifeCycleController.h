#ifndef KXQAPPLIFECYCLECONTROLLER_H
#define KXQAPPLIFECYCLECONTROLLER_H

#include <QObject>

/// Turns changes of the application's state into the broadcasts
/// beginSuspend and beginResume that the robot toolkits follow, once the
/// application has declared itself ready; offers an orderly shutdown of the
/// client library.
class KxQAppLifeCycleController : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool appReady READ isAppReady WRITE setAppReady NOTIFY appReadyChanged)
  Q_PROPERTY(int currentAppState READ currentAppState WRITE setCurrentAppState NOTIFY
                 currentAppStateChanged)

public:
  /// Application states as Qt numbers them.
  enum AppState
  {
    STATE_SUSPENDED = 0,
    STATE_HIDDEN = 1,
    STATE_INACTIVE = 2,
    STATE_ACTIVE = 4
  };

  static KxQAppLifeCycleController *getIt();

  explicit KxQAppLifeCycleController(QObject *parent = nullptr);
  ~KxQAppLifeCycleController() override;

  bool isAppReady() const;
  int currentAppState() const;
  int previousAppState() const;
  bool isSuspended() const;

  /// Releases the environment, delivers the deferred deletions, closes the
  /// core log and shuts the core library down.
  Q_INVOKABLE void handleShutdown();

signals:
  void currentAppStateChanged(int appState);
  void appReadyChanged(bool appReady);
  void beginSuspend();
  void beginResume();

public slots:
  void setCurrentAppState(int newAppState);
  void setAppReady(bool appReady);
  void handleAboutToQuit();

private:
  int myCurrentAppState;
  int myPreviousAppState;
  bool myIsAppReady;
  bool myIsSuspended;
};

#endif // KXQAPPLIFECYCLECONTROLLER_H
