// A map's save through the main window while its writer thread works (File
// > Save As returns at once, File > Save turns the event loop until done):
// while the writer is held in its copy step the window answers (its own
// timers tick, the main window's observers, the Tools menu among them, read
// the map); the view keeps its tiles' pictures; the file written holds the
// map as it was when the save began, whatever is edited meanwhile.
#include "journey_app_support.h"

#include "FWECore/FWEFileFormats.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQKestrixMapProducer.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapView.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeysaveanswers
{
/// Holds every writer thread inside its copy step until let go. A writer
/// not let go within the deadline goes on by itself and counts as timed
/// out: the GUI thread could not answer meanwhile.
class WriterGate
{
public:
  WriterGate()
  {
    KxQKestrixMapProducer::setWriterCopyHook([this] { hold(); });
  }
  ~WriterGate()
  {
    KxQKestrixMapProducer::setWriterCopyHook({});
    release();
  }

  bool isHeld()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myIsHeld;
  }
  void release()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    myIsReleased = myIsHeld;
    myChanged.notify_all();
  }
  int holds()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myHolds;
  }
  int timeouts()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myTimeouts;
  }

private:
  void hold()
  {
    std::unique_lock<std::mutex> lock(myMutex);
    ++myHolds;
    myIsHeld = true;
    if (!myChanged.wait_for(lock, std::chrono::seconds(30), [this] { return myIsReleased; }))
      ++myTimeouts;
    myIsHeld = false;
    myIsReleased = false;
  }

  std::mutex myMutex;
  std::condition_variable myChanged;
  bool myIsHeld = false;
  bool myIsReleased = false;
  int myHolds = 0;
  int myTimeouts = 0;
};

/// A timer of the GUI thread that, while the writer is held, asks the main
/// window's observers about the active window once (and runs whileHeld
/// after them), then lets the writer go after a few more of its ticks.
class HeldWriterProbe
{
public:
  HeldWriterProbe(WriterGate *gate, std::function<void()> whileHeld = {})
      : myGate(gate), myWhileHeld(std::move(whileHeld)),
        myObserved(FWEMainWindow::getIt(), &FWEMainWindow::editWindowActivated)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { tick(); });
    myTimer.start();
  }

  /// The observers came back while the writer was held.
  bool isObserved() const { return myIsObserved; }
  int ticksWhileHeld() const { return myTicks; }

private:
  void tick()
  {
    if (!myGate->isHeld())
      return;
    if (!myIsAsked)
    {
      myIsAsked = true;
      const int before = myObserved.count();
      // The spy follows the observers connected before it, the Tools menu's.
      FWEMainWindow::getIt()->notifyActiveWindowObservers();
      myIsObserved = myObserved.count() > before && myGate->isHeld();
      if (myWhileHeld)
        myWhileHeld();
      return;
    }
    if (++myTicks >= 5)
      myGate->release();
  }

  WriterGate *myGate;
  std::function<void()> myWhileHeld;
  QSignalSpy myObserved;
  QTimer myTimer;
  bool myIsAsked = false;
  bool myIsObserved = false;
  int myTicks = 0;
};

/// Draws the view until it is drawn from its tiles' pictures alone; false
/// when it is not within a minute. (A view not yet shown draws nothing and
/// asks for no picture.)
bool isViewSettled(FWEEditMapWindow *window)
{
  KxQMapTileCache *cache = window->mapView()->tileCache();
  return waitFor(
      [&]
      {
        const int blits = cache->blitCount();
        const int direct = cache->directCount();
        window->mapViewWidget()->repaint();
        return cache->pendingCount() == 0 && KxQMapTileCache::jobsInFlight() == 0 &&
               cache->blitCount() > blits && cache->directCount() == direct;
      },
      60000);
}

QString mapFilter()
{
  return FWEFileFormats::getIt()->appendFilter(FWEFileFormats::MAP_FORMAT, QString());
}

/// A small map in this client's form but for the "ChangeProcessing"
/// feature, as another writer leaves it: its first save rebuilds every
/// category of it.
std::string smallForeignMap()
{
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = 20000;
  recipe.lines = 2000;
  recipe.objects = 40;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return fwtest::withoutChangeProcessing(fwtest::generateMap(recipe));
}

struct Opened
{
  explicit Opened(const char *appName) : dir("journey_save_answers")
  {
    journeyapp::showMain(QString::fromLatin1(appName));
    plant = QString::fromStdString(dir.write("plant.map", smallForeignMap()));
    window = journeyapp::openMap(plant, 120000);
  }
  ~Opened() { journeyapp::closeAll(); }

  fwtest::TempDir dir;
  QString plant;
  FWEEditMapWindow *window = nullptr;
};
} // namespace journeysaveanswers

using namespace journeysaveanswers;

TEST(JourneySaveAnswers, SaveAsAndSaveAnswerWhileTheWriterIsHeld)
{
  journeyapp::WarningTrap trap;
  trap.allowGeneratedScanRecord();
  Opened opened("JourneySaveAnswers");
  FWEEditMapWindow *window = opened.window;
  ASSERT_NE(nullptr, window);
  const QString target = QString::fromStdString(opened.dir.file("answer.map"));
  const int points = window->mapData()->numPoints();
  ASSERT_GT(points, 0);

  const struct
  {
    const char *name;
    std::function<bool()> start;
  } cases[] = {
      {"File > Save As",
       [&]
       {
         journeyapp::answerFileDialog(target, mapFilter());
         return journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As..."));
       }},
      // Every category written again, in the window's blocking save.
      {"File > Save",
       [&]
       {
         window->mapData()->setEdited(true);
         window->undoStack()->changeClean(false, true);
         return journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save"));
       }},
  };
  QByteArray firstBytes;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    ASSERT_TRUE(isViewSettled(window));
    KxQMapTileCache *cache = window->mapView()->tileCache();
    const int direct = cache->directCount();
    WriterGate gate;
    HeldWriterProbe probe(&gate);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(waitFor([&] { return gate.holds() > 0 && !window->isSaveInProgress(); }, 120000));
    EXPECT_EQ(1, gate.holds());
    EXPECT_EQ(0, gate.timeouts()) << "the GUI thread did not answer while the writer was held";
    EXPECT_TRUE(probe.isObserved());
    EXPECT_GE(probe.ticksWhileHeld(), 5);
    // The view keeps its tiles' pictures: the save changed none of them.
    const int blits = cache->blitCount();
    window->mapViewWidget()->repaint();
    EXPECT_EQ(direct, cache->directCount());
    EXPECT_GT(cache->blitCount(), blits);

    EXPECT_EQ(target, window->filePathName());
    KxMapSimple stored;
    ASSERT_TRUE(stored.readFile(target.toUtf8().constData()));
    EXPECT_EQ(points, stored.getNumPoints(""));
    // A second writing of the same map gives the same bytes.
    const QByteArray bytes = journeyapp::fileBytes(target);
    if (firstBytes.isEmpty())
      firstBytes = bytes;
    else
      EXPECT_TRUE(bytes == firstBytes);
  }
  // What the Tools menu made of the map, as it reads it now.
  QAction *update =
      journeyapp::menuEntry(QStringLiteral("Tools"), QStringLiteral("Update Map Features..."));
  ASSERT_NE(nullptr, update);
  EXPECT_EQ(!window->mapData()->isFeatureSupported(QLatin1String(KxQMapData::TEMPLATES_FEATURE)),
            update->isVisible());
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneySaveAnswers, AnEditWhileTheWriterIsHeldStaysOutOfThatFileAndIsSavedNext)
{
  journeyapp::WarningTrap trap;
  trap.allowGeneratedScanRecord();
  Opened opened("JourneySaveAnswersEdit");
  FWEEditMapWindow *window = opened.window;
  ASSERT_NE(nullptr, window);
  KxQMapData *data = window->mapData();
  const QString file = opened.plant;
  // Written once as this client writes it, then again with an edit made
  // while the writer is held in its copy.
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 120000));
  const QByteArray before = journeyapp::fileBytes(file);
  const int points = data->numPoints();
  KxQGoalData *goal = data->findGoal(QStringLiteral("Goal0"));
  ASSERT_NE(nullptr, goal);
  const QPoint goalAt(goal->x(), goal->y());
  const QPolygon all = data->points();
  ASSERT_GT(all.size(), 10);

  data->setEdited(true);
  window->undoStack()->changeClean(false, true);
  {
    WriterGate gate;
    // A goal moved and points erased, as their commands change the data.
    HeldWriterProbe probe(&gate,
                          [&]
                          {
                            goal->setPoint(goalAt.x() + 1000, goalAt.y());
                            data->setEdited(QStringLiteral("Goal"), true);
                            data->removePoints(all.mid(0, 10), "");
                          });
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return gate.holds() > 0 && !window->isSaveInProgress(); }, 120000));
    EXPECT_EQ(0, gate.timeouts());
  }
  EXPECT_TRUE(journeyapp::fileBytes(file) == before);
  EXPECT_EQ(points - 10, data->numPoints());
  // The edit is not saved, and the window and the map say so.
  EXPECT_FALSE(window->undoStack()->isClean());
  EXPECT_TRUE(data->isEdited(KxQMapData::MAP_OBJECT_DATA));

  // The next save, asked for as it is, has the edit.
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 120000));
  KxMapSimple stored;
  ASSERT_TRUE(stored.readFile(file.toUtf8().constData()));
  EXPECT_EQ(points - 10, stored.getNumPoints(""));
  KxMapObject *storedGoal = stored.findMapObject("Goal0", "Goal");
  ASSERT_NE(nullptr, storedGoal);
  EXPECT_NEAR(goalAt.x() + 1000, storedGoal->getPose().getX(), 1.0);
  EXPECT_TRUE(window->undoStack()->isClean());
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
