// Quitting while a robot's web configuration window downloads its debug
// information, end to end in the main window and inside the application's
// own event loop: the window on a real HTTPS server on loopback, whose
// download sends half its body and holds the rest, so that it is under way
// for as long as the journey needs. The download is the robot's report, not
// the user's work: the quit (SIGTERM, or the close button) closes the window
// without its question about the download, and a quit that comes while the
// question is up closes it once, the window going at the quit's next step.
// The application ends through the environment's shutdown, well within the
// quit's bound, and the download does not outlive it. Each ending is a suite
// of its own: a process quits its application once.
#include "journey_app_support.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"
#include "portalis_support.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEPortalis/FWEEditPortalisWindow.h"
#include "FWEPortalis/FWEPortalisDownloadItem.h"
#include "FWEPortalis/FWEWebPage.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQUserPrefs.h"

#include "fwtesting/qt/HttpsTestServer.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace journeyquitportalis
{
using journeyquitrobots::Ending;

/// When the quit comes: with the download held, or once the user has
/// closed the window and its question about the download is up.
enum class Moment
{
  DOWNLOADING,
  UNDER_THE_QUESTION
};

/// The window's download, once its first half has arrived; else null.
QWebEngineDownloadItem *heldDownload(FWEEditPortalisWindow *window)
{
  if (window == nullptr || !window->isDebugInfoDownloading())
    return nullptr;
  for (FWEPortalisDownloadItem *item : window->downloads())
    if (item->download() != nullptr && item->download()->receivedBytes() > 0 &&
        item->download()->state() == QWebEngineDownloadItem::DownloadInProgress)
      return item->download();
  return nullptr;
}

void quitDuringDebugInfoDownload(Ending ending, Moment moment)
{
  journeyquitrobots::EndWatch end;
  end.trap.allow(QStringLiteral("\"robotId != KxQ::NULL_ROBOT_ID\" in FWEPortalis"),
                 QStringLiteral("the journey's web server is no robot the tool bar knows"));
  portalistest::prepareWebEngine();
  kxqtest::resetEnv(QStringLiteral("JourneyQuitPortalis"));
  QTemporaryDir downloads;
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue(QStringLiteral("/FileTransfers/downloadPath"), downloads.path());
  }
  FWEMainWindow *main = journey::showMainWindow();
  qobject_cast<KxQUserPrefs *>(main->userPrefsOfType(0))->readState();
  kxqtest::HttpsTestServer server;
  ASSERT_TRUE(server.start());
  const QString host = server.hostText();
  portalistest::trustCertificate(host, server.identity().certificate);
  server.setDownload(QByteArray(1 << 20, 'd'), true);
  server.setDownloadHeld(true);

  QPointer<FWEEditPortalisWindow> window;
  QPointer<QWebEngineDownloadItem> download;
  bool isDownloadAsked = false;
  bool isClosed = false;
  int questionsSeen = 0;
  QPointer<QMessageBox> question;
  journeyquitrobots::UserQuit user(ending);
  QElapsedTimer quitClock;
  journey::Poll step(
      [&]
      {
        if (download.isNull() && !user.isTaken)
        {
          download = heldDownload(window);
          if (download.isNull())
            return;
        }
        QMessageBox *shown = journeyquitrobots::visibleBox("portalisCloseQuestion");
        if (shown != nullptr && shown != question)
        {
          question = shown;
          ++questionsSeen;
        }
        if (moment == Moment::UNDER_THE_QUESTION && !user.isTaken)
        {
          if (!isClosed)
          {
            // The window's own close, as its frame's close button asks for
            // it: its question runs in a loop of its own, not in this tick.
            isClosed = true;
            QTimer::singleShot(0, window.data(), [&window] { window->close(); });
            return;
          }
          if (question.isNull())
            return;
        }
        user.step();
        if (user.isTaken && !quitClock.isValid())
          quitClock.start();
      });
  const int exitCode = journeyapp::runApplication(
      [&]
      {
        FWEEditWindow *made =
            main->addRemoteEditSpecialWindow(host, FWEFileFormats::PORTALIS_FORMAT);
        window = qobject_cast<FWEEditPortalisWindow *>(made);
        if (window.isNull())
        {
          QCoreApplication::exit(97);
          return;
        }
        // Its start page loaded, the page asks for the robot's report.
        QObject::connect(window->webPage(), &QWebEnginePage::loadFinished, window.data(),
                         [&window, &isDownloadAsked, host](bool isOk)
                         {
                           if (!isOk || isDownloadAsked)
                             return;
                           isDownloadAsked = true;
                           window->webPage()->setUrl(
                               QUrl(QStringLiteral("https://%1/debugInfo.cgi").arg(host)));
                         });
      },
      60000);
  std::printf("%s %s: the question about the download seen %d times; the loop ended %lld ms "
              "after the quit\n",
              journeyquitrobots::nameOf(ending),
              moment == Moment::DOWNLOADING ? "during a held debug-info download"
                                            : "under the question about the download",
              questionsSeen, quitClock.isValid() ? quitClock.elapsed() : -1LL);
  std::fflush(stdout);
  EXPECT_NE(97, exitCode) << "no web configuration window opened";
  EXPECT_TRUE(user.isTaken) << "the download never got under way";
  EXPECT_EQ(0, exitCode) << "99: the quit did not end the loop";
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(window.isNull());
  end.expectEndedByShutdown();
  if (moment == Moment::DOWNLOADING)
    EXPECT_EQ(0, questionsSeen) << "the quit asked about the download";
  else
    EXPECT_EQ(1, questionsSeen) << "the question came back to the quit";
  EXPECT_TRUE(download.isNull() || download->state() != QWebEngineDownloadItem::DownloadInProgress)
      << "the download outlived its window";
  EXPECT_TRUE(end.trap.isClean()) << end.trap.warnings().toStdString();
}
} // namespace journeyquitportalis

using namespace journeyquitportalis;

[[maybe_unused]] const bool ARE_QUITS_REGISTERED =
    journeyquitrobots::registerQuits(
        "JourneyQuitPortalis", "DuringAHeldDebugInfoDownloadEndsWithoutAsking",
        {Ending::QUIT_SIGNAL, Ending::CLOSE_BUTTON},
        [](Ending ending) { quitDuringDebugInfoDownload(ending, Moment::DOWNLOADING); }) &&
    journeyquitrobots::registerQuits(
        "JourneyQuitPortalisQuestion", "UnderTheDownloadQuestionClosesItOnceAndEnds",
        {Ending::QUIT_SIGNAL},
        [](Ending ending) { quitDuringDebugInfoDownload(ending, Moment::UNDER_THE_QUESTION); });
