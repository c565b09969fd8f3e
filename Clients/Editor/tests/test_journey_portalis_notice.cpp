// The first web window makes the main window again with a GL-capable
// surface, the web engine's GL deferred as the application has it. On a real
// X server the boxes up over the main window then stay over it: the notice
// about a robot without a map and a modal question, both up before the web
// window opens. The process starts with the GL deferred when
// FW_PORTALIS_DEFER_GL is set (ctest: FloorwrightXvfbPortalisNotice); else,
// or without an X server, the journey is skipped.
#include "journey_app_support.h"
#include "portalis_support.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEPortalis/FWEWebEngineContext.h"
#include "fwtesting/qt/HttpsTestServer.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace journeyportalisnotice
{
// Before the application object, as the program does it.
const bool IS_GL_DEFERRED = []
{
  if (!qEnvironmentVariableIsSet("FW_PORTALIS_DEFER_GL"))
    return false;
  FWEWebEngineContext::defer();
  return true;
}();

/// A window as the X server has it.
struct XWindow
{
  bool isMapped = false;
  WId transientFor = 0;
  // Its top-level window's place among the root's children, bottom first.
  int place = -1;
};

/// The server's view of the windows, from Debian's own python3 with the X
/// library; a window the server does not know is missing.
QMap<WId, XWindow> xWindows(const QList<WId> &ids)
{
  QStringList arguments{QStringLiteral(FW_EDITOR_SOURCE_DIR "/tests/x_window_stack.py")};
  for (WId id : ids)
    arguments << QString::number(id);
  QProcess query;
  query.start(QStringLiteral("/usr/bin/python3"), arguments);
  kxqtest::waitFor([&] { return query.state() == QProcess::NotRunning; }, 20000);
  QMap<WId, XWindow> windows;
  for (const QByteArray &line : query.readAllStandardOutput().split('\n'))
  {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 4 && words[3].toInt() >= 0)
      windows.insert(WId(words[0].toULongLong()),
                     XWindow{words[1] == "1", WId(words[2].toULongLong()), words[3].toInt()});
  }
  return windows;
}

/// What keeps the boxes from showing over the main window, as the server
/// has them; empty when each is mapped above it and is its transient.
QStringList stackFaults(QWidget *main, const QList<QWidget *> &boxes)
{
  QList<WId> ids{main->winId()};
  for (QWidget *box : boxes)
    ids << box->winId();
  const QMap<WId, XWindow> windows = xWindows(ids);
  if (!windows.contains(main->winId()))
    return {QStringLiteral("the server does not know the main window")};
  const XWindow top = windows.value(main->winId());
  QStringList faults;
  for (QWidget *box : boxes)
  {
    const QString name = box->objectName();
    if (!box->isVisible())
      faults << name + QStringLiteral(" hidden");
    if (!windows.contains(box->winId()))
    {
      faults << name + QStringLiteral(" unknown to the server");
      continue;
    }
    const XWindow shown = windows.value(box->winId());
    if (!shown.isMapped)
      faults << name + QStringLiteral(" not mapped");
    if (shown.transientFor != main->winId())
      faults << QStringLiteral("%1 transient for 0x%2, the main window is 0x%3")
                    .arg(name)
                    .arg(shown.transientFor, 0, 16)
                    .arg(main->winId(), 0, 16);
    if (shown.place <= top.place)
      faults << QStringLiteral("%1 at %2 in the stack, under the main window at %3")
                    .arg(name)
                    .arg(shown.place)
                    .arg(top.place);
  }
  return faults;
}

TEST(JourneyPortalisNotice, BoxesUpOverTheMainWindowStayOverItWhenTheFirstWebWindowRemakesIt)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbPortalisNotice)";
  if (!IS_GL_DEFERRED)
    GTEST_SKIP() << "runs with the web engine's GL deferred (FW_PORTALIS_DEFER_GL=1)";
  portalistest::prepareWebEngine();
  FWEMainWindow *main = journeyapp::showMain(QStringLiteral("JourneyPortalisNotice"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  ASSERT_EQ(QSurface::RasterSurface, main->windowHandle()->surfaceType());
  kxqtest::HttpsTestServer server;
  ASSERT_TRUE(server.start());
  const QString host = server.hostText();
  portalistest::trustCertificate(host, server.identity().certificate);

  main->showEmptyMapMessage(0);
  const FWEMainWindow::MessageInfo *info = main->messageInfo(0, FWEMainWindow::EMPTY_MAP_MESSAGE);
  ASSERT_TRUE(info != nullptr && !info->box.isNull());
  QPointer<QWidget> notice = info->box.data();
  notice->setObjectName(QStringLiteral("notice"));
  ASSERT_TRUE(notice->isVisible());
  // Shown, not run: the test's loop goes on under it.
  QMessageBox question(QMessageBox::Question, QStringLiteral("Floorwright"),
                       QStringLiteral("Go on?"), QMessageBox::Yes | QMessageBox::No, main);
  question.setObjectName(QStringLiteral("question"));
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
  const QList<QWidget *> boxes{notice, &question};
  ASSERT_EQ(QStringList(), stackFaults(main, boxes));
  const QRect noticePlace = notice->geometry();
  const QRect questionPlace = question.geometry();
  const WId before = main->winId();

  FWEEditWindow *web = main->addRemoteEditSpecialWindow(host, FWEFileFormats::PORTALIS_FORMAT);
  ASSERT_NE(nullptr, web);
  EXPECT_EQ(QSurface::RasterGLSurface, main->windowHandle()->surfaceType());
  std::printf("the main window 0x%llx, made again as 0x%llx\n",
              static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(main->winId()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QStringList faults;
  EXPECT_TRUE(kxqtest::waitFor(
      [&]
      {
        faults = stackFaults(main, boxes);
        return faults.isEmpty();
      },
      15000))
      << faults.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(&question, QApplication::activeModalWidget());
  EXPECT_EQ(noticePlace, notice->geometry());
  EXPECT_EQ(questionPlace, question.geometry());
  journeyapp::keepBoxShot(&question, QStringLiteral("portalis_notice_after_web_window"));

  question.button(QMessageBox::No)->click();
  notice->hide();
  journeyapp::closeAll();
}
} // namespace journeyportalisnotice
