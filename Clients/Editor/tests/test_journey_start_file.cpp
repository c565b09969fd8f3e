// The application started with a map it cannot open: the main window
// shows, over itself, the box File > Open shows for that file, and waits
// for the user's answer; nothing opens.
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWECore/FWEditorMain.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEMainWindow.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// The boxes met while it is alive, each answered with OK once it is up
/// and modal: their texts, and whether each came over the shown main
/// window.
class BoxWatch
{
public:
  BoxWatch()
      : myPoll(
            [this]
            {
              auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
              if (box == nullptr || !box->isVisible())
                return;
              FWEMainWindow *main = FWEMainWindow::getIt();
              texts << box->text();
              isOverMain << (main->isVisible() && box->parentWidget() != nullptr &&
                             box->parentWidget()->window() == main && box->isModal());
              for (QAbstractButton *button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                  button->click();
            })
  {
  }

  QStringList texts;
  QList<bool> isOverMain;

private:
  journey::Poll myPoll;
};

/// What File > Open shows for the file once its dialog gives it.
QStringList fileOpenTexts(const QString &path)
{
  auto *actions = qobject_cast<FWEActionsFile *>(FWEMainWindow::getIt()->actionSet(0));
  if (actions == nullptr)
    return {QStringLiteral("no file actions")};
  BoxWatch watch;
  actions->openFiles({path});
  waitFor([&] { return !watch.texts.isEmpty(); }, 30000);
  flushEvents();
  return watch.texts;
}

/// The program started as "Floorwright <path>": what the start prints on
/// the terminal, and the main window opening the file once the loop turns.
QString startWith(const QString &path)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *terminal = open_memstream(&buffer, &size);
  const FWEditorMain::CommandLine line =
      FWEditorMain::parseCommandLine({QStringLiteral("Floorwright"), path});
  const QString file = FWEditorMain::fileToOpen(line, QStringLiteral("Floorwright"), terminal);
  std::fclose(terminal);
  const QString printed = QString::fromLocal8Bit(buffer, int(size));
  std::free(buffer);
  FWEMainWindow::getIt()->openFileAtStart(file);
  return printed;
}
} // namespace

TEST(JourneyStartFile, AMapThatCannotBeOpenedGetsFileOpensBoxOverTheMainWindow)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("KxQKestrixMapFromFileProducer::readData"),
             QStringLiteral("a map that cannot be read is logged with its reason"));
  FWEMainWindow *main = journeyapp::showMain(QStringLiteral("Floorwright"));
  fwtest::TempDir dir("journey_start");
  const QString folder = QString::fromStdString(dir.dir());
  const QString missing = folder + QStringLiteral("/missing.map");
  const QString directory = folder + QStringLiteral("/folder.map");
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.map")));
  const QString unreadable = QString::fromStdString(dir.write("locked.map", journey::plantMap()));
  ASSERT_EQ(0, ::chmod(QFile::encodeName(unreadable).constData(), 0));
  const struct
  {
    const char *name;
    QString path;
    QString printed;
  } cases[] = {
      {"missing", missing,
       QStringLiteral("Floorwright: the file %1 does not exist\n").arg(missing)},
      {"a folder named like a map", directory, QString()},
      {"without read permission", unreadable, QString()},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    if (c.path == unreadable && ::geteuid() == 0)
    {
      std::fprintf(stderr, "skipped \"%s\": root reads the file all the same\n", c.name);
      continue;
    }
    const QStringList expected = fileOpenTexts(c.path);
    ASSERT_EQ(1, expected.size()) << expected.join(QStringLiteral(" | ")).toStdString();
    if (c.path == missing)
      EXPECT_EQ(QStringLiteral("The file %1 does not exist.").arg(missing).toStdString(),
                expected[0].toStdString());
    else
      EXPECT_TRUE(expected[0].startsWith(QStringLiteral("An error occurred while opening")))
          << expected[0].toStdString();

    BoxWatch watch;
    EXPECT_EQ(c.printed.toStdString(), startWith(c.path).toStdString());
    EXPECT_TRUE(watch.texts.isEmpty()) << "before the loop turned";
    EXPECT_TRUE(waitFor([&] { return !watch.texts.isEmpty(); }, 30000));
    flushEvents();
    EXPECT_EQ(expected.join(QStringLiteral(" | ")).toStdString(),
              watch.texts.join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(watch.isOverMain.value(0)) << "a modal box over the shown main window";
    EXPECT_TRUE(waitFor([] { return journeyapp::openEditWindows().isEmpty(); }, 30000));
    EXPECT_TRUE(main->isVisible());
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  journeyapp::closeAll();
}
