#include "FWEPortalis/FWEEditPortalisWindow.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEQuitWatch.h"
#include "FWEPortalis/FWEEditPortalisWindowUserPrefs.h"
#include "FWEPortalis/FWEPortalisDownloadItem.h"
#include "FWEPortalis/FWEPortalisLoginDialog.h"
#include "FWEPortalis/FWEWebPage.h"
#include "FWEPortalis/FWEWebEngineContext.h"
#include "FWEPortalis/FWEWebView.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QAuthenticator>
#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace
{
const char *UNIT = "FWEPortalis/FWEEditPortalisWindow";

QString startUrlOf(const QString &host)
{
  return QStringLiteral("https://") + host + QStringLiteral("/?s=") + QString::number(0) +
         QStringLiteral("&ss=0");
}
} // namespace

FWEEditPortalisWindow::FWEEditPortalisWindow(const QString &fullServerName, QWidget *parent,
                                             const char *name, const QString &pageName)
    : FWEEditWindow(makeTitle(fullServerName), parent, name, false), myHost(fullServerName)
{
  Q_UNUSED(pageName);
  setExplicitRobotName(fullServerName);

  // The engine starts with the first profile and takes the share context
  // as it finds it then; the view draws through GL in the window it is in.
  if (!FWEWebEngineContext::ensure(this))
    qDebug("FWEEditPortalisWindow::ctor() no OpenGL share context for the web engine");
  myProfile = new QWebEngineProfile();
  myProfile->setHttpCacheType(QWebEngineProfile::NoCache);
  myProfile->setHttpUserAgent(myProfile->httpUserAgent() + QStringLiteral(" Floorwright/4"));
  const QString locale = KxQEnv::getIt()->localeName();
  if (!locale.isEmpty())
    myProfile->setHttpAcceptLanguage(locale);

  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
  {
    if (mainWindow->hasUserPrefs())
      myLoadTimeout = 1000 * mainWindow->userPrefs()->portalisTimeout();
    FWEFileTransferUserPrefs *transfer =
        qobject_cast<FWEFileTransferUserPrefs *>(mainWindow->userPrefsOfType(0));
    if (transfer != nullptr)
      myDownloadDir = transfer->downloadPathName();
  }

  myWebView = new FWEWebView(this);
  myWebView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (layout() != nullptr)
    layout()->addWidget(myWebView);

  const int robotId = KxQEnv::getIt()->findRobotId(fullServerName);
  if (KXQ_ASSERT_TEXT(robotId != 0, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
  {
    KxQClientRobotToolkit *toolkit =
        qobject_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
    if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    {
      const QString displayName = toolkit->robotDisplayName();
      if (displayName.compare(fullServerName, Qt::CaseInsensitive) != 0)
      {
        setExplicitRobotName(displayName);
        if (toolkit->fullServerHostName() == fullServerName)
        {
          setRemoteRobotId(robotId);
          setParentRobotId(toolkit->parentRobotId());
        }
      }
      KxQRobotData *robotData = toolkit->isSubRobot() ? toolkit->getRobotData() : nullptr;
      if (robotData != nullptr && !robotData->wirelessIpAddressText().isEmpty())
        myHost = robotData->wirelessIpAddressText();
    }
  }
  updateWindowTitle();
  myStartUrl = startUrlOf(myHost);

  myWebPage = new FWEWebPage(myProfile, myWebView);
  // The page's own settings, not the process-wide defaults; insecure
  // content and local file access stay as the engine has them.
  QWebEngineSettings *settings = myWebPage->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  myWebView->setPage(myWebPage);
  connectToWebPage(myWebPage);

  myLoginTimer.setSingleShot(true);
  qDebug("FWEEditPortalisWindow::ctor() about to load %s", qPrintable(myStartUrl));
  loadStartPage();
}

FWEEditPortalisWindow::~FWEEditPortalisWindow()
{
  for (FWEPortalisDownloadItem *item : myDownloads)
    disconnect(item, nullptr, this, nullptr);
  myDownloads.clear();
  // The page goes with the view, before the profile it was made on.
  if (myWebView != nullptr)
  {
    if (layout() != nullptr)
      layout()->removeWidget(myWebView);
    delete myWebView;
    myWebView = nullptr;
    myWebPage = nullptr;
  }
  myProfile->deleteLater();
  userPrefs()->saveState();
  restoreAppCursor();
}

FWEEditPortalisWindowUserPrefs *FWEEditPortalisWindow::userPrefs()
{
  if (myUserPrefs == nullptr)
    myUserPrefs = new FWEEditPortalisWindowUserPrefs(remoteRobotName(), true, this);
  return myUserPrefs;
}

QString FWEEditPortalisWindow::editWindowName()
{
  if (myEditWindowName.isEmpty())
    myEditWindowName = QStringLiteral("%1:Portalis").arg(robotName());
  return myEditWindowName;
}

QString FWEEditPortalisWindow::fileFormat()
{
  return QStringLiteral("Portalis");
}

int FWEEditPortalisWindow::remoteTargetType()
{
  return 4;
}

bool FWEEditPortalisWindow::isRemoteFile()
{
  return true;
}

QString FWEEditPortalisWindow::remoteRobotName()
{
  return myHost;
}

QString FWEEditPortalisWindow::remoteFilePathName()
{
  return filePathName();
}

void FWEEditPortalisWindow::changeRemoteRobotId(int robotId)
{
  if (myLoginDialog)
    qDebug("FWEEditPortalisWindow::changeRemoteRobotId() changing to %i when login displayed",
           robotId);
  else if (myWebPage != nullptr)
    myWebPage->triggerAction(QWebEnginePage::Reload);
  setRemoteRobotId(robotId);
}

void FWEEditPortalisWindow::rename(const QString &filePathName)
{
  Q_UNUSED(filePathName);
  qDebug("FWEEditPortalisWindow::rename() not implemented, not applicable");
}

QString FWEEditPortalisWindow::fileFilter()
{
  return QString();
}

QString FWEEditPortalisWindow::defaultSaveAsFilePathName()
{
  return QString();
}

QString FWEEditPortalisWindow::saveAsCaption()
{
  return QString();
}

bool FWEEditPortalisWindow::doPreSave()
{
  return false;
}

bool FWEEditPortalisWindow::blockingSave()
{
  return false;
}

bool FWEEditPortalisWindow::canCut()
{
  return false;
}

bool FWEEditPortalisWindow::canDraw()
{
  return false;
}

bool FWEEditPortalisWindow::canSnap()
{
  return false;
}

bool FWEEditPortalisWindow::canSelect()
{
  return false;
}

bool FWEEditPortalisWindow::canSave()
{
  return false;
}

bool FWEEditPortalisWindow::isModified()
{
  return false;
}

int FWEEditPortalisWindow::saveAs(const QString &, const QString &, const QString &,
                                  const QString &, bool)
{
  return 2;
}

bool FWEEditPortalisWindow::saveAs(const QString &, const QString &)
{
  return false;
}

bool FWEEditPortalisWindow::blockingSaveAs(const QString &, const QString &)
{
  return false;
}

bool FWEEditPortalisWindow::isSearchable()
{
  return false;
}

QWidget *FWEEditPortalisWindow::searchOptions()
{
  return nullptr;
}

QWidget *FWEEditPortalisWindow::searchResults()
{
  return nullptr;
}

void FWEEditPortalisWindow::save() {}

void FWEEditPortalisWindow::handleUndoStackCleanChanged(bool) {}

void FWEEditPortalisWindow::setInitialFocus() {}

void FWEEditPortalisWindow::releaseFocus() {}

void FWEEditPortalisWindow::handleFindText(const QString &text, int flags)
{
  Q_UNUSED(flags);
  if (myWebPage == nullptr)
    return;
  myWebPage->findText(QString());
  myWebPage->findText(text);
}

void FWEEditPortalisWindow::updateWindowTitle()
{
  setWindowTitle(editWindowName());
}

void FWEEditPortalisWindow::loadPage(const QString &pageName)
{
  Q_UNUSED(pageName);
  if (myWebPage != nullptr)
    myWebPage->setUrl(QUrl(startUrlOf(myHost)));
}

void FWEEditPortalisWindow::connectToWebPage(FWEWebPage *page)
{
  if (!KXQ_ASSERT_TEXT(page != nullptr, "page != NULL", UNIT))
    return;
  connect(page, &QWebEnginePage::loadFinished, this, &FWEEditPortalisWindow::handleLoadFinished);
  connect(page, &QWebEnginePage::loadProgress, this, &FWEEditPortalisWindow::handleLoadProgress);
  connect(page, &QWebEnginePage::loadStarted, this, &FWEEditPortalisWindow::handleLoadStarted);
  connect(page, &FWEWebPage::debugInfoRequested, this,
          &FWEEditPortalisWindow::onDebugInfoRequested);
  connect(page, &QWebEnginePage::windowCloseRequested, this,
          &FWEEditPortalisWindow::handleWindowCloseRequested);
  connect(page, &QWebEnginePage::authenticationRequired, this,
          &FWEEditPortalisWindow::handleAuthenticationRequired);
  connect(myProfile, &QWebEngineProfile::downloadRequested, this,
          &FWEEditPortalisWindow::handleDownloadRequested);
}

void FWEEditPortalisWindow::loadStartPage()
{
  if (!KXQ_ASSERT_TEXT(myWebPage != nullptr, "myWebPage != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myWebView != nullptr, "Null web page", UNIT))
    return;
  overrideAppCursor(QCursor(Qt::WaitCursor));
  myWebView->setUrl(QUrl(myStartUrl));
}

void FWEEditPortalisWindow::handleLoadProgress(int progress)
{
  if (progress < 100)
    restartLoadTimeout();
  else if (myLoadTimer != nullptr)
    myLoadTimer->stop();
}

void FWEEditPortalisWindow::handleUploadProgressChanged()
{
  restartLoadTimeout();
}

void FWEEditPortalisWindow::restartLoadTimeout()
{
  if (myLoadTimeout <= 0)
    return;
  if (myLoadTimer == nullptr)
  {
    myLoadTimer = new QTimer(this);
    connect(myLoadTimer, &QTimer::timeout, this, &FWEEditPortalisWindow::handleTimeout);
  }
  myLoadTimer->setSingleShot(true);
  myLoadTimer->start(myLoadTimeout);
}

void FWEEditPortalisWindow::handleTimeout()
{
  if (isClosing())
  {
    qDebug("FWEEditPortalisWindow::handleTimeout() returning early, close in progress");
    return;
  }
  if (myIsWaitingForUser)
  {
    qDebug("FWEEditPortalisWindow::handleTimeout() waiting for user input, no error");
    return;
  }
  if (myIsDebugInfoDownloading)
    return;
  qDebug("FWEEditPortalisWindow::handleTimeout() entering error recovery mode");
  myIsLoadAfterStop = false;
  // The engine reports the stopped load later, so the recovery lasts until
  // a load finishes.
  myIsRecovering = true;
  if (myWebPage != nullptr)
    myWebPage->triggerAction(QWebEnginePage::Stop);
  loadStartPage();
}

void FWEEditPortalisWindow::handleLoadFinished(bool isOk)
{
  if (myLoadTimer != nullptr)
    myLoadTimer->stop();
  restoreAppCursor();
  if (!KXQ_ASSERT_TEXT((myWebView != nullptr) && (myWebPage != nullptr),
                       "(myWebView != NULL) && (myWebPage != NULL)", UNIT))
    return;
  myIsLoading = false;
  if (myIsLoadAfterStop)
  {
    // The stopped page's end: the load that waited for it goes now.
    myIsLoadAfterStop = false;
    if (!isClosing())
      loadStartPage();
    return;
  }
  if (isOk)
  {
    myIsRecovering = false;
    if (!myUserName.isEmpty() && !myIsUserNameRemembered)
    {
      userPrefs()->setCurrent(myUserName);
      myIsUserNameRemembered = true;
    }
    return;
  }
  if (myIsLoginRequested)
  {
    myIsLoginRequested = false;
    myIsWaitingForUser = false;
    myIsCredentialsEntered = false;
    qDebug("FWEEditPortalisWindow::handleLoadFinished() error after authenticating");
    return;
  }
  if (myIsRecovering && myIsIgnoreRecoveryFailure)
  {
    myIsIgnoreRecoveryFailure = false;
    return;
  }
  // The debug information link's load ends as it becomes the download: no
  // failure, the page stays as it was. The window stays while it runs.
  if (myIsDebugInfoDownloading)
    return;
  myIsRecovering = false;
  activateWindow();
  myIsWaitingForUser = true;
  if (myErrorBox)
  {
    myErrorBox->close();
    delete myErrorBox.data();
  }
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  QMessageBox *box = new QMessageBox(
      QMessageBox::Warning, KxQEnv::getIt()->appName(),
      tr("Cannot open Portalis on server %1").arg(myHost), QMessageBox::Ok,
      mainWindow != nullptr ? static_cast<QWidget *>(mainWindow) : static_cast<QWidget *>(this));
  box->setObjectName(QStringLiteral("portalisErrorBox"));
  KxQ::showAsPlainText(box);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The window closes once the box is gone; the GUI thread never waits on it.
  connect(box, &QMessageBox::finished, this, &FWEEditPortalisWindow::handleErrorBoxFinished);
  myErrorBox = box;
  box->show();
}

void FWEEditPortalisWindow::handleErrorBoxFinished()
{
  myIsWaitingForUser = false;
  if (!isClosing())
    postCloseRequest();
}

void FWEEditPortalisWindow::postCloseRequest()
{
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(CLOSE_REQUEST_EVENT_TYPE)));
}

void FWEEditPortalisWindow::handleAuthenticationRequired(const QUrl &requestUrl,
                                                         QAuthenticator *authenticator)
{
  if (!KXQ_ASSERT_TEXT(authenticator != nullptr && !requestUrl.isEmpty(),
                       "bAuthIsNotNull && bReqUrlIsNotEmpty", UNIT))
    return;
  // The engine sends whatever the authenticator holds unless it is made
  // null: a request not answered now is cancelled that way.
  if (isClosing())
  {
    *authenticator = QAuthenticator();
    return;
  }
  if (myIsCredentialsEntered && myIsCredentialsOffered)
  {
    // The server asks again after the credentials went out: they were
    // refused, so the user is asked once more instead of looping.
    qDebug("FWEEditPortalisWindow::handleAuthenticationRequired() credentials refused");
    myIsCredentialsEntered = false;
    myIsCredentialsOffered = false;
    myPassword.clear();
    myLoginTimer.stop();
  }
  if (!myIsCredentialsEntered)
  {
    if (!myIsLoginRequested && !myIsWaitingForUser && !myLoginTimer.isActive())
    {
      myIsLoginRequested = true;
      QCoreApplication::postEvent(this, new KxQEmitSignalEvent(LOGIN_SIGNAL_CODE));
    }
    *authenticator = QAuthenticator();
    return;
  }
  if (authenticator->user() != myUserName)
    authenticator->setUser(myUserName);
  if (authenticator->password() != myPassword)
    authenticator->setPassword(myPassword);
  myIsCredentialsOffered = true;
}

void FWEEditPortalisWindow::customEvent(QEvent *event)
{
  if (int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE)
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "signalEvt != NULL", UNIT))
      return;
    if (signalEvent->mySignalCode == LOGIN_SIGNAL_CODE)
      showLoginDialog();
    return;
  }
  FWEEditWindow::customEvent(event);
}

void FWEEditPortalisWindow::showLoginDialog()
{
  if (myLoginDialog)
    return;
  myLoginDialog = new FWEPortalisLoginDialog(KxQEnv::getIt()->appName(), myHost, userPrefs(), this);
  connect(myLoginDialog.data(), &QDialog::finished, this,
          &FWEEditPortalisWindow::handleLoginFinished);
  myIsWaitingForUser = true;
  restoreAppCursor();
  activateWindow();
  myLoginDialog->show();
}

void FWEEditPortalisWindow::handleLoginFinished(int result)
{
  myIsWaitingForUser = false;
  if (!myLoginDialog)
  {
    qDebug("FWEEditPortalisWindow::handleAuthenticationRequired() returning early, login aborted");
    return;
  }
  if (isClosing())
  {
    qDebug("FWEEditPortalisWindow::handleAuthenticationRequired() returning early, close in "
           "progress");
    return;
  }
  const bool isAccepted = result == QDialog::Accepted;
  if (isAccepted)
  {
    myLoginTimer.start(2000);
    myUserName = myLoginDialog->userName();
    myPassword = myLoginDialog->password();
    myIsUserNameRemembered = false;
    myIsCredentialsOffered = false;
  }
  else
  {
    myUserName.clear();
    myPassword.clear();
    myIsUserNameRemembered = false;
    setClosing(true);
    postCloseRequest();
  }
  myLoginDialog->deleteLater();
  myLoginDialog = nullptr;
  if (!isClosing())
  {
    myIsCredentialsEntered = true;
    myIsLoginRequested = false;
    // The refused request is not asked again by the engine: load anew so the
    // credentials go out. A load started while the refused page still loads
    // is folded into it and may end with that page's failure, the new page's
    // end never told: the refused page is stopped and its end awaited first.
    if (myIsLoading)
    {
      myIsLoadAfterStop = true;
      restartLoadTimeout();
      myWebPage->triggerAction(QWebEnginePage::Stop);
    }
    else
    {
      loadStartPage();
    }
  }
}

void FWEEditPortalisWindow::handleDownloadRequested(QWebEngineDownloadItem *download)
{
  FWEPortalisDownloadItem *item =
      new FWEPortalisDownloadItem(download, myHost, myDownloadDir, this);
  connect(item, &FWEPortalisDownloadItem::downloadComplete, this,
          &FWEEditPortalisWindow::handleDownloadCompleted);
  myDownloads.append(item);
  item->accept();
}

void FWEEditPortalisWindow::onDebugInfoRequested()
{
  myIsDebugInfoDownloading = true;
}

void FWEEditPortalisWindow::handleDownloadCompleted(FWEPortalisDownloadItem *item)
{
  if (myDownloads.contains(item))
    myDownloads.removeAll(item);
  if (item != nullptr && item->download() != nullptr &&
      item->download()->url().toString().endsWith(QLatin1String("debugInfo.cgi")))
    myIsDebugInfoDownloading = false;
}

void FWEEditPortalisWindow::handleModificationChanged(bool) {}

void FWEEditPortalisWindow::handleLoadStarted()
{
  // A new load asks for the credentials afresh.
  myIsCredentialsOffered = false;
  myIsLoading = true;
}

void FWEEditPortalisWindow::handleWindowCloseRequested() {}

void FWEEditPortalisWindow::resizeEvent(QResizeEvent *event)
{
  FWEEditWindow::resizeEvent(event);
  if (myWebView != nullptr)
    myWebView->resize(size());
}

void FWEEditPortalisWindow::showEvent(QShowEvent *event)
{
  if (myLoginDialog)
    myLoginDialog->activateWindow();
  FWEEditWindow::showEvent(event);
}

void FWEEditPortalisWindow::closeEvent(QCloseEvent *event)
{
  bool isLoginClosed = false;
  if (myLoginDialog)
  {
    myLoginDialog->close();
    myLoginDialog->deleteLater();
    myLoginDialog = nullptr;
    isLoginClosed = true;
  }
  if (myErrorBox)
  {
    disconnect(myErrorBox.data(), nullptr, this, nullptr);
    myErrorBox->close();
    myErrorBox->deleteLater();
    myErrorBox = nullptr;
    myIsWaitingForUser = false;
    event->ignore();
    postCloseRequest();
    return;
  }
  if (isLoginClosed)
  {
    event->ignore();
    postCloseRequest();
    return;
  }
  if (myIsDebugInfoDownloading)
  {
    // The report is the robot's, made anew on request, not the user's work:
    // a quit is the user's word that it goes, and closes the window without
    // asking. A question up as the quit comes is closed by it (its No), and
    // the quit's next step closes the window; asked again, each step would
    // close the question and meet it anew.
    FWEQuitWatch quit;
    if (!quit.isQuitting())
    {
      QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
      QMessageBox box(QMessageBox::Question,
                      QStringLiteral("%1-%2").arg(KxQEnv::getIt()->appName(), filePathName()),
                      tr("A DebugInfo download is currently in progress.\nClosing the Portalis "
                         "window will cancel the download.\n\nContinue to close the window?"),
                      QMessageBox::Yes | QMessageBox::No,
                      mainWindow != nullptr ? static_cast<QWidget *>(mainWindow)
                                            : static_cast<QWidget *>(this));
      box.setObjectName(QStringLiteral("portalisCloseQuestion"));
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      int answer = QMessageBox::No;
      // A window that went while its question was up is not closed again.
      if (!KxQModalGuard::exec(box, this, &answer) || answer != QMessageBox::Yes)
      {
        event->ignore();
        return;
      }
    }
    handleLoadFinished(true);
  }
  FWEEditWindow::closeEvent(event);
}

// The application makes the windows through this once it has loaded the
// library.
extern "C" Q_DECL_EXPORT FWEEditWindow *FWEMakePortalisWindow(const QString &fullServerName,
                                                              QWidget *parent)
{
  return new FWEEditPortalisWindow(fullServerName, parent, "portalis", QStringLiteral("status"));
}
