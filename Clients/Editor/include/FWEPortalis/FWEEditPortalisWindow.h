#ifndef FWEEDITPORTALISWINDOW_H
#define FWEEDITPORTALISWINDOW_H

#include "FWECore/FWEEditWindow.h"
#include "FWEPortalis/FWEPortalisLoginDialog.h"
#include "FWEPortalis/FWEPortalisSupport.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

class FWEEditPortalisWindowUserPrefs;
class FWEPortalisDownloadItem;
class FWEWebPage;
class FWEWebView;
class QAuthenticator;
class QWebEngineDownloadItem;
class QWebEngineProfile;

/// A robot's web configuration interface in a document window of its own:
/// own web profile, HTTP login, load time-out recovery and downloads.
class FWEEditPortalisWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  enum
  {
    LOGIN_SIGNAL_CODE = 94987
  };

  FWEEditPortalisWindow(const QString &fullServerName, QWidget *parent, const char *name,
                        const QString &pageName);
  ~FWEEditPortalisWindow() override;

  /// The server name followed by ":Portalis": the window's file path name.
  static QString makeTitle(const QString &fullServerName)
  {
    return FWEPortalisSupport::makeTitle(fullServerName);
  }
  /// Whether the environment switches the browser's sandbox off (the
  /// values of QTWEBENGINE_DISABLE_SANDBOX and QTWEBENGINE_CHROMIUM_FLAGS).
  static bool isSandboxSwitchedOff(const QByteArray &disableSandbox,
                                   const QByteArray &chromiumFlags)
  {
    return FWEPortalisSupport::isSandboxSwitchedOff(disableSandbox, chromiumFlags);
  }
  /// Why the window cannot open in this process, or empty: the browser ends
  /// the whole process when it runs as root with its sandbox on.
  static QString browserRefusal() { return FWEPortalisSupport::browserRefusal(); }

  QString editWindowName() override;
  QString fileFormat() override;
  int remoteTargetType() override;
  bool isRemoteFile() override;
  QString remoteRobotName() override;
  QString remoteFilePathName() override;
  void changeRemoteRobotId(int robotId) override;
  void rename(const QString &filePathName) override;
  QString fileFilter() override;
  QString defaultSaveAsFilePathName() override;
  QString saveAsCaption() override;
  bool doPreSave() override;
  bool blockingSave() override;
  bool canCut() override;
  bool canDraw() override;
  bool canSnap() override;
  bool canSelect() override;
  bool canSave() override;
  bool isModified() override;
  using FWEEditWindow::blockingSaveAs;
  using FWEEditWindow::doPreSave;
  using FWEEditWindow::saveAs;
  int saveAs(const QString &filePathName, const QString &robotName,
             const QString &remoteFilePathName, const QString &selectedFilter,
             bool isCopy) override;
  bool saveAs(const QString &filePathName, const QString &filter) override;
  bool blockingSaveAs(const QString &filePathName, const QString &filter) override;
  bool isSearchable() override;
  QWidget *searchOptions() override;
  QWidget *searchResults() override;

  Q_INVOKABLE virtual void loadPage(const QString &pageName);

  QString host() const { return myHost; }
  QString startUrl() const { return myStartUrl; }
  FWEWebView *webView() const { return myWebView; }
  FWEWebPage *webPage() const { return myWebPage; }
  QWebEngineProfile *profile() const { return myProfile; }
  FWEPortalisLoginDialog *loginDialog() const { return myLoginDialog; }
  QMessageBox *errorBox() const { return myErrorBox; }
  int loadTimeout() const { return myLoadTimeout; }
  QTimer *loadTimer() const { return myLoadTimer; }
  bool isDebugInfoDownloading() const { return myIsDebugInfoDownloading; }
  QList<FWEPortalisDownloadItem *> downloads() const { return myDownloads; }
  FWEEditPortalisWindowUserPrefs *userPrefs();

public slots:
  void save() override;
  void handleUndoStackCleanChanged(bool isClean) override;
  void setInitialFocus() override;
  void releaseFocus() override;
  void handleFindText(const QString &text, int flags) override;

  virtual void handleDownloadCompleted(FWEPortalisDownloadItem *item);
  virtual void onDebugInfoRequested();
  virtual void handleModificationChanged(bool isModified);
  virtual void handleLoadStarted();
  virtual void handleLoadProgress(int progress);
  virtual void handleLoadFinished(bool isOk);
  virtual void handleDownloadRequested(QWebEngineDownloadItem *download);
  virtual void handleWindowCloseRequested();
  virtual void handleAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *authenticator);
  virtual void handleUploadProgressChanged();
  virtual void handleTimeout();
  virtual void handleLoginFinished(int result);
  void connectToWebPage(FWEWebPage *page);

protected:
  void updateWindowTitle() override;
  void customEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void loadStartPage();
  void restartLoadTimeout();
  void showLoginDialog();
  void handleErrorBoxFinished();
  void postCloseRequest();

  FWEEditPortalisWindowUserPrefs *myUserPrefs = nullptr;
  QWebEngineProfile *myProfile = nullptr;
  QString myHost;
  QString myStartUrl;
  FWEWebView *myWebView = nullptr;
  FWEWebPage *myWebPage = nullptr;
  QTimer *myLoadTimer = nullptr;
  int myLoadTimeout = 120000;
  bool myIsRecovering = false;
  bool myIsIgnoreRecoveryFailure = true;
  bool myIsLoginRequested = false;
  // Between the page's loadStarted and loadFinished.
  bool myIsLoading = false;
  // A load waits for the end of a stopped one.
  bool myIsLoadAfterStop = false;
  QString myUserName;
  QString myPassword;
  QTimer myLoginTimer;
  bool myIsUserNameRemembered = false;
  bool myIsWaitingForUser = false;
  bool myIsCredentialsEntered = false;
  bool myIsCredentialsOffered = false;
  QString myDownloadDir;
  bool myIsDebugInfoDownloading = false;
  QPointer<FWEPortalisLoginDialog> myLoginDialog;
  QPointer<QMessageBox> myErrorBox;
  QList<FWEPortalisDownloadItem *> myDownloads;
  QString myEditWindowName;
};

#endif // FWEEDITPORTALISWINDOW_H
