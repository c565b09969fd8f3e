// Map files through the map producers: reading on the reader thread into
// the map data, saving on the writer thread with the checksum file, and
// what comes back to the map data.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "base/KxMD5Calculator.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"
#include "platform/KxAtomicFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTransform>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>
#include <string>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
std::string paramListName()
{
  return KxQMacroTemplateTaskData::paramListName().toStdString();
}

/// A map file opened through a from-file producer.
struct OpenMap
{
  explicit OpenMap(const std::string &path, int robotId = 1)
      : OpenMap(new KxQKestrixMapFromFileProducer(robotId, QString::fromStdString(path), QString(),
                                                  QString(), true))
  {
  }
  /// Opens through a producer made by the test (owned from here on).
  explicit OpenMap(KxQKestrixMapFromFileProducer *made) : producer(made)
  {
    producer->startProduction();
    map = producer->mapData();
    if (map != nullptr)
    {
      readSpy.reset(new QSignalSpy(map.data(), SIGNAL(readComplete(bool, QString))));
      saveSpy.reset(new QSignalSpy(map.data(), SIGNAL(saveComplete(bool, QString))));
    }
  }
  ~OpenMap()
  {
    readSpy.reset();
    saveSpy.reset();
    producer.reset();
    if (map != nullptr)
      KxQEnv::getIt()->deleteMapData(map->mapId());
    flushEvents();
  }
  bool waitRead()
  {
    return kxqtest::waitFor([this] { return readSpy->count() > 0; });
  }
  bool waitSave(int count = 1)
  {
    return kxqtest::waitFor([this, count] { return saveSpy->count() >= count; });
  }
  bool readOk() { return readSpy->count() > 0 && readSpy->at(0).at(0).toBool(); }
  QString readText() { return readSpy->count() > 0 ? readSpy->at(0).at(1).toString() : QString(); }
  /// Saves under another name and waits for the result.
  bool saveAs(const std::string &path, bool keepMapId = true)
  {
    const int before = saveSpy->count();
    map->saveAs(QString::fromStdString(path), QString(), QString(), keepMapId);
    return waitSave(before + 1);
  }
  bool lastSaveOk() { return saveSpy->last().at(0).toBool(); }
  /// Moves the goal "Goal0" and marks the goals edited: a map that differs
  /// from the one read. False when the map has no such goal.
  bool moveFirstGoal()
  {
    auto *goal = qobject_cast<KxQGoalData *>(map->findObject(QStringLiteral("Goal0")));
    if (goal == nullptr)
      return false;
    goal->setPoint(goal->x() + 10, goal->y() - 10);
    map->setEdited(QStringLiteral("Goal"), true);
    return true;
  }
  QString lastSaveText() { return saveSpy->last().at(1).toString(); }
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer;
  QPointer<KxQMapData> map;
  std::unique_ptr<QSignalSpy> readSpy;
  std::unique_ptr<QSignalSpy> saveSpy;
};
} // namespace

namespace
{
std::string smallMapText(const std::string &extra = std::string())
{
  fwtest::MapRecipe recipe;
  recipe.points = 200;
  recipe.lines = 20;
  recipe.objects = 12;
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  std::string text = fwtest::generateMap(recipe);
  text.insert(text.find("Laser_1_LINES"), extra);
  return text;
}

QSet<QString> linesOf(const std::string &text)
{
  QSet<QString> result;
  for (const QString &line : QString::fromStdString(text).split(QLatin1Char('\n')))
    result.insert(line);
  return result;
}

/// Holds every writer thread in its copy step, once the map data is read,
/// until opened (or gone).
class WriterGate
{
public:
  WriterGate()
  {
    KxQKestrixMapProducer::setWriterCopyHook(
        [this]
        {
          std::unique_lock<std::mutex> lock(myMutex);
          myIsHeld = true;
          myChanged.notify_all();
          myChanged.wait(lock, [this] { return myIsOpen; });
        });
  }
  ~WriterGate()
  {
    open();
    KxQKestrixMapProducer::setWriterCopyHook({});
  }
  WriterGate(const WriterGate &) = delete;
  WriterGate &operator=(const WriterGate &) = delete;

  /// Whether a writer came to the gate. The loop turns meanwhile: the
  /// save's copy may take several turns before the writer goes on.
  bool waitHeld()
  {
    return kxqtest::waitForWork(
        [this]
        {
          std::lock_guard<std::mutex> lock(myMutex);
          return myIsHeld;
        });
  }
  void open()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsOpen = true;
    myChanged.notify_all();
  }

private:
  std::mutex myMutex;
  std::condition_variable myChanged;
  bool myIsHeld = false;
  bool myIsOpen = false;
};

/// The save made without asking equals the one made after asking; on a
/// difference, the lines only one of them has are shown.
void expectSameSaves(const std::string &fresh, const std::string &asked)
{
  const QStringList onlyFresh = (linesOf(fresh) - linesOf(asked)).values();
  const QStringList onlyAsked = (linesOf(asked) - linesOf(fresh)).values();
  EXPECT_TRUE(fresh == asked) << onlyFresh.join(QLatin1Char('\n')).toStdString() << "\n---\n"
                              << onlyAsked.join(QLatin1Char('\n')).toStdString();
}
} // namespace

TEST(KxQMapFileProducer, RoundTripUnchangedAndOneGoalMoved)
{
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.points = 20000;
  recipe.lines = 2000;
  recipe.objects = 400;
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  const std::string text = fwtest::generateMap(recipe);
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  EXPECT_EQ(QString(), open.readText());
  EXPECT_EQ(QStringList(), open.producer->unparsedLines());
  EXPECT_EQ(15000, open.map->numPoints("Laser_1"));
  {
    // The map's checksum is the core map's own, however the load got it.
    KxMapSimple core("", nullptr, nullptr);
    ASSERT_TRUE(core.readFile(dir.file("a.map").c_str()));
    unsigned char digest[16];
    ASSERT_TRUE(core.calculateChecksum(digest, sizeof(digest)));
    char expected[KxMD5Calculator::DISPLAY_LENGTH];
    KxMD5Calculator::toDisplay(digest, sizeof(digest), expected, sizeof(expected));
    EXPECT_STREQ(expected, open.map->checksum());
    // The points the reader thread made ready are the core map's, in order.
    for (const std::string &type : core.getScanTypes())
    {
      QPolygon points;
      KxMapScan *scan = core.getScan(type.c_str());
      if (const auto *whole = scan != nullptr ? scan->getWholePoints() : nullptr)
        for (const KxMapScan::WholePoint &p : *whole)
          points.append(QPoint(p.x, p.y));
      else if (std::vector<KxPose> *poses = core.getPoints(type.c_str()))
        for (const KxPose &p : *poses)
          points.append(QPoint(int(p.getX()), int(p.getY())));
      EXPECT_FALSE(points.isEmpty());
      EXPECT_EQ(points, open.map->points(type.c_str())) << type;
    }
  }

  // Saved without an edit: the same bytes, and the checksum file beside it.
  const std::string sum = dir.file("b.md5");
  open.map->setChecksumFileName(QString::fromStdString(sum));
  {
    MessageCapture messages;
    ASSERT_TRUE(open.saveAs(dir.file("b.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    const std::string digest = fwtest::md5OfBytes(fwtest::readAll(dir.file("b.map")));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("md5 digest = \"%1\"").arg(QString::fromStdString(digest))));
    EXPECT_EQ(digest + std::string(1, '\0'), fwtest::readAll(sum));
  }
  EXPECT_TRUE(fwtest::readAll(dir.file("b.map")) == text);

  // One goal moved: only its line differs.
  auto *goal = qobject_cast<KxQGoalData *>(open.map->findObject(QStringLiteral("Goal0")));
  ASSERT_NE(nullptr, goal);
  goal->setPoint(goal->x() + 10, goal->y() - 10);
  open.map->setEdited(QStringLiteral("Goal"), true);
  ASSERT_TRUE(open.saveAs(dir.file("c.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const QSet<QString> before = linesOf(text);
  const QSet<QString> after = linesOf(fwtest::readAll(dir.file("c.map")));
  const QStringList gone = (before - after).values();
  const QStringList added = (after - before).values();
  ASSERT_EQ(1, gone.size()) << gone.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(1, added.size()) << added.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(gone.first().endsWith(QLatin1String("\"Goal0\"")));
  EXPECT_TRUE(
      added.first().startsWith(QStringLiteral("Cairn: Goal %1 %2 ").arg(goal->x()).arg(goal->y())));
}

// Goals and forbidden areas in the client's own form read with no error,
// each where its line puts it, and save unchanged: among other objects, and
// alone (the route and goal parameters then name G0).
TEST(KxQMapFileProducer, GoalsAndAreasOfTheClientFormReadWholeAndSaveUnchanged)
{
  struct Case
  {
    const char *name;
    int objects;
    bool unknownLine;
  };
  const Case cases[] = {
      {"among other objects", 40, true},
      {"alone, nothing unknown", 0, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    fwtest::MapRecipe recipe;
    recipe.points = 2000;
    recipe.lines = 200;
    recipe.objects = c.objects;
    recipe.goals = 3000;
    recipe.forbiddenAreas = 750;
    recipe.clientForm = true;
    recipe.unknownLine = c.unknownLine;
    recipe.macroParamListName = paramListName();
    const std::string text = fwtest::generateMap(recipe);
    OpenMap open(dir.write("a.map", text));
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
    EXPECT_EQ(QString(), open.readText());
    EXPECT_EQ(QStringList(), open.producer->unparsedLines());
    const QStringList unknown = c.unknownLine
                                    ? QStringList{QStringLiteral("UnknownKeyword: kept as it was")}
                                    : QStringList();
    EXPECT_EQ(unknown, open.map->remainderLines());

    // The recipe's goals (G<n>) and areas (F<n>): name to place, from the
    // text and from the map.
    std::map<QString, QString> inText, inMap;
    const QRegularExpression line(QString::fromLatin1(
        R"re(^Cairn: (Goal|ForbiddenArea) (-?\d+ -?\d+ -?\d+)\.0+ "" ICON "([GF]\d+)"( .*)?$)re"));
    for (const QString &l : QString::fromStdString(text).split(QLatin1Char('\n')))
    {
      const QRegularExpressionMatch m = line.match(l);
      if (m.hasMatch())
        inText[m.captured(3)] =
            m.captured(1) + QLatin1Char(' ') +
            (m.captured(1) == QLatin1String("Goal") ? m.captured(2) : m.captured(4).mid(1));
    }
    EXPECT_EQ(size_t(recipe.goals + recipe.forbiddenAreas), inText.size());
    const QRegularExpression recipeName(QStringLiteral("^[GF]\\d+$"));
    for (KxQCoordDataSubject *object :
         open.map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS))
      if (auto *goal = qobject_cast<KxQGoalData *>(object))
        if (recipeName.match(goal->tag()).hasMatch())
          inMap[goal->tag()] = QStringLiteral("Goal %1 %2 %3")
                                   .arg(goal->x())
                                   .arg(goal->y())
                                   .arg(qRound(goal->heading()));
    for (KxQCoordDataSubject *object :
         open.map->objects(QStringLiteral("ForbiddenArea"), KxQMapData::ACTIVE_OBJECTS))
      if (auto *area = qobject_cast<KxQRectData *>(object))
        if (recipeName.match(area->tag()).hasMatch())
          inMap[area->tag()] = QStringLiteral("ForbiddenArea %1 %2 %3 %4")
                                   .arg(area->firstCorner().x())
                                   .arg(area->firstCorner().y())
                                   .arg(area->thirdCorner().x())
                                   .arg(area->thirdCorner().y());
    QStringList wrong;
    for (const auto &entry : inText)
    {
      const auto found = inMap.find(entry.first);
      if (found == inMap.end() || found->second != entry.second)
        wrong.append(entry.first + QStringLiteral(": ") + entry.second);
    }
    EXPECT_EQ(inText.size(), inMap.size());
    EXPECT_EQ(QStringList(), wrong.mid(0, 10));

    ASSERT_TRUE(open.saveAs(dir.file("b.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    expectSameSaves(text, fwtest::readAll(dir.file("b.map")));
  }
}

// A large map with every info kind, opened, edited (one goal moved, one
// data line added) and saved, is written as it always was. The digest was
// taken from the writer as it stood before the lazy line and task work;
// the map comes from the generator's fixed seed.
TEST(KxQMapFileProducer, LargeMapEditedSavesTheSameBytes)
{
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.points = 1000000;
  recipe.lines = 100000;
  recipe.objects = 10000; // 5,000 of them goals
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  const std::string text = fwtest::generateMap(recipe);
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(kxqtest::waitFor([&] { return open.readSpy->count() > 0; }, 120000));
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  KxQMapData *map = open.map;
  EXPECT_EQ(5000, map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).size());

  auto *goal = qobject_cast<KxQGoalData *>(map->findObject(QStringLiteral("Goal4")));
  ASSERT_NE(nullptr, goal);
  goal->setPoint(goal->x() + 10, goal->y() - 10);
  map->setEdited(QStringLiteral("Goal"), true);
  const QString lineType = map->getDataLineType(map->scanTypeList().first().toUtf8().constData());
  ASSERT_TRUE(map->addObject(lineType, new KxQLineData(QPoint(-7, -7), QPoint(7, 70)), false,
                             KxQMapData::ACTIVE_OBJECTS));

  const int saves = open.saveSpy->count();
  map->saveAs(QString::fromStdString(dir.file("b.map")), QString(), QString(), true);
  ASSERT_TRUE(kxqtest::waitFor([&] { return open.saveSpy->count() > saves; }, 120000));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string saved = fwtest::readAll(dir.file("b.map"));
  EXPECT_NE(text.size(), saved.size());
  EXPECT_EQ("a2c905af515a41614fdf36e7eaa8db74", fwtest::md5OfBytes(saved));
}

namespace
{
/// The text with the first from replaced by to.
std::string replacedOnce(std::string text, const std::string &from, const std::string &to)
{
  const size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

/// The first line after the line that is keyword.
std::string lineAfter(const std::string &text, const std::string &keyword)
{
  const size_t start = text.find("\n" + keyword + "\n") + keyword.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

/// The calculateChecksum() text of a map file read into a core map.
std::string writerChecksum(const std::string &path)
{
  KxMapSimple core("", nullptr, nullptr);
  if (!core.readFile(path.c_str()))
    return "unread";
  unsigned char digest[16];
  if (!core.calculateChecksum(digest, sizeof(digest)))
    return "none";
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, sizeof(digest), text, sizeof(text));
  return text;
}
} // namespace

// A map's checksum is the digest of the text the writer makes of it,
// whatever the file's form. A file in just that form has it as its own
// digest: the read's digest is taken then, and only then.
TEST(KxQMapFileProducer, LoadChecksumIsTheWritersWhateverTheFileForm)
{
  fwtest::MapRecipe recipe;
  recipe.points = 2000;
  recipe.lines = 200;
  recipe.objects = 40;
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  const std::string text = fwtest::generateMap(recipe);
  const std::string point = lineAfter(text, "Sonar_DATA");
  const std::string segment = lineAfter(text, "Laser_1_LINES");
  const std::string withZero = point[0] == '-' ? "-0" + point.substr(1) : "0" + point;
  // Read in blocks of 256 KiB: lines cut at a block's end.
  recipe.points = 60000;
  recipe.lines = 6000;
  const std::string large = fwtest::generateMap(recipe);
  struct Case
  {
    const char *name;
    std::string text;
    bool isWriterForm;
  };
  const Case cases[] = {
      {"as written", text, true},
      {"as written, larger than a read block", large, true},
      // The writer writes points in the order it holds them.
      {"a point out of order",
       replacedOnce(text, "Sonar_DATA\n" + point + "\n", "Sonar_DATA\n") + point + "\n", true},
      {"a leading zero",
       replacedOnce(text, "Sonar_DATA\n" + point + "\n", "Sonar_DATA\n" + withZero + "\n"), false},
      {"a line end with a return",
       replacedOnce(text, "\n" + segment + "\n", "\n" + segment + "\r\n"), false},
      {"a keyword in lower case", replacedOnce(text, "\nSonar_DATA\n", "\nsonar_data\n"), false},
      {"a blank line in the header", replacedOnce(text, "\nSources:", "\n\nSources:"), false},
      {"no line end at the end", text.substr(0, text.size() - 1), false},
  };
  fwtest::TempDir dir;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.isWriterForm || c.text != text);
    const std::string path = dir.write("a.map", c.text);
    const std::string expected = writerChecksum(path);
    ASSERT_EQ(size_t(KxMD5Calculator::DISPLAY_LENGTH - 1), expected.size()) << expected;

    KxMapSimple core("", nullptr, nullptr);
    ASSERT_TRUE(core.readFile(path.c_str()));
    unsigned char digest[16];
    EXPECT_EQ(c.isWriterForm, core.takeReadChecksumIfWriterForm(digest, sizeof(digest)));
    // Taken once: what the read kept goes.
    EXPECT_FALSE(core.takeReadChecksumIfWriterForm(digest, sizeof(digest)));
    EXPECT_EQ(c.isWriterForm, fwtest::md5OfBytes(c.text) == expected);

    OpenMap open(path);
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
    EXPECT_EQ(expected, std::string(open.map->checksum()));
  }

  // A map changed after its read is formatted again.
  const std::string path = dir.write("b.map", text);
  KxMapSimple core("", nullptr, nullptr);
  ASSERT_TRUE(core.readFile(path.c_str()));
  std::vector<KxPose> points{KxPose(1, 2, 0)};
  core.setPoints(&points, "Sonar", true, nullptr);
  unsigned char digest[16];
  EXPECT_FALSE(core.takeReadChecksumIfWriterForm(digest, sizeof(digest)));
}

namespace
{
/// A producer that notes the thread its copy into the core map runs on.
class CopyThreadProducer : public KxQKestrixMapFromFileProducer
{
public:
  explicit CopyThreadProducer(const std::string &path)
      : KxQKestrixMapFromFileProducer(1, QString::fromStdString(path), QString(), QString(), true)
  {
  }
  ~CopyThreadProducer() override { endWriting(); }
  bool updateKestrixMap() override
  {
    copyThread = QThread::currentThread();
    return KxQKestrixMapFromFileProducer::updateKestrixMap();
  }
  std::atomic<QThread *> copyThread{nullptr};
};
} // namespace

// A map this client did not write (no "ChangeProcessing" feature) has every
// category rebuilt on its first save: on the writer thread, into the bytes
// the writer wrote when the copy ran on the GUI thread (the digests were
// taken then; the maps come from the generator's fixed seed). A second save
// writes them again.
TEST(KxQMapFileProducer, FirstSaveOfAForeignMapRunsOffTheGuiThread)
{
  struct Case
  {
    const char *name;
    bool clientForm;
    int goals;
    int forbiddenAreas;
    const char *digest;
  };
  const Case cases[] = {
      // Info lines in another form, lines it does not know, points unsorted.
      {"foreign", false, 50, 20, "8cefee6f387f6c450776a4528e9a476c"},
      // The client's own form but for the feature.
      {"client form without the feature", true, 0, 0, "741fe315b0f5c38b516301a91b1e2ff0"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    fwtest::MapRecipe recipe;
    recipe.points = 30000;
    recipe.lines = 3000;
    recipe.objects = 400;
    recipe.goals = c.goals;
    recipe.forbiddenAreas = c.forbiddenAreas;
    recipe.clientForm = c.clientForm;
    recipe.macroParamListName = paramListName();
    std::string text = fwtest::generateMap(recipe);
    const std::string feature = "MetaInfo: Feature \"Name=changeprocessing\"\n";
    const size_t at = text.find(feature);
    if (at != std::string::npos)
      text.erase(at, feature.size());
    auto *producer = new CopyThreadProducer(dir.write("a.map", text));
    OpenMap open(producer);
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
    ASSERT_FALSE(open.map->isFeatureSupported(QStringLiteral("ChangeProcessing")));

    ASSERT_TRUE(open.saveAs(dir.file("b.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    EXPECT_NE(nullptr, producer->copyThread.load());
    EXPECT_NE(QCoreApplication::instance()->thread(), producer->copyThread.load());
    EXPECT_TRUE(open.map->isFeatureSupported(QStringLiteral("ChangeProcessing")));
    const std::string saved = fwtest::readAll(dir.file("b.map"));
    EXPECT_NE(text, saved);
    EXPECT_EQ(c.digest, fwtest::md5OfBytes(saved));

    ASSERT_TRUE(open.saveAs(dir.file("c.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    EXPECT_TRUE(saved == fwtest::readAll(dir.file("c.map")));
  }
}

namespace
{
/// The segments of a scan type's line section of map text, in file order.
QVector<QLine> linesInText(const std::string &text, const QString &scanType)
{
  const QString header =
      scanType.isEmpty() ? QStringLiteral("LINES") : scanType + QStringLiteral("_LINES");
  QVector<QLine> result;
  bool inside = false;
  for (const QString &line : QString::fromStdString(text).split(QLatin1Char('\n')))
  {
    if (line == header)
      inside = true;
    else if (inside)
    {
      const QStringList v = line.split(QLatin1Char(' '));
      bool ok[4] = {false, false, false, false};
      const int x1 = v.value(0).toInt(&ok[0]), y1 = v.value(1).toInt(&ok[1]);
      const int x2 = v.value(2).toInt(&ok[2]), y2 = v.value(3).toInt(&ok[3]);
      if (v.size() != 4 || !(ok[0] && ok[1] && ok[2] && ok[3]))
        break;
      result.append(QLine(x1, y1, x2, y2));
    }
  }
  return result;
}

/// The order a save writes lines in: x1, y1, x2, y2.
bool saveLineLess(const QLine &a, const QLine &b)
{
  return std::make_tuple(a.x1(), a.y1(), a.x2(), a.y2()) <
         std::make_tuple(b.x1(), b.y1(), b.x2(), b.y2());
}

QVector<QLine> segmentsOf(const QList<KxQCoordDataSubject *> &objects)
{
  QVector<QLine> result;
  for (KxQCoordDataSubject *object : objects)
    if (auto *line = qobject_cast<KxQLineData *>(object))
      result.append(QLine(line->points().at(0), line->points().at(1)));
  return result;
}
} // namespace

// The lines of a load become objects when first asked for: the same
// objects, in file order, as if each had been filed on its own.
TEST(KxQMapFileProducer, GoalTasksNeverAskedForSaveAsWhenAskedFor)
{
  // Two opens of one map, each with a new goal; in one every goal is asked
  // for its task model, lists and rows before the save: the bytes agree.
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  std::string saved[2];
  for (int asked = 0; asked < 2; ++asked)
  {
    OpenMap open(dir.write(asked ? "asked.map" : "fresh.map", text));
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk());
    auto *goal = new KxQGoalData(1);
    goal->setTag(QStringLiteral("Fresh"));
    goal->setPoint(1234, -567);
    // Object ids count every object made so far: one fixed id for both.
    goal->setObjectId(9999);
    ASSERT_TRUE(
        open.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS));
    if (asked)
    {
      for (KxQCoordDataSubject *object : open.map->goals())
      {
        KxQTaskModel *model = object->taskModel();
        ASSERT_NE(nullptr, model);
        for (int i = 0; i < object->taskListCount(); ++i)
        {
          ASSERT_NE(nullptr, object->taskList(i));
          EXPECT_NE(nullptr, model->taskForIndex(model->index(i, 0)));
        }
      }
    }
    open.map->setEdited(QStringLiteral("Goal"), true);
    open.map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
    open.map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
    ASSERT_TRUE(open.saveAs(dir.file(asked ? "asked-out.map" : "fresh-out.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    saved[asked] = fwtest::readAll(dir.file(asked ? "asked-out.map" : "fresh-out.map"));
  }
  EXPECT_NE(std::string::npos, saved[0].find("\"Fresh\""));
  expectSameSaves(saved[0], saved[1]);
}

TEST(KxQMapFileProducer, GoalTaskCopiesNeverAskedForSaveAsWhenAskedFor)
{
  // The map knows the robot's goto task: no goal's copy of it is made until
  // asked for. In one of two opens every copy is asked for (through the
  // goal, its rows and the goal list) before an edited save: the bytes agree.
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  std::string saved[2];
  for (int asked = 0; asked < 2; ++asked)
  {
    OpenMap open(dir.write(asked ? "asked.map" : "fresh.map", text));
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk());
    const QList<KxQCoordDataSubject *> goals = open.map->goals();
    ASSERT_LT(2, goals.size());
    // A copy refers to its goal: none until the goal is asked (goals of
    // the routes are asked by their steps).
    KxQCoordDataSubject *unasked = nullptr;
    for (KxQCoordDataSubject *object : goals)
      if (unasked == nullptr && object->referencingTasks().isEmpty())
        unasked = object;
    ASSERT_NE(nullptr, unasked);
    ASSERT_NE(nullptr, unasked->objectTask());
    EXPECT_EQ(1, unasked->referencingTasks().size());
    if (asked)
    {
      for (KxQCoordDataSubject *object : goals)
      {
        // A route's step to a goal, made first, may stand for it.
        auto *task = qobject_cast<KxQGoalTaskData *>(object->objectTask());
        ASSERT_NE(nullptr, task);
        EXPECT_EQ(object, task->goal());
        for (int i = 0; i < task->childTaskCount(); ++i)
          task->childTask(i);
        EXPECT_NE(nullptr, task->displayTask());
      }
      KxQTaskListData *goalList = open.map->taskList(KxQMapData::GOAL_LIST);
      ASSERT_EQ(goals.size(), goalList->taskCount());
      for (int row = 0; row < goals.size(); ++row)
      {
        auto *copy = qobject_cast<KxQGoalTaskData *>(goalList->taskAt(row));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(goals.at(row), copy->goal()) << row;
      }
    }
    open.map->setEdited(QStringLiteral("Goal"), true);
    open.map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
    open.map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
    open.map->setEdited(KxQMapData::TASK_INFO_DATA, true);
    ASSERT_TRUE(open.saveAs(dir.file(asked ? "asked-out.map" : "fresh-out.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    saved[asked] = fwtest::readAll(dir.file(asked ? "asked-out.map" : "fresh-out.map"));
  }
  expectSameSaves(saved[0], saved[1]);
}

TEST(KxQMapFileProducer, TasksGivenToGoalsAfterTheLoadAreSavedAndGoWhenTaken)
{
  // A save asks only objects with a task model for tasks. Goals that had
  // none: one given a task on the GUI thread, one whose lists were first
  // asked for on another thread. Their tasks are saved; taken again, the
  // save equals the one made before.
  fwtest::TempDir dir;
  OpenMap open(dir.write("goals.map", smallMapText()));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  auto saveNow = [&open, &dir](const char *name)
  {
    open.map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
    EXPECT_TRUE(open.saveAs(dir.file(name)));
    EXPECT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    return fwtest::readAll(dir.file(name));
  };
  const std::string before = saveNow("before.map");
  KxQTaskListData *macros = open.map->taskList(KxQMapData::MACRO_TASK_LIST);
  ASSERT_NE(nullptr, macros);
  KxQTaskData *greet = macros->findTask(QStringLiteral("Greet"));
  ASSERT_TRUE(greet != nullptr && greet->taskListCount() > 0);
  KxQTaskData *say = greet->taskList(0)->taskAt(0);
  ASSERT_NE(nullptr, say);
  std::vector<KxQCoordDataSubject *> fresh;
  for (KxQCoordDataSubject *goal : open.map->goals())
    if (fresh.size() < 2 && goal->isTaskModelDue() && goal->taskListCount() > 0)
      fresh.push_back(goal);
  ASSERT_EQ(2u, fresh.size());
  KxQTaskListData *lists[2] = {fresh[0]->taskList(0), nullptr};
  std::thread([&lists, &fresh] { lists[1] = fresh[1]->taskList(0); }).join();
  for (KxQTaskListData *list : lists)
  {
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->append(say->clone(), true));
  }
  const std::string given = saveNow("given.map");
  // Each task once more in the file than before, whatever lists hold it.
  QStringList added = QString::fromStdString(given).split(QLatin1Char('\n'));
  for (const QString &line : QString::fromStdString(before).split(QLatin1Char('\n')))
    added.removeOne(line);
  ASSERT_EQ(2, added.size()) << added.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(added.at(0), added.at(1));
  EXPECT_TRUE(added.at(0).startsWith(QLatin1String("RouteInfo: Task")))
      << added.at(0).toStdString();
  for (KxQTaskListData *list : lists)
    list->clear(true, true);
  flushEvents();
  expectSameSaves(before, saveNow("taken.map"));
}

TEST(KxQMapFileProducer, DataLinesBecomeObjectsWhenAsked)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  KxQMapData *map = open.map;
  const QStringList scanTypes = map->scanTypeList();
  ASSERT_EQ(2, scanTypes.size());
  EXPECT_FALSE(map->isEdited(KxQMapData::LINE_DATA));
  for (const QString &scanType : scanTypes)
  {
    SCOPED_TRACE(scanType.toStdString());
    const QByteArray type = scanType.toUtf8();
    const QString lineType = map->getDataLineType(type.constData());
    const QVector<QLine> expected = linesInText(text, scanType);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(expected.size(), map->lineCount(type.constData()));
    EXPECT_EQ(expected, map->dataLineSegments(lineType));
    QList<KxQCoordDataSubject *> objects;
    EXPECT_EQ(expected.size(), map->objects(lineType, &objects));
    EXPECT_EQ(expected, segmentsOf(objects));
    EXPECT_EQ(objects, map->objects(lineType, KxQMapData::ACTIVE_OBJECTS));
    for (KxQCoordDataSubject *object : objects)
    {
      EXPECT_EQ(lineType, object->type());
      EXPECT_EQ(map, object->mapData());
      EXPECT_EQ(map, object->QObject::parent());
      EXPECT_TRUE(object->isInitialized());
    }
    EXPECT_EQ(objects.last(), map->findObject(objects.last()->objectId(), lineType));
    EXPECT_EQ(expected, map->dataLineSegments(lineType));
  }
  EXPECT_FALSE(map->isEdited(KxQMapData::LINE_DATA));

  // A line filed now comes after them; a line moved and saved is written
  // where it sorts.
  const QByteArray first = scanTypes.first().toUtf8();
  const QString lineType = map->getDataLineType(first.constData());
  const int count = map->lineCount(first.constData());
  auto *added = new KxQLineData(QPoint(-7, -7), QPoint(7, 7));
  ASSERT_TRUE(map->addObject(lineType, added, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_EQ(added, map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).last());
  EXPECT_EQ(count + 1, map->lineCount(first.constData()));
  auto *moved =
      qobject_cast<KxQLineData *>(map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).first());
  ASSERT_NE(nullptr, moved);
  moved->setPoints(QPoint(-900000, 5), QPoint(-899000, 6));
  ASSERT_TRUE(map->isEdited(KxQMapData::LINE_DATA));
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const QVector<QLine> saved = linesInText(fwtest::readAll(dir.file("b.map")), scanTypes.first());
  ASSERT_EQ(count + 1, saved.size());
  EXPECT_EQ(QLine(-900000, 5, -899000, 6), saved.first());
  EXPECT_TRUE(saved.contains(QLine(-7, -7, 7, 7)));
}

// The same edits on data lines made into objects one at a time, as the map
// window makes those the user reaches, or all at once: the saves are the
// same bytes (a moved line, a line deleted, a deleted line back, a new line,
// and a line that joins a group).
TEST(KxQMapFileProducer, DataLinesMadeOneAtATimeSaveAsMadeAllAtOnce)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  const std::string path = dir.write("a.map", text);
  std::string saved[2][2];
  for (const bool allAtOnce : {false, true})
  {
    SCOPED_TRACE(allAtOnce ? "all at once" : "one at a time");
    OpenMap open(path);
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
    KxQMapData *map = open.map;
    const QString lineType = map->getDataLineType(map->scanTypeList().first().toUtf8().constData());
    const QList<KxQCoordDataSubject *> all =
        allAtOnce ? map->objects(lineType, KxQMapData::ACTIVE_OBJECTS)
                  : QList<KxQCoordDataSubject *>();
    const auto line = [&](int index)
    {
      return qobject_cast<KxQLineData *>(allAtOnce ? all.value(index)
                                                   : map->dataLineObject(lineType, index));
    };
    KxQLineData *moved = line(0);
    KxQLineData *deleted = line(1);
    KxQLineData *back = line(2);
    KxQLineData *member = line(3);
    ASSERT_TRUE(moved && deleted && back && member);
    EXPECT_EQ(allAtOnce, map->isDataLineListMade(lineType));
    moved->setPoints(QPoint(-900000, 5), QPoint(-899000, 6));
    ASSERT_TRUE(map->takeObject(deleted, false, KxQMapData::ACTIVE_OBJECTS));
    delete deleted;
    ASSERT_TRUE(map->takeObject(back, false, KxQMapData::ACTIVE_OBJECTS));
    ASSERT_TRUE(map->addObject(lineType, back, false, KxQMapData::ACTIVE_OBJECTS));
    ASSERT_TRUE(map->addObject(lineType, new KxQLineData(QPoint(-7, -7), QPoint(7, 70)), false,
                               KxQMapData::ACTIVE_OBJECTS));
    map->setEdited(true);
    ASSERT_TRUE(open.saveAs(dir.file(allAtOnce ? "all-b.map" : "one-b.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    saved[allAtOnce][0] = fwtest::readAll(dir.file(allAtOnce ? "all-b.map" : "one-b.map"));
    EXPECT_EQ(allAtOnce, map->isDataLineListMade(lineType));

    KxQCoordDataSubject *parent =
        map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).value(0);
    ASSERT_NE(nullptr, parent);
    ASSERT_TRUE(parent->addChildObject(QStringLiteral("Slot"), member));
    map->setEdited(true);
    ASSERT_TRUE(open.saveAs(dir.file(allAtOnce ? "all-c.map" : "one-c.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    saved[allAtOnce][1] = fwtest::readAll(dir.file(allAtOnce ? "all-c.map" : "one-c.map"));
  }
  expectSameSaves(saved[0][0], saved[1][0]);
  expectSameSaves(saved[0][1], saved[1][1]);
  EXPECT_NE(saved[1][0], saved[1][1]);
  EXPECT_NE(text, saved[1][0]);
}

// Asked for on a worker thread, the lines still become the map's children
// in the map's thread.
namespace
{
/// A from-file producer that counts how often a save writes the scan lines.
class LineCountingProducer : public KxQKestrixMapFromFileProducer
{
public:
  explicit LineCountingProducer(const std::string &path)
      : KxQKestrixMapFromFileProducer(1, QString::fromStdString(path), QString(), QString(), true)
  {
  }
  bool createScanLines(KxQMapData *mapData) override
  {
    ++calls;
    return KxQKestrixMapFromFileProducer::createScanLines(mapData);
  }
  int calls = 0;
};
} // namespace

// A save writes the scan lines of every type once, or not at all when no
// line changed; the lines written are the map's.
TEST(KxQMapFileProducer, ASaveWritesTheScanLinesOnce)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  auto *producer = new LineCountingProducer(dir.write("a.map", text));
  OpenMap open(producer);
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  const QStringList scanTypes = open.map->scanTypeList();
  ASSERT_EQ(2, scanTypes.size());

  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk());
  EXPECT_EQ(0, producer->calls);

  open.map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("c.map")));
  ASSERT_TRUE(open.lastSaveOk());
  EXPECT_EQ(1, producer->calls);
  const std::string saved = fwtest::readAll(dir.file("c.map"));
  for (const QString &scanType : scanTypes)
    EXPECT_EQ(linesInText(text, scanType), linesInText(saved, scanType)) << scanType.toStdString();

  const QString lineType = open.map->getDataLineType(scanTypes.last().toUtf8().constData());
  ASSERT_TRUE(open.map->addObject(lineType, new KxQLineData(QPoint(-900000, 5), QPoint(-899000, 6)),
                                  false, KxQMapData::ACTIVE_OBJECTS));
  ASSERT_TRUE(open.saveAs(dir.file("d.map")));
  ASSERT_TRUE(open.lastSaveOk());
  EXPECT_EQ(2, producer->calls);
  EXPECT_EQ(QLine(-900000, 5, -899000, 6),
            linesInText(fwtest::readAll(dir.file("d.map")), scanTypes.last()).value(0));
}

namespace
{
QStringList groupMemberLines(const std::string &text)
{
  QStringList result;
  for (const QString &line : QString::fromStdString(text).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("CairnInfo: GroupMember")))
      result.append(line);
  return result;
}
} // namespace

// A data line with a parent object is written as a group member alike
// whether the save read its parent with the lines or asked it apart.
TEST(KxQMapFileProducer, DataLineParentsReadWithTheLinesSaveAsAskedApart)
{
  fwtest::TempDir dir;
  auto *producer = new LineCountingProducer(dir.write("a.map", smallMapText()));
  OpenMap open(producer);
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  KxQMapData *map = open.map;
  const QString lineType = map->getDataLineType(map->scanTypeList().first().toUtf8().constData());
  const QList<KxQCoordDataSubject *> lines = map->objects(lineType, KxQMapData::ACTIVE_OBJECTS);
  const QList<KxQCoordDataSubject *> goals =
      map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS);
  ASSERT_GT(lines.size(), 3);
  ASSERT_FALSE(goals.isEmpty());
  KxQCoordDataSubject *parent = goals.first();
  ASSERT_TRUE(parent->addChildObject(QStringLiteral("Slot"), lines.at(3)));

  // Lines rewritten: their parents come from the lines' own pass.
  map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  EXPECT_EQ(1, producer->calls);
  // Only the cairn info: every object is asked.
  map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  ASSERT_TRUE(open.saveAs(dir.file("c.map")));
  ASSERT_TRUE(open.lastSaveOk());
  EXPECT_EQ(1, producer->calls);
  const std::string withLines = fwtest::readAll(dir.file("b.map"));
  const std::string apart = fwtest::readAll(dir.file("c.map"));
  expectSameSaves(apart, withLines);
  const QString member = QStringLiteral("CairnInfo: GroupMember \"\" \"%1\" \"%2\" \"%3\"")
                             .arg(lineType, parent->tag(), lines.at(3)->parentParamName());
  EXPECT_EQ(1, groupMemberLines(withLines).count(member))
      << groupMemberLines(withLines).join(QLatin1Char('\n')).toStdString();

  // Its parent gone, the line is no member in the next save.
  ASSERT_TRUE(parent->removeChildObject(lines.at(3)));
  map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("d.map")));
  ASSERT_TRUE(open.lastSaveOk());
  EXPECT_EQ(2, producer->calls);
  EXPECT_EQ(0, groupMemberLines(fwtest::readAll(dir.file("d.map"))).count(member));
}

TEST(KxQMapFileProducer, DataLinesAskedOnAnotherThreadLiveInTheMapThread)
{
  fwtest::TempDir dir;
  OpenMap open(dir.write("a.map", smallMapText()));
  ASSERT_TRUE(open.waitRead());
  KxQMapData *map = open.map;
  const QString lineType = map->getDataLineType(map->scanTypeList().first().toUtf8().constData());
  QList<KxQCoordDataSubject *> objects;
  std::thread worker([&] { objects = map->objects(lineType, KxQMapData::ACTIVE_OBJECTS); });
  worker.join();
  ASSERT_FALSE(objects.isEmpty());
  for (KxQCoordDataSubject *object : objects)
  {
    EXPECT_EQ(map->thread(), object->thread());
    EXPECT_EQ(map, object->QObject::parent());
  }
  flushEvents();
}

// Lines not yet made into objects move with the map like the others.
TEST(KxQMapFileProducer, DataLinesNotYetMadeAreTransformed)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  const QString scanType = open.map->scanTypeList().first();
  const QString lineType = open.map->getDataLineType(scanType.toUtf8().constData());
  QTransform shift;
  shift.translate(100, -50);
  open.map->transform(shift);
  QVector<QLine> expected = linesInText(text, scanType);
  for (QLine &line : expected)
    line.translate(100, -50);
  EXPECT_EQ(expected, segmentsOf(open.map->objects(lineType, KxQMapData::ACTIVE_OBJECTS)));
}

// Changed points are written as the map holds them, ordered by x, then y,
// with their count and bounds; unchanged ones as they were read.
TEST(KxQMapFileProducer, ChangedPointsAreSavedInOrder)
{
  struct Case
  {
    const char *what;
    std::function<void(KxQMapData *, const char *)> edit;
  };
  const Case cases[] = {
      {"every category edited, no point changed",
       [](KxQMapData *map, const char *) { map->setEdited(true); }},
      {"added out of order, with a twin",
       [](KxQMapData *map, const char *type)
       {
         ASSERT_TRUE(map->addPoints(
             QPolygon({QPoint(800001, -5), QPoint(-800001, 7), QPoint(12, 12), QPoint(12, 12)}),
             type));
       }},
      {"some removed",
       [](KxQMapData *map, const char *type)
       {
         const QPolygon points = map->points(type);
         ASSERT_TRUE(map->removePoints({points.at(0), points.at(points.size() / 2)}, type));
       }},
      {"removed and added back",
       [](KxQMapData *map, const char *type)
       {
         const QPoint first = map->points(type).at(0);
         ASSERT_TRUE(map->removePoints({first}, type));
         map->addPoint(first, type);
       }},
      {"moved without an edit, then marked edited", [](KxQMapData *map, const char *)
       {
         QTransform shift;
         shift.translate(-30, 40);
         map->transform(shift);
         map->setEdited(KxQMapData::POINT_DATA, true);
       }}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    fwtest::TempDir dir;
    OpenMap open(dir.write("a.map", smallMapText()));
    ASSERT_TRUE(open.waitRead());
    ASSERT_TRUE(open.readOk());
    const QByteArray type = open.map->scanTypeList().first().toUtf8();
    // The core map keeps its points and lines whole (8 bytes a point, not
    // a pose's 32) through the open and the save.
    auto keepsWholePoints = [&open, &type]
    {
      KxMapSimple *core = open.producer->kestrixMap();
      std::lock_guard<KxMapSimple> lock(*core);
      KxMapScan *scan = core->getScan(type.constData());
      return scan != nullptr && scan->getWholePoints() != nullptr &&
             scan->getWholeLines() != nullptr;
    };
    EXPECT_TRUE(keepsWholePoints());
    c.edit(open.map, type.constData());
    ASSERT_TRUE(open.saveAs(dir.file("b.map")));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    EXPECT_TRUE(keepsWholePoints());
    QPolygon expected = open.map->points(type.constData());
    std::sort(expected.begin(), expected.end(),
              [](const QPoint &a, const QPoint &b)
              { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    KxMapSimple core("", nullptr, nullptr);
    ASSERT_TRUE(core.readFile(dir.file("b.map").c_str()));
    const std::vector<KxPose> *saved = core.getPoints(type.constData());
    ASSERT_NE(nullptr, saved);
    QPolygon written;
    for (const KxPose &pose : *saved)
    {
      written.append(QPoint(int(pose.getX()), int(pose.getY())));
      EXPECT_EQ(0, pose.getTh());
    }
    EXPECT_EQ(expected, written);
    EXPECT_EQ(expected.size(), core.getNumPoints(type.constData()));
    EXPECT_TRUE(core.getPointsAreSorted(type.constData()));
    const QRect bounds = expected.boundingRect();
    EXPECT_EQ(bounds.left(), core.getMinPos(type.constData()).getX());
    EXPECT_EQ(bounds.top(), core.getMinPos(type.constData()).getY());
    EXPECT_EQ(bounds.right(), core.getMaxPos(type.constData()).getX());
    EXPECT_EQ(bounds.bottom(), core.getMaxPos(type.constData()).getY());
  }
}

// A map read in no order: its points are held in the save's order (they
// are nothing's members), its lines in the file's (they are the data lines'
// own). A save writes both sorted; the map's lines stay as they were.
TEST(KxQMapFileProducer, AMapReadInNoOrderIsSavedSortedKeepingItsLinesOrder)
{
  fwtest::MapRecipe recipe;
  recipe.points = 300;
  recipe.lines = 40;
  recipe.objects = 4;
  const std::string text = fwtest::generateMap(recipe);
  fwtest::TempDir dir;
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  const auto pointLess = [](const QPoint &a, const QPoint &b)
  { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); };
  const QStringList scanTypes = open.map->scanTypeList();
  ASSERT_FALSE(scanTypes.isEmpty());
  std::map<QString, QVector<QLine>> fileLines;
  for (const QString &scanType : scanTypes)
  {
    SCOPED_TRACE(scanType.toStdString());
    const QByteArray type = scanType.toUtf8();
    const QPolygon points = open.map->points(type.constData());
    ASSERT_GT(points.size(), 10);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), pointLess));
    const QVector<QLine> lines = linesInText(text, scanType);
    ASSERT_GT(lines.size(), 5);
    ASSERT_FALSE(std::is_sorted(lines.begin(), lines.end(), saveLineLess)) << "a fixture in order";
    EXPECT_EQ(lines, open.map->dataLineSegments(open.map->getDataLineType(type.constData())));
    fileLines[scanType] = lines;
  }
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string saved = fwtest::readAll(dir.file("b.map"));
  KxMapSimple core("", nullptr, nullptr);
  ASSERT_TRUE(core.readFile(dir.file("b.map").c_str()));
  for (const QString &scanType : scanTypes)
  {
    SCOPED_TRACE(scanType.toStdString());
    const QByteArray type = scanType.toUtf8();
    QVector<QLine> sorted = fileLines[scanType];
    std::sort(sorted.begin(), sorted.end(), saveLineLess);
    EXPECT_EQ(sorted, linesInText(saved, scanType));
    EXPECT_TRUE(core.getLinesAreSorted(type.constData()));
    EXPECT_EQ(fileLines[scanType],
              open.map->dataLineSegments(open.map->getDataLineType(type.constData())));
    const std::vector<KxPose> *written = core.getPoints(type.constData());
    ASSERT_NE(nullptr, written);
    QPolygon writtenPoints;
    for (const KxPose &pose : *written)
      writtenPoints.append(QPoint(int(pose.getX()), int(pose.getY())));
    EXPECT_EQ(open.map->points(type.constData()), writtenPoints);
    EXPECT_TRUE(core.getPointsAreSorted(type.constData()));
  }
}

TEST(KxQMapFileProducer, CategoriesReadBackEqual)
{
  for (const char *category : {"2D-Map", "2D-Map-Ex", "2D-Map-Ex2", "2D-Map-Ex3", "2D-Map-Ex4"})
  {
    SCOPED_TRACE(category);
    fwtest::TempDir dir;
    fwtest::MapRecipe recipe;
    recipe.category = category;
    recipe.twoScanTypes = std::string(category) == "2D-Map-Ex4";
    recipe.points = 300;
    recipe.lines = 30;
    recipe.infoAndObjects = false;
    recipe.clientForm = true;
    recipe.macroParamListName = paramListName();
    OpenMap first(dir.write("a.map", fwtest::generateMap(recipe)));
    ASSERT_TRUE(first.waitRead());
    ASSERT_TRUE(first.readOk()) << first.readText().toStdString();
    first.map->setEdited(true);
    ASSERT_TRUE(first.saveAs(dir.file("b.map")));
    ASSERT_TRUE(first.lastSaveOk());
    OpenMap second(dir.file("b.map"), 2);
    ASSERT_TRUE(second.waitRead());
    ASSERT_TRUE(second.readOk());
    EXPECT_EQ(first.map->scanTypeList(), second.map->scanTypeList());
    for (const QString &type : first.map->scanTypeList())
    {
      const QByteArray t = type.toUtf8();
      EXPECT_EQ(first.map->points(t.constData()), second.map->points(t.constData()));
      EXPECT_EQ(first.map->lineCount(t.constData()), second.map->lineCount(t.constData()));
      EXPECT_EQ(first.map->resolution(t.constData()), second.map->resolution(t.constData()));
    }
  }
}

TEST(KxQMapFileProducer, LargePolygonAndFarPoseSurvive)
{
  fwtest::TempDir dir;
  std::string points;
  for (int i = 0; i < 300; ++i)
    points += " " + std::to_string(i * 10) + " " + std::to_string((i % 7) * 100);
  const std::string text =
      smallMapText("CairnInfo: PolyPoints \"Zone2\" 300" + points +
                   "\nCairn: Goal 1500000 -20 0.000000 \"\" ICON \"Far\"\n"
                   "Cairn: Zone 0 0 0.000000 \"\" ICON \"Zone2\" 0 0 2990 600\n");
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  open.map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk());
  OpenMap again(dir.file("b.map"), 2);
  ASSERT_TRUE(again.waitRead());
  ASSERT_TRUE(again.readOk()) << again.readText().toStdString();
  auto *zone = qobject_cast<KxQPolyData *>(again.map->findObject(QStringLiteral("Zone2")));
  ASSERT_NE(nullptr, zone);
  EXPECT_EQ(300, zone->points().size());
  auto *far = qobject_cast<KxQGoalData *>(again.map->findObject(QStringLiteral("Far")));
  ASSERT_NE(nullptr, far);
  EXPECT_EQ(1500000, far->x());
}

TEST(KxQMapFileProducer, ReadErrors)
{
  fwtest::TempDir dir;
  {
    OpenMap missing(dir.file("none.map"));
    ASSERT_TRUE(missing.waitRead());
    EXPECT_FALSE(missing.readOk());
    EXPECT_FALSE(missing.readText().isEmpty());
  }
  // Bad lines: the load completes, each kind's text once, the lines listed.
  const std::string bad =
      "MapInfo: NoSuchType \"Name=X\"\n"
      "MapInfo: GoalType \"Label=no name\"\n"
      "TaskInfo: TaskDesc \"Desc=no name\"\n"
      "TaskInfo: ArgDesc \"Name=a\" \"Parent=nobody\" \"Type=int\" \"Priority=Normal\"\n"
      "RouteInfo: MacroTask \"Never defined\"\n";
  OpenMap open(dir.write("bad.map", smallMapText(bad)));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  const QString text = open.readText();
  EXPECT_EQ(1, text.count(QStringLiteral("Errors were detected in the MapInfo lines.")));
  EXPECT_EQ(1, text.count(QStringLiteral("Errors were detected in the task definitions.")));
  EXPECT_EQ(1, text.count(QStringLiteral("Errors were detected in the route / macro")));
  const QStringList unparsed = open.producer->unparsedLines();
  EXPECT_TRUE(unparsed.contains(QStringLiteral("MapInfo: NoSuchType \"Name=X\"")))
      << unparsed.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(4, unparsed.size()) << unparsed.join(QLatin1Char('\n')).toStdString();
  // The good lines around them were read.
  ASSERT_NE(nullptr,
            open.map->taskList(KxQMapData::ROUTE_LIST)->findTask(QStringLiteral("Round trip")));

  // A second map whose route lines begin with a task line leaves the first
  // map's lists alone.
  KxQTaskListData *route = open.map->taskList(KxQMapData::ROUTE_LIST)
                               ->findTask(QStringLiteral("Round trip"))
                               ->taskList(0);
  const int steps = route->taskCount();
  fwtest::MapRecipe plain;
  plain.points = 10;
  plain.lines = 2;
  plain.infoAndObjects = false;
  plain.clientForm = true;
  plain.macroParamListName = paramListName();
  std::string second = fwtest::generateMap(plain);
  second.insert(second.find("Laser_1_LINES"), "RouteInfo: Task \"say\" \"stray\"\n"
                                              "TaskInfo: TaskDesc \"Name=say\"\n");
  OpenMap other(dir.write("other.map", second), 2);
  ASSERT_TRUE(other.waitRead());
  EXPECT_TRUE(other.readText().contains(QStringLiteral("route / macro")));
  EXPECT_EQ(steps, route->taskCount());
}

TEST(KxQMapFileProducer, AnIncompleteMapLoadsWithAWarning)
{
  // The file ends 50 point lines before the count its header announces:
  // what it holds is loaded, and the read says what is missing.
  fwtest::TempDir dir;
  std::string text = smallMapText();
  size_t cut = text.size() - 1;
  for (int i = 0; i < 50; ++i)
    cut = text.rfind('\n', cut - 1);
  text.resize(cut + 1);
  OpenMap open(dir.write("short.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  EXPECT_TRUE(open.readText().startsWith(QStringLiteral("Map incomplete: ")))
      << open.readText().toStdString();
  EXPECT_TRUE(open.readText().contains(QStringLiteral(" points")));
}

TEST(KxQMapFileProducer, SaveResults)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());

  // A second save while one runs is refused; the first completes. The
  // first writer waits in its copy step meanwhile.
  bool isSaved = false;
  {
    WriterGate gate;
    open.map->saveAs(QString::fromStdString(dir.file("b.map")), QString(), QString(), true);
    open.map->saveAs(QString::fromStdString(dir.file("c.map")), QString(), QString(), true);
    gate.open();
    isSaved = open.waitSave(2);
  }
  ASSERT_TRUE(isSaved);
  EXPECT_FALSE(open.saveSpy->at(0).at(0).toBool());
  EXPECT_EQ(QStringLiteral("Map save already in progress"), open.saveSpy->at(0).at(1).toString());
  EXPECT_TRUE(open.saveSpy->at(1).at(0).toBool());
  EXPECT_TRUE(fwtest::readAll(dir.file("b.map")) == text);
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.map")));

  // Only edited categories reach the core map.
  KxQTaskData *say =
      open.map->taskList(KxQMapData::ROBOT_TASK_LIST)->findTask(QStringLiteral("say"));
  ASSERT_NE(nullptr, say);
  say->setDescription(QStringLiteral("Speaks"));
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  EXPECT_TRUE(fwtest::readAll(dir.file("b.map")) == text);
  open.map->setEdited(KxQMapData::TASK_INFO_DATA, true);
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  EXPECT_NE(std::string::npos,
            fwtest::readAll(dir.file("b.map")).find("TaskDesc \"Name=say\" \"Desc=Speaks\""));

  // A checksum file that cannot be written fails the save, naming it.
  const std::string badSum = dir.file("no/such/folder/b.md5");
  open.map->setChecksumFileName(QString::fromStdString(badSum));
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  EXPECT_FALSE(open.lastSaveOk());
  EXPECT_TRUE(open.lastSaveText().contains(QString::fromStdString(badSum)));

  // An extract writes no checksum file and keeps the map id.
  const std::string sum = dir.file("e.md5");
  open.map->setChecksumFileName(QString::fromStdString(sum));
  const QString id = open.map->mapId();
  const int before = open.saveSpy->count();
  open.map->saveExtractAs({QStringLiteral("Laser_1")}, {QStringLiteral("Goal")},
                          QString::fromStdString(dir.file("e.map")), QString(), QString(), false);
  ASSERT_TRUE(open.waitSave(before + 1));
  EXPECT_TRUE(open.lastSaveOk());
  EXPECT_TRUE(std::filesystem::exists(dir.file("e.map")));
  EXPECT_FALSE(std::filesystem::exists(sum));
  EXPECT_EQ(id, open.map->mapId());

  // A copy that fails (a type no line can be written for) keeps the old file.
  const std::string kept = fwtest::readAll(dir.file("b.map"));
  open.map->prototypeMgr()->registerType(QStringLiteral("Ghost"), nullptr, new KxQGoalData(1),
                                         QStringLiteral("Ghost"), QStringLiteral("Goal"));
  open.map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  EXPECT_FALSE(open.lastSaveOk());
  EXPECT_EQ(QStringLiteral("An error occurred while attempting to write the map file."),
            open.lastSaveText());
  EXPECT_TRUE(fwtest::readAll(dir.file("b.map")) == kept);

  // Without map data a write is refused to its caller, not run on the
  // fields of the last one.
  const int results = open.saveSpy->count();
  open.producer->KxQKestrixMapProducer::stopProduction();
  EXPECT_FALSE(open.producer->startWrite(QString::fromStdString(dir.file("d.map")), QString(),
                                         QString(), false, nullptr, nullptr, true));
  flushEvents();
  EXPECT_EQ(results, open.saveSpy->count());
  EXPECT_FALSE(std::filesystem::exists(dir.file("d.map")));
}

namespace
{
/// While alive, every save in the process calls the hook at each of its
/// steps, on whichever thread saves.
class SaveStepHook
{
public:
  explicit SaveStepHook(KxAtomicFile::FaultHook hook) { KxAtomicFile::setFaultHook(hook); }
  ~SaveStepHook() { KxAtomicFile::setFaultHook(nullptr); }
  SaveStepHook(const SaveStepHook &) = delete;
  SaveStepHook &operator=(const SaveStepHook &) = delete;
};

/// Fails the given step of saves to a target whose path ends with suffix.
KxAtomicFile::FaultHook failing(std::string step, std::string suffix, int error)
{
  return [step, suffix, error](const char *at, const std::string &target)
  {
    const bool hit = step == at && target.size() >= suffix.size() &&
                     target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0;
    return hit ? error : 0;
  };
}

/// What a checksum file beside the map at path holds.
std::string checksumOf(const std::string &path)
{
  return fwtest::md5OfBytes(fwtest::readAll(path)) + std::string(1, '\0');
}

/// Names in the folder that start with '.': temporary files left.
QStringList hiddenEntries(const fwtest::TempDir &dir)
{
  QStringList names;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string()[0] == '.')
      names << QString::fromStdString(entry.path().filename().string());
  return names;
}
} // namespace

// A save whose checksum file cannot be written whole (a disk with room for
// the map and not one page more), or whose map cannot take its place once
// the checksum file has, leaves the old map and its old checksum file as
// they were, by Save As over another pair and by Save over its own, and
// says why. Once the disk has room, both are written and match.
TEST(KxQMapFileProducer, AFailedSaveKeepsTheOldMapAndItsChecksumFile)
{
  struct Case
  {
    const char *name;
    const char *step;
    const char *file; ///< the suffix of the file that fails
  };
  const Case cases[] = {
      {"checksumFlush", "flush", ".md5"},   {"checksumWrite", "write", ".md5"},
      {"checksumOpen", "open", ".md5"},     {"checksumSync", "sync", ".md5"},
      {"checksumRename", "rename", ".md5"}, {"mapRenameAfterTheChecksum", "rename", ".map"},
  };
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  dir.write("a.map.md5", fwtest::md5OfBytes(text) + std::string(1, '\0'));
  const std::string otherMap = "2D-Map\nDATA\n";
  dir.write("b.map", otherMap);
  dir.write("b.map.md5", fwtest::md5OfBytes(otherMap) + std::string(1, '\0'));
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  // An edit: a new map differs from every old one.
  ASSERT_TRUE(open.moveFirstGoal());
  const auto save = [&](bool isSaveAs, const std::string &path)
  {
    open.map->setChecksumFileName(QString::fromStdString(path + ".md5"));
    if (isSaveAs)
      return open.saveAs(path);
    const int before = open.saveSpy->count();
    open.map->save();
    return open.waitSave(before + 1);
  };
  for (const Case &c : cases)
    for (const bool isSaveAs : {true, false})
    {
      SCOPED_TRACE(std::string(c.name) + (isSaveAs ? ", Save As" : ", Save"));
      const std::string path = dir.file(isSaveAs ? "b.map" : "a.map");
      const std::string oldMap = fwtest::readAll(path);
      const std::string oldSum = fwtest::readAll(path + ".md5");
      bool isDone = false;
      {
        SaveStepHook fault(failing(c.step, c.file, ENOSPC));
        isDone = save(isSaveAs, path);
      }
      ASSERT_TRUE(isDone);
      EXPECT_FALSE(open.lastSaveOk());
      const QString said = open.lastSaveText();
      EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
          << said.toStdString();
      if (std::string(c.file) == ".md5")
      {
        EXPECT_TRUE(said.contains(QString::fromStdString(path + ".md5"))) << said.toStdString();
      }
      EXPECT_TRUE(fwtest::readAll(path) == oldMap);
      EXPECT_EQ(oldSum, fwtest::readAll(path + ".md5"));
      EXPECT_EQ(checksumOf(path), fwtest::readAll(path + ".md5"));
      EXPECT_EQ(QStringList(), hiddenEntries(dir));
    }
  for (const bool isSaveAs : {true, false})
  {
    SCOPED_TRACE(isSaveAs ? "Save As" : "Save");
    const std::string path = dir.file(isSaveAs ? "b.map" : "a.map");
    const std::string oldMap = fwtest::readAll(path);
    ASSERT_TRUE(save(isSaveAs, path));
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    EXPECT_FALSE(fwtest::readAll(path) == oldMap);
    EXPECT_EQ(checksumOf(path), fwtest::readAll(path + ".md5"));
    EXPECT_EQ(QStringList(), hiddenEntries(dir));
  }
}

// What a machine that stops between the renames of a save leaves: the
// folder as each rename finds it holds the old map, never the new map
// beside the old checksum file.
TEST(KxQMapFileProducer, AStopBetweenTheRenamesLeavesTheOldMap)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  dir.write("a.map.md5", fwtest::md5OfBytes(text) + std::string(1, '\0'));
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  ASSERT_TRUE(open.moveFirstGoal());
  const std::string path = dir.file("a.map");
  open.map->setChecksumFileName(QString::fromStdString(path + ".md5"));
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> seen;
  bool isDone = false;
  {
    SaveStepHook look(
        [&](const char *step, const std::string &)
        {
          if (std::string(step) == "rename")
          {
            std::lock_guard<std::mutex> guard(mutex);
            seen.emplace_back(fwtest::readAll(path), fwtest::readAll(path + ".md5"));
          }
          return 0;
        });
    const int before = open.saveSpy->count();
    open.map->save();
    isDone = open.waitSave(before + 1);
  }
  ASSERT_TRUE(isDone);
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  std::lock_guard<std::mutex> guard(mutex);
  ASSERT_EQ(2u, seen.size());
  for (const auto &folder : seen)
    EXPECT_TRUE(folder.first == text);
  EXPECT_FALSE(fwtest::readAll(path) == text);
  EXPECT_EQ(checksumOf(path), fwtest::readAll(path + ".md5"));
  // Left by a stop before the last rename: the new checksum file.
  EXPECT_EQ(checksumOf(path), seen.back().second);
}

// The file a save writes is the map as it was when the save was asked
// for: objects moved, renamed, added, taken out, points added and a task
// changed while the writer makes the file (held in its copy step) are not
// in it, and are in the next save, the map still marked edited meanwhile.
TEST(KxQMapFileProducer, EditsDuringASaveAreInTheNextSave)
{
  fwtest::TempDir dir;
  const std::string text = smallMapText();
  OpenMap open(dir.write("a.map", text));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  KxQMapData *map = open.map;
  // The file as a save with every category written makes it, before the edits.
  map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("before.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string before = fwtest::readAll(dir.file("before.map"));

  bool isFound = false;
  bool isSaved = false;
  KxQGoalData *moved = nullptr;
  KxQCoordDataSubject *taken = nullptr;
  {
    WriterGate gate;
    map->setEdited(true);
    const int saves = open.saveSpy->count();
    map->saveAs(QString::fromStdString(dir.file("b.map")), QString(), QString(), true);
    ASSERT_TRUE(gate.waitHeld());
    moved = qobject_cast<KxQGoalData *>(map->findObject(QStringLiteral("Goal0")));
    KxQCoordDataSubject *renamed = map->findObject(QStringLiteral("Head1"));
    taken = map->findObject(QStringLiteral("Dock3"));
    KxQTaskData *say = map->taskList(KxQMapData::ROBOT_TASK_LIST)->findTask(QStringLiteral("say"));
    isFound = moved != nullptr && renamed != nullptr && taken != nullptr && say != nullptr;
    if (isFound)
    {
      moved->setPoint(moved->x() + 10, moved->y() - 10);
      renamed->setTag(QStringLiteral("Renamed1"));
      auto *late = new KxQGoalData(0);
      late->setPoint(1234, 5678);
      late->setTag(QStringLiteral("LateGoal"));
      EXPECT_TRUE(map->addObject(QStringLiteral("Goal"), late, false, KxQMapData::ACTIVE_OBJECTS));
      EXPECT_TRUE(map->takeObject(taken, false, KxQMapData::ACTIVE_OBJECTS));
      EXPECT_TRUE(map->addPoints(QPolygon({QPoint(4321, 8765)}), "Laser_1"));
      say->setDescription(QStringLiteral("Speaks late"));
      map->setEdited(true);
    }
    gate.open();
    isSaved = open.waitSave(saves + 1);
  }
  ASSERT_TRUE(isFound);
  ASSERT_TRUE(isSaved);
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  expectSameSaves(before, fwtest::readAll(dir.file("b.map")));
  EXPECT_TRUE(map->isEditedSinceSaveCopy());

  ASSERT_TRUE(open.saveAs(dir.file("c.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string next = fwtest::readAll(dir.file("c.map"));
  EXPECT_NE(std::string::npos, next.find("\"LateGoal\""));
  EXPECT_NE(std::string::npos, next.find("\"Renamed1\""));
  EXPECT_EQ(std::string::npos, next.find("\"Head1\""));
  EXPECT_EQ(std::string::npos, next.find("\"Dock3\""));
  EXPECT_NE(
      std::string::npos,
      next.find(
          QStringLiteral("Cairn: Goal %1 %2 ").arg(moved->x()).arg(moved->y()).toStdString()));
  EXPECT_NE(std::string::npos, next.find("\n4321 8765\n"));
  EXPECT_NE(std::string::npos, next.find("Speaks late"));
  delete taken;
}

TEST(KxQMapFileProducer, ProducerDestroyedDuringReadAndWrite)
{
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.points = 20000;
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  const std::string path = dir.write("a.map", fwtest::generateMap(recipe));
  {
    OpenMap open(path);
    // Gone while the reader thread may still run.
    open.producer.reset();
  }
  OpenMap open(path);
  ASSERT_TRUE(open.waitRead());
  open.map->setEdited(true);
  open.map->saveAs(QString::fromStdString(dir.file("b.map")), QString(), QString(), true);
  // Gone while the save's copy or its writer thread may still run: the
  // save is written all the same.
  open.producer.reset();
  ASSERT_TRUE(open.waitSave());
  EXPECT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
}

namespace
{
/// A load's slice for the test's life.
struct LoadSlice
{
  explicit LoadSlice(int msec) { KxQKestrixMapFromFileProducer::setLoadSliceMsec(msec); }
  ~LoadSlice() { KxQKestrixMapFromFileProducer::setLoadSliceMsec(15); }
};

std::string slicedLoadMapText()
{
  fwtest::MapRecipe recipe;
  recipe.points = 2000;
  recipe.lines = 200;
  recipe.objects = 300;
  recipe.clientForm = true;
  recipe.macroParamListName = paramListName();
  return fwtest::generateMap(recipe);
}

/// Opens the map with the given slice, then saves it whole (every category
/// written from the map data) and returns the bytes; unasked receives the
/// number of goals whose task copy was not made by the load.
std::string loadedAndSavedWhole(fwtest::TempDir &dir, const std::string &path, int sliceMsec,
                                const std::string &savedName, int *unasked)
{
  LoadSlice slice(sliceMsec);
  OpenMap open(path);
  if (!open.waitRead() || !open.readOk())
    return "unread";
  *unasked = 0;
  for (KxQCoordDataSubject *goal : open.map->goals())
    if (goal->referencingTasks().isEmpty())
      ++*unasked;
  open.map->setEdited(true);
  if (!open.saveAs(dir.file(savedName)) || !open.lastSaveOk())
    return "unsaved";
  return fwtest::readAll(dir.file(savedName));
}
} // namespace

// A load a slice at a time, the loop turning between two, makes the same map
// data as one in one go: saved whole, the same bytes; the goals' task
// copies stay unmade alike, though each slice's notices come before the next.
TEST(KxQMapFileProducer, ALoadInSlicesMakesTheSameMap)
{
  fwtest::TempDir dir;
  const std::string path = dir.write("a.map", slicedLoadMapText());
  int unaskedOneGo = -1;
  int unaskedSliced = -2;
  const std::string oneGo = loadedAndSavedWhole(dir, path, -1, "one.map", &unaskedOneGo);
  const std::string sliced = loadedAndSavedWhole(dir, path, 0, "sliced.map", &unaskedSliced);
  ASSERT_GT(oneGo.size(), 1000u);
  expectSameSaves(oneGo, sliced);
  EXPECT_LT(0, unaskedOneGo);
  EXPECT_EQ(unaskedOneGo, unaskedSliced);
}

// While a load is applied (one object a loop turn) the map data is not read
// yet; a save asked for meanwhile waits for its end and writes the whole
// map; the producer or the map data gone mid-load end it without a result,
// and the save waiting for it fails.
TEST(KxQMapFileProducer, MidLoad)
{
  fwtest::TempDir dir;
  const std::string text = slicedLoadMapText();
  const std::string path = dir.write("a.map", text);
  LoadSlice slice(0);
  {
    OpenMap open(path);
    ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return open.producer->isLoading(); }));
    EXPECT_EQ(KxQMapData::READ_PENDING, open.map->readState());
    EXPECT_FALSE(open.map->isInitialized());
    open.map->saveAs(QString::fromStdString(dir.file("b.map")), QString(), QString(), true);
    ASSERT_TRUE(open.waitSave());
    ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
    EXPECT_EQ(1, open.readSpy->count());
    EXPECT_TRUE(open.readOk());
    EXPECT_FALSE(open.producer->isLoading());
    EXPECT_EQ(150, open.map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).size());
    EXPECT_TRUE(fwtest::readAll(dir.file("b.map")) == text);
  }
  {
    OpenMap open(path);
    ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return open.producer->isLoading(); }));
    open.map->saveAs(QString::fromStdString(dir.file("c.map")), QString(), QString(), true);
    open.producer.reset();
    ASSERT_TRUE(open.waitSave());
    flushEvents();
    EXPECT_EQ(1, open.saveSpy->count());
    EXPECT_FALSE(open.lastSaveOk());
    EXPECT_EQ(0, open.readSpy->count());
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.map")));
  }
  {
    OpenMap open(path);
    ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return open.producer->isLoading(); }));
    KxQEnv::getIt()->deleteMapData(open.map->mapId());
    ASSERT_TRUE(kxqtest::waitFor([&] { return !open.producer->isLoading(); }));
    flushEvents();
    EXPECT_EQ(0, open.readSpy->count());
  }
}

// The loop's timers (and with them input and repaints) come between two
// slices of a load: a timer of 1 ms sees a slice or two (an object each)
// from one of its ticks to the next.
TEST(KxQMapFileProducer, ALoadsSlicesLetTheLoopsTimersIn)
{
  fwtest::TempDir dir;
  const std::string path = dir.write("a.map", slicedLoadMapText());
  LoadSlice slice(0);
  OpenMap open(path);
  ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return open.producer->isLoading(); }));
  const QString goal = QStringLiteral("Goal");
  int last = open.map->objects(goal, KxQMapData::ACTIVE_OBJECTS).size();
  int mostBetweenTicks = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  const auto look = [&]
  {
    const int now = open.map->objects(goal, KxQMapData::ACTIVE_OBJECTS).size();
    mostBetweenTicks = std::max(mostBetweenTicks, now - last);
    last = now;
  };
  QObject::connect(&tick, &QTimer::timeout, look);
  tick.start();
  ASSERT_TRUE(open.waitRead());
  tick.stop();
  look();
  EXPECT_TRUE(open.readOk());
  EXPECT_EQ(150, last);
  // Slices posted one from the other made dozens between two ticks.
  EXPECT_LE(mostBetweenTicks, 2);
}

TEST(KxQMapFileProducer, InvalidTasksAndTypesEqualButForCase)
{
  fwtest::TempDir dir;
  // Task types "Say" and "beep" after the generated "goto" and "say".
  OpenMap open(dir.write("a.map", smallMapText("MapInfo: GoalType \"Name=goal\" \"Label=goal\"\n"
                                               "TaskInfo: TaskDesc \"Name=Say\"\n"
                                               "TaskInfo: TaskDesc \"Name=beep\"\n")));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  KxQTaskData *before =
      open.map->taskList(KxQMapData::SPECIAL_TASK_LIST)->taskAt(0)->taskList(0)->taskAt(0);
  ASSERT_NE(nullptr, before);
  before->setValid(false);
  open.map->setEdited(true);
  MessageCapture messages;
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string saved = fwtest::readAll(dir.file("b.map"));
  // Left out of the file with a warning naming it, kept in the model.
  EXPECT_EQ(std::string::npos, saved.find("Task \"say\" \"before\""));
  EXPECT_TRUE(messages.contains(QStringLiteral("task say not saved because it is invalid")));
  EXPECT_EQ(before,
            open.map->taskList(KxQMapData::SPECIAL_TASK_LIST)->taskAt(0)->taskList(0)->taskAt(0));
  // Both types are written, in order without regard to case.
  const size_t upper = saved.find("MapInfo: GoalType \"Name=Goal\"");
  const size_t lower = saved.find("MapInfo: GoalType \"Name=goal\"");
  EXPECT_NE(std::string::npos, upper);
  EXPECT_NE(std::string::npos, lower);
  // Task types likewise: by name without case, both of "say" and "Say".
  std::vector<size_t> at;
  for (const char *name : {"beep", "goto", "say", "Say"})
    at.push_back(saved.find(std::string("TaskInfo: ") +
                            (std::string(name) == "goto" ? "GoalTaskDesc" : "TaskDesc") +
                            " \"Name=" + name + "\""));
  for (size_t i = 0; i < at.size(); ++i)
    EXPECT_NE(std::string::npos, at[i]) << i;
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  EXPECT_LT(at[1], at[3]);
}

TEST(KxQMapFileProducer, CeilingLightObjectsSurvive)
{
  fwtest::TempDir dir;
  const std::string lines =
      "CairnInfo: mPruvCluster \"K1\" 7 2600 0.25 1 1 4 1\n"
      "CairnInfo: mPruvIntSet \"mPruvIntSet0000001\" 1 1 1 0 100 200 2600 4 0\n"
      "MapInfo: mPruvClusterType \"Name=mPruvCluster\"\n"
      "MapInfo: mPruvIntSetType \"Name=mPruvIntSet\"\n"
      "Cairn: mPruvCluster 100 200 0.000000 \"\" ICON \"K1\"\n"
      "Cairn: mPruvIntSet 0 0 0.000000 \"\" ICON \"mPruvIntSet0000001\" 100 200 100 200\n";
  OpenMap open(dir.write("a.map", smallMapText(lines)));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk()) << open.readText().toStdString();
  EXPECT_EQ("", open.readText().toStdString())
      << open.producer->unparsedLines().join(QLatin1Char('\n')).toStdString();
  open.map->setEdited(true);
  ASSERT_TRUE(open.saveAs(dir.file("b.map")));
  ASSERT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  const std::string saved = fwtest::readAll(dir.file("b.map"));
  EXPECT_NE(std::string::npos, saved.find("CairnInfo: mPruvCluster \"K1\" 7 2600 0.25 1 1 4 1\n"));
  EXPECT_NE(std::string::npos,
            saved.find("CairnInfo: mPruvIntSet \"mPruvIntSet0000001\" 1 1 1 0 100 200 2600 4 0\n"));
}

TEST(KxQMapFileProducer, ARenamingSaveWhileTheMapIsDrawnLetsALoopHandlerTakeTheCoreMap)
{
  // Drawing a map lets the loop turn. A handler run there may lock the
  // core map (a robot that switches maps does), which a writer holds
  // while it names the map data after the new file: the drawing must not
  // hold the map data then, or all three wait for good.
  fwtest::HangWatchdog watchdog(60000, "a renaming save while the map is drawn");
  fwtest::TempDir dir;
  OpenMap open(dir.write("a.map", smallMapText()));
  ASSERT_TRUE(open.waitRead());
  ASSERT_TRUE(open.readOk());
  const std::string renamed = dir.file("renamed.map");
  KxQMap scene;
  bool isBuilding = false;
  QObject::connect(&scene, &KxQMap::aboutToCreateMapItems, [&] { isBuilding = true; });
  struct
  {
    int runs = 0;
    bool isInBuild = false;
    bool isWritten = false;
    bool isCoreTaken = false;
  } handler;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     if (!isBuilding || handler.runs > 0)
                       return;
                     ++handler.runs;
                     poll.stop();
                     handler.isInBuild = !scene.areMapItemsCreated();
                     open.map->saveAs(QString::fromStdString(renamed), QString(), QString(), false);
                     // Written under the core map's lock, which the writer
                     // keeps until the map data has its new name.
                     handler.isWritten =
                         kxqtest::waitFor([&] { return std::filesystem::exists(renamed); });
                     std::lock_guard<KxMapSimple> core(*open.producer->kestrixMap());
                     handler.isCoreTaken = true;
                   });
  poll.start(0);
  scene.setMapData(open.map.data(), KxQMap::ObjectCreation(KxQMap::CREATE_DATA_LINES |
                                                           KxQMap::CREATE_MAP_DATA_ITEMS));
  ASSERT_TRUE(kxqtest::waitFor([&] { return scene.areMapItemsCreated(); }));
  EXPECT_EQ(1, handler.runs);
  EXPECT_TRUE(handler.isInBuild);
  EXPECT_TRUE(handler.isWritten);
  EXPECT_TRUE(handler.isCoreTaken);
  ASSERT_TRUE(open.waitSave());
  EXPECT_TRUE(open.lastSaveOk()) << open.lastSaveText().toStdString();
  EXPECT_EQ(QString::fromStdString(renamed), open.map->mapId());
  // The data lines' tiles.
  EXPECT_FALSE(scene.layerItems(-30).isEmpty());
}

namespace
{
/// Reads this many objects a slice of a save's copy while it lives.
class CopySlices
{
public:
  explicit CopySlices(int objects) { KxQKestrixMapProducer::setSaveCopySliceObjects(objects); }
  ~CopySlices() { KxQKestrixMapProducer::setSaveCopySliceObjects(0); }
  CopySlices(const CopySlices &) = delete;
  CopySlices &operator=(const CopySlices &) = delete;
};

/// A map of 300 goals and 100 forbidden areas.
std::string manyObjectsText()
{
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = 500;
  recipe.lines = 0;
  recipe.objects = 0;
  recipe.goals = 300;
  recipe.forbiddenAreas = 100;
  return fwtest::generateMap(recipe);
}

/// Edits that land between two slices of a save's copy.
struct CopyEdit
{
  const char *name;
  std::function<void(KxQMapData *)> edit;
};

void PrintTo(const CopyEdit &edit, std::ostream *os)
{
  *os << edit.name;
}

/// The map of many objects open, every category marked for the save.
class CopySliceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    open.reset(new OpenMap(dir.write("a.map", manyObjectsText())));
    ASSERT_TRUE(open->waitRead());
    ASSERT_TRUE(open->readOk()) << open->readText().toStdString();
    map = open->map;
    map->setEdited(true);
  }
  /// Saves, the slices 40 objects each, with edit run once the save has
  /// been asked for; whether it ended well.
  bool saveSliced(const std::function<void()> &edit)
  {
    CopySlices slices(40);
    const int saves = open->saveSpy->count();
    map->saveAs(QString::fromStdString(dir.file("sliced.map")), QString(), QString(), true);
    isCopyingAfterAsk = open->producer->isSaveCopying();
    edit();
    return open->waitSave(saves + 1) && open->lastSaveOk();
  }
  /// The sliced save left nothing marked unsaved, and equals the map saved
  /// in one go now.
  void expectSameAsWholeNow()
  {
    EXPECT_FALSE(map->isEditedSinceSaveCopy());
    map->setEdited(true);
    ASSERT_TRUE(open->saveAs(dir.file("whole.map")));
    ASSERT_TRUE(open->lastSaveOk()) << open->lastSaveText().toStdString();
    expectSameSaves(fwtest::readAll(dir.file("whole.map")),
                    fwtest::readAll(dir.file("sliced.map")));
  }

  fwtest::TempDir dir;
  std::unique_ptr<OpenMap> open;
  KxQMapData *map = nullptr;
  bool isCopyingAfterAsk = false;
};

class KxQMapFileProducerCopySlices : public CopySliceTest,
                                     public ::testing::WithParamInterface<CopyEdit>
{
};

/// The object a save's copy reads first (first: true) or last.
KxQCoordDataSubject *readFirstOrLast(KxQMapData *map, bool first)
{
  KxQCoordDataSubject *found = nullptr;
  for (const QString &type : map->prototypeMgr()->registeredTypes())
  {
    const QList<KxQCoordDataSubject *> objects = map->objects(type, KxQMapData::ACTIVE_OBJECTS);
    if (map->isDataLineType(type) || objects.isEmpty())
      continue;
    if (first)
      return objects.first();
    found = objects.last();
  }
  return found;
}

/// Moves the object 10 mm each way, as an edit does.
void moveObject(KxQMapData *map, KxQCoordDataSubject *object)
{
  ASSERT_NE(nullptr, object);
  object->transform(QTransform::fromTranslate(10, -10), true);
  map->setEdited(object->type(), true);
}
} // namespace

// A large map's objects are read for a save over several turns of the loop.
// What is written is the map as the copy's last slice found it, the same
// bytes as a copy in one go of the map then: an edit between two slices
// (to an object read already or not yet, one taken out and gone, one added)
// makes the copy begin again, and none of it stays marked unsaved.
TEST_P(KxQMapFileProducerCopySlices, TheFileIsTheMapAsTheLastSliceFoundIt)
{
  ASSERT_TRUE(saveSliced([this] { GetParam().edit(map); }));
  EXPECT_TRUE(isCopyingAfterAsk);
  expectSameAsWholeNow();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, KxQMapFileProducerCopySlices,
    ::testing::Values(CopyEdit{"none", [](KxQMapData *) {}},
                      CopyEdit{"object read already moved", [](KxQMapData *map)
                               { moveObject(map, readFirstOrLast(map, true)); }},
                      CopyEdit{"object not read yet moved", [](KxQMapData *map)
                               { moveObject(map, readFirstOrLast(map, false)); }},
                      CopyEdit{"object read already taken out and gone",
                               [](KxQMapData *map)
                               {
                                 KxQCoordDataSubject *object = readFirstOrLast(map, true);
                                 ASSERT_NE(nullptr, object);
                                 ASSERT_TRUE(
                                     map->takeObject(object, false, KxQMapData::ACTIVE_OBJECTS));
                                 delete object;
                               }},
                      CopyEdit{"goal added",
                               [](KxQMapData *map)
                               {
                                 auto *late = new KxQGoalData(0);
                                 late->setPoint(1234, 5678);
                                 late->setTag(QStringLiteral("LateGoal"));
                                 ASSERT_TRUE(map->addObject(QStringLiteral("Goal"), late, false,
                                                            KxQMapData::ACTIVE_OBJECTS));
                               }}),
    [](const ::testing::TestParamInfo<CopyEdit> &info)
    {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

using KxQMapFileProducerCopyEdits = CopySliceTest;

// A user who edits on between every two slices does not keep the save from
// ending: after a few new starts the copy is read in one go, with the last
// edit in the file.
TEST_F(KxQMapFileProducerCopyEdits, ACopyEditedAtEverySliceEndsInOneGo)
{
  int edits = 0;
  QTimer editing;
  QObject::connect(&editing, &QTimer::timeout,
                   [&]
                   {
                     if (!open->producer->isSaveCopying())
                       return;
                     moveObject(map, readFirstOrLast(map, true));
                     ++edits;
                   });
  ASSERT_TRUE(saveSliced([&editing] { editing.start(0); }));
  editing.stop();
  EXPECT_GE(edits, int(KxQKestrixMapProducer::SAVE_COPY_RESTARTS_MAX));
  expectSameAsWholeNow();
}

using KxQMapFileProducerCopyEnds = CopySliceTest;

// A save whose copy is under way (its later slices a turn of the loop away)
// ends in one answer whatever comes: its producer gone, the rest is read at
// once and written, the map as the save found it; its map data let go by
// the producer, it fails.
TEST_F(KxQMapFileProducerCopyEnds, ASaveCutShortEndsInOneAnswer)
{
  ASSERT_TRUE(open->saveAs(dir.file("whole.map")));
  ASSERT_TRUE(open->lastSaveOk()) << open->lastSaveText().toStdString();
  const std::string whole = fwtest::readAll(dir.file("whole.map"));
  struct Case
  {
    const char *name;
    std::function<void(OpenMap &)> cut;
    bool isSaved;
  };
  const Case cases[] = {
      {"producer gone", [](OpenMap &open) { open.producer.reset(); }, true},
      {"map data let go",
       [](OpenMap &open) { open.producer->KxQKestrixMapProducer::stopProduction(); }, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OpenMap cut(dir.write(std::string("cut ") + c.name + ".map", manyObjectsText()));
    ASSERT_TRUE(cut.waitRead());
    cut.map->setEdited(true);
    const std::string savedPath = dir.file(std::string("saved ") + c.name + ".map");
    {
      CopySlices slices(40);
      cut.map->saveAs(QString::fromStdString(savedPath), QString(), QString(), true);
      ASSERT_TRUE(cut.producer->isSaveCopying());
      c.cut(cut);
    }
    ASSERT_TRUE(cut.waitSave());
    flushEvents();
    EXPECT_EQ(1, cut.saveSpy->count());
    EXPECT_EQ(c.isSaved, cut.lastSaveOk()) << cut.lastSaveText().toStdString();
    if (c.isSaved)
      expectSameSaves(whole, fwtest::readAll(savedPath));
    else
      EXPECT_FALSE(std::filesystem::exists(savedPath));
  }
}
