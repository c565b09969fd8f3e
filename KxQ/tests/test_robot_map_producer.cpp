// A robot's map from its server: the four download forms against the
// fixture's map service, updates while a download runs, map data shared by
// one server's robots and kept apart between servers, a fleet server's
// pushed map, and broken blocks.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientMapProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapProducer.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "map/KxMapSimple.h"
#include "net/KxClientBase.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kxqtest::FakeClientToolkit;
using kxqtest::flushEvents;
using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace
{
const std::vector<std::string> ALL_FORMS = {"getMapWithMaxCategory", "getMapMultiScans",
                                            "getMapBinary", "getMap"};

std::string fixtureMap(int points = 500, bool twoScans = false)
{
  fwtest::MapRecipe recipe;
  recipe.category = "2D-Map-Ex2";
  recipe.twoScanTypes = twoScans;
  recipe.points = points;
  recipe.lines = 60;
  recipe.objects = 12;
  recipe.raisingLines = false;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return fwtest::generateMap(recipe);
}

/// A toolkit whose map producer the test made.
class ProducerToolkit : public FakeClientToolkit
{
public:
  using FakeClientToolkit::FakeClientToolkit;
  KxQMapProducer *getMapProducer() override { return mapProducer; }
  KxQRobotData *getRobotData() override
  {
    return robotData ? robotData.get() : FakeClientToolkit::getRobotData();
  }
  KxQMapProducer *mapProducer = nullptr;
  std::unique_ptr<KxQRobotData> robotData;
};

/// A robot whose server serves a map, its connection on a network thread
/// of its own, a toolkit in the environment and the robot's map producer.
struct MapRobot
{
  MapRobot(int robotId, const std::vector<std::string> &forms, bool isPushed = false,
           int parentId = 0, bool isCentral = false)
      : maps(server, forms, isPushed), myRobotId(robotId)
  {
    toolkit = new ProducerToolkit(robotId, QString("Robot%1").arg(robotId), isCentral, parentId);
    KxQRobotToolkit::setIt(toolkit);
  }
  ~MapRobot()
  {
    // Its map goes with it once no robot shows it: the next robot's server
    // may be given this one's port and would take the map for its own.
    QPointer<KxQMapData> map = mapData();
    manager.reset();
    if (producer)
      producer->stopProduction();
    toolkit->mapProducer = nullptr;
    producer.reset();
    KxQEnv::getIt()->clearRobotMap(myRobotId);
    KxQEnv::getIt()->clearRobotToolkit(myRobotId);
    delete toolkit;
    flushEvents();
    if (map != nullptr && map->robotIdCount() == 0)
    {
      KxQEnv::getIt()->deleteMapData(map->mapId());
      flushEvents();
    }
  }
  bool start(const std::string &mapName, const std::string &file, bool isEditable = false)
  {
    if (!maps.setMap(mapName, file) || !server.start() ||
        !client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"))
      return false;
    producer.reset(new KxQClientMapProducer(myRobotId, &client, isEditable));
    toolkit->mapProducer = producer.get();
    complete.reset(new QSignalSpy(producer.get(), SIGNAL(downloadMapDataComplete(int))));
    status.reset(new QSignalSpy(producer.get(), SIGNAL(statusMessageChanged(QString))));
    manager.reset(new KxQClientBaseManager());
    manager->addClientBase(myRobotId, &client);
    manager->runAsync();
    producer->startProduction();
    return true;
  }
  bool waitComplete(int count = 1)
  {
    return waitFor([&] { return complete->count() >= count; });
  }
  KxQMapData *mapData() { return KxQEnv::getIt()->mapDataOfRobot(myRobotId); }
  size_t downloads()
  {
    size_t n = 0;
    for (const std::string &form : ALL_FORMS)
      n += maps.requestCount(form);
    return n;
  }

  fwtest::RobotServer server;
  fwtest::MapDownloadService maps;
  KxClientBase client;
  std::unique_ptr<KxQClientBaseManager> manager;
  ProducerToolkit *toolkit = nullptr;
  std::unique_ptr<KxQClientMapProducer> producer;
  std::unique_ptr<QSignalSpy> complete;
  std::unique_ptr<QSignalSpy> status;

private:
  int myRobotId;
};

/// The map data of a file read directly.
struct FileMap
{
  explicit FileMap(const std::string &path)
      : producer(new KxQKestrixMapFromFileProducer(99, QString::fromStdString(path), QString(),
                                                   QString(), true))
  {
    producer->startProduction();
    map = producer->mapData();
    spy.reset(new QSignalSpy(map.data(), SIGNAL(readComplete(bool, QString))));
  }
  ~FileMap()
  {
    spy.reset();
    producer.reset();
    if (map != nullptr)
      KxQEnv::getIt()->deleteMapData(map->mapId());
    flushEvents();
  }
  bool read()
  {
    return waitFor([&] { return spy->count() > 0; }) && spy->at(0).at(0).toBool();
  }
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer;
  QPointer<KxQMapData> map;
  std::unique_ptr<QSignalSpy> spy;
};

int objectCount(KxQMapData *map)
{
  int n = 0;
  for (const char *type : {"Goal", "Dock", "ForbiddenLine", "ForbiddenArea", "HomePoint"})
    n += map->objects(QString(type), KxQMapData::ACTIVE_OBJECTS).size();
  return n;
}

/// A fleet server's toolkit with its list of robots.
class CentralToolkit : public ProducerToolkit
{
public:
  CentralToolkit(int id, const QString &name) : ProducerToolkit(id, name, true), list(id, nullptr)
  {
  }
  KxQSubRobotListData *getSubRobotListData() override { return &list; }
  KxQSubRobotListData list;
};

class RobotMapProducer : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv("robot-map-producer"); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    flushEvents();
  }
};
} // namespace

TEST_F(RobotMapProducer, EachFormGivesTheFileModel)
{
  fwtest::TempDir dir;
  const std::string file = dir.write("site.map", fixtureMap());
  FileMap direct(file);
  ASSERT_TRUE(direct.read());
  ASSERT_GT(objectCount(direct.map), 0);

  struct Case
  {
    std::vector<std::string> offered;
    std::string used;
  };
  const std::vector<Case> cases = {
      {ALL_FORMS, "getMapWithMaxCategory"},
      {{"getMapMultiScans", "getMapBinary", "getMap"}, "getMapMultiScans"},
      {{"getMapBinary", "getMap"}, "getMapBinary"},
      {{"getMap"}, "getMap"},
  };
  int id = 1;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.used);
    MapRobot robot(id++, c.offered);
    ASSERT_TRUE(robot.start("site.map", file));
    ASSERT_TRUE(robot.waitComplete());
    for (const std::string &form : ALL_FORMS)
      EXPECT_EQ(form == c.used ? 1u : 0u, robot.maps.requestCount(form)) << form;
    // What the request carries: the highest category asked for, or nothing.
    std::vector<fwtest::Bytes> bodies;
    for (const fwtest::RobotServer::Received &r : robot.server.received())
      if (r.command == robot.server.commandOf(c.used))
        bodies.push_back(r.body);
    const std::string category = "2D-Map-Ex2";
    fwtest::Bytes expected(category.begin(), category.end());
    expected.push_back(0);
    EXPECT_EQ(std::vector<fwtest::Bytes>{c.used == ALL_FORMS[0] ? expected : fwtest::Bytes()},
              bodies);
    KxQMapData *map = robot.mapData();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(QString(), robot.producer->lastError());
    EXPECT_EQ(direct.map->scanTypeList(), map->scanTypeList());
    for (const QString &type : map->scanTypeList())
    {
      const QByteArray t = type.toUtf8();
      EXPECT_EQ(direct.map->points(t.constData()), map->points(t.constData()));
      EXPECT_EQ(direct.map->lineCount(t.constData()), map->lineCount(t.constData()));
    }
    EXPECT_EQ(objectCount(direct.map), objectCount(map));
    EXPECT_STREQ(direct.map->checksum(), map->checksum());
    EXPECT_TRUE(robot.status->count() > 0 &&
                robot.status->last().at(0).toString() == QStringLiteral("Map download complete"));
  }
}

TEST_F(RobotMapProducer, LongLinesArriveWholeInEveryForm)
{
  // A goal on a line as long as a map line may be, longer than the line
  // buffers of old: the downloaded map is the file's, checksum and all,
  // whatever the form.
  const std::string goalStart = "Cairn: Goal 100 200 0.000000 \"\" ICON \"";
  const std::string longName(KxMapSimple::MAX_LINE_LENGTH - goalStart.size() - 1, 'g');
  std::string text = fixtureMap(200);
  const size_t at = text.find("Cairn: ");
  ASSERT_NE(std::string::npos, at);
  text.insert(at, goalStart + longName + "\"\n");
  fwtest::TempDir dir;
  const std::string file = dir.write("long.map", text);
  FileMap direct(file);
  ASSERT_TRUE(direct.read());
  ASSERT_NE(nullptr, direct.map->findObject(QString::fromStdString(longName)));
  int id = 1;
  for (const std::string &form : ALL_FORMS)
  {
    SCOPED_TRACE(form);
    MapRobot robot(id++, {form});
    ASSERT_TRUE(robot.start("long.map", file));
    ASSERT_TRUE(robot.waitComplete());
    KxQMapData *map = robot.mapData();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(QString(), robot.producer->lastError());
    EXPECT_NE(nullptr, map->findObject(QString::fromStdString(longName)));
    EXPECT_STREQ(direct.map->checksum(), map->checksum());
  }
}

TEST_F(RobotMapProducer, ALineWithoutItsEndFailsTheDownload)
{
  // The text of the packet runs to its end without its terminator: the line
  // was cut by the server, and the map is not taken as whole.
  fwtest::TempDir dir;
  MapRobot robot(1, {});
  robot.server.addData("getMap", "map download");
  robot.server.onRequest(
      "getMap",
      [&](const fwtest::RobotServer::Request &r, fwtest::Bytes &)
      {
        auto text = [&](const std::string &line)
        { robot.server.sendFrame(r.connection, r.command, fwtest::BodyWriter().str(line).data()); };
        text("2D-Map-Ex2");
        const std::string cut = "Cairn: Goal 1 2 0.000000 \"\" ICON \"" + std::string(500, 'c');
        robot.server.sendFrame(r.connection, r.command, fwtest::Bytes(cut.begin(), cut.end()));
        for (const char *line : {"DATA", "1 2", ""})
          text(line);
        return false;
      });
  MessageCapture messages(true);
  ASSERT_TRUE(robot.start("cut.map", dir.write("cut.map", fixtureMap(10))));
  ASSERT_TRUE(robot.waitComplete());
  EXPECT_TRUE(robot.producer->lastError().contains(QStringLiteral("did not fit its packet")))
      << robot.producer->lastError().toStdString();
  EXPECT_TRUE(
      robot.status->last().at(0).toString().startsWith(QStringLiteral("Map download failed")));
  KxQEnv::getIt()->clearRobotMap(1);
}

TEST_F(RobotMapProducer, AsksTheHighestCategoryItReads)
{
  fwtest::TempDir dir;
  MapRobot robot(1, ALL_FORMS);
  ASSERT_TRUE(robot.start("a.map", dir.write("a.map", fixtureMap(50))));
  ASSERT_TRUE(robot.waitComplete());
  const std::vector<fwtest::Bytes> bodies = robot.maps.extendedRequestBodies();
  ASSERT_EQ(1u, bodies.size());
  fwtest::BodyReader reader(bodies[0]);
  EXPECT_EQ("2D-Map-Ex2", reader.str());
}

TEST_F(RobotMapProducer, ExtendedFormCarriesEveryScan)
{
  fwtest::TempDir dir;
  const std::string file = dir.write("two.map", fixtureMap(400, true));
  FileMap direct(file);
  ASSERT_TRUE(direct.read());
  MapRobot robot(1, {"getMapWithMaxCategory"});
  ASSERT_TRUE(robot.start("two.map", file));
  ASSERT_TRUE(robot.waitComplete());
  ASSERT_EQ(2, direct.map->scanTypeList().size());
  for (const QString &type : direct.map->scanTypeList())
  {
    const QByteArray t = type.toUtf8();
    EXPECT_EQ(direct.map->points(t.constData()), robot.mapData()->points(t.constData()));
    EXPECT_EQ(direct.map->lineCount(t.constData()), robot.mapData()->lineCount(t.constData()));
  }
}

TEST_F(RobotMapProducer, ABlockLongerThanItsPacketFailsTheDownload)
{
  fwtest::TempDir dir;
  for (const char *form : {"getMapWithMaxCategory", "getMapBinary"})
  {
    SCOPED_TRACE(form);
    MapRobot robot(1, {form});
    robot.maps.setCorruptNext(true);
    MessageCapture messages(true);
    ASSERT_TRUE(robot.start("bad.map", dir.write("bad.map", fixtureMap(100))));
    ASSERT_TRUE(robot.waitComplete());
    EXPECT_TRUE(robot.producer->lastError().contains(QStringLiteral("broken points block")))
        << robot.producer->lastError().toStdString();
    EXPECT_TRUE(
        robot.status->last().at(0).toString().startsWith(QStringLiteral("Map download failed")));
    EXPECT_TRUE(messages.contains(QStringLiteral("map download failed")));
    KxQEnv::getIt()->clearRobotMap(1);
  }
}

TEST_F(RobotMapProducer, UpdatesDuringAnUpdateGiveOneMoreDownload)
{
  fwtest::TempDir dir;
  MapRobot robot(1, {"getMapWithMaxCategory"});
  ASSERT_TRUE(robot.start("a.map", dir.write("a.map", fixtureMap(50))));
  ASSERT_TRUE(robot.waitComplete());
  ASSERT_EQ(1u, robot.downloads());

  MessageCapture messages;
  robot.maps.setHold(true);
  ASSERT_TRUE(robot.maps.swapMap("b.map", dir.write("b.map", fixtureMap(80))));
  ASSERT_TRUE(waitFor([&] { return robot.downloads() == 2; }));
  robot.maps.pushMapUpdated();
  robot.maps.pushMapUpdated();
  ASSERT_TRUE(
      waitFor([&] { return messages.count(QStringLiteral("update already in progress")) == 2; }));
  robot.maps.setHold(false);
  robot.maps.release();
  ASSERT_TRUE(robot.waitComplete(3));
  flushEvents();
  EXPECT_EQ(3u, robot.downloads());
  EXPECT_EQ(3u, robot.maps.requestCount("getMapName"));
  ASSERT_NE(nullptr, robot.mapData());
  EXPECT_EQ(80, robot.mapData()->numPoints(""));
  EXPECT_TRUE(robot.mapData()->mapId().endsWith(QStringLiteral("/b.map")));
}

TEST_F(RobotMapProducer, DeletedMapDataIsLoadedAfreshByTheRobotsOnIt)
{
  fwtest::TempDir dir;
  MapRobot robot(1, {"getMapWithMaxCategory"});
  ASSERT_TRUE(robot.start("a.map", dir.write("a.map", fixtureMap(50))));
  ASSERT_TRUE(robot.waitComplete());
  QPointer<KxQMapData> old = robot.mapData();
  ASSERT_FALSE(old.isNull());
  const QString mapId = old->mapId();
  EXPECT_EQ(QList<int>({1}), old->robotIds());
  // Deleted with the robot still on it: the robot asks its server for the
  // map again and loads it into fresh map data of the same name.
  ASSERT_TRUE(KxQEnv::getIt()->deleteMapData(mapId));
  ASSERT_TRUE(robot.waitComplete(2));
  ASSERT_TRUE(waitFor([&] { return old.isNull() && robot.mapData() != nullptr; }));
  EXPECT_EQ(mapId, robot.mapData()->mapId());
  EXPECT_EQ(50, robot.mapData()->numPoints(""));
  EXPECT_EQ(2u, robot.maps.requestCount("getMapName"));
  EXPECT_EQ(2u, robot.downloads());
}

TEST_F(RobotMapProducer, MapDataIsSharedPerServerAndMapName)
{
  fwtest::TempDir dir;
  const std::string file = dir.write("same.map", fixtureMap(60));
  MapRobot first(1, {"getMapWithMaxCategory"});
  ASSERT_TRUE(first.start("same.map", file));
  ASSERT_TRUE(first.waitComplete());

  // A second connection to the same server: the same map data, no download.
  KxClientBase secondClient;
  ASSERT_TRUE(
      secondClient.blockingConnect("127.0.0.1", first.server.port(), true, "operator", "secret"));
  auto *secondToolkit = new FakeClientToolkit(2, "Robot2");
  KxQRobotToolkit::setIt(secondToolkit);
  QSignalSpy loaded2(secondToolkit, SIGNAL(mapDataLoaded(const QString &, bool)));
  {
    KxQClientMapProducer second(2, &secondClient, false);
    QSignalSpy second2(&second, SIGNAL(mapDataLoaded(bool)));
    second.startProduction();
    KxQClientBaseManager manager;
    manager.addClientBase(2, &secondClient);
    manager.runAsync();
    ASSERT_TRUE(waitFor([&] { return second2.count() > 0; }));
    EXPECT_EQ(first.mapData(), KxQEnv::getIt()->mapDataOfRobot(2));
    EXPECT_EQ(1u, first.downloads());
    EXPECT_FALSE(second2.at(0).at(0).toBool());
    second.stopProduction();
  }

  // A map of the same name on another server is another map.
  MapRobot other(3, {"getMapWithMaxCategory"});
  ASSERT_TRUE(other.start("same.map", file));
  ASSERT_TRUE(other.waitComplete());
  ASSERT_NE(nullptr, other.mapData());
  EXPECT_NE(first.mapData(), other.mapData());
  EXPECT_EQ(1u, other.downloads());
  KxQEnv::getIt()->clearRobotToolkit(2);
  delete secondToolkit;
}

TEST_F(RobotMapProducer, PushedSubRobotAttachesToTheFleetMap)
{
  fwtest::TempDir dir;
  MapRobot central(1, {"getMapWithMaxCategory"}, false, 0, true);
  KxQEnv::getIt()->clearRobotToolkit(1);
  delete central.toolkit;
  auto *fleet = new CentralToolkit(1, "Fleet");
  central.toolkit = fleet;
  KxQRobotToolkit::setIt(fleet);
  // The robot behind the fleet server names a map of its own; the fleet
  // server's map wins and the robot downloads nothing.
  MapRobot sub(2, {"getMapWithMaxCategory"}, true, 1);
  fleet->list.append(KxQRobotServerInfo("127.0.0.1", 7272, "Robot2"));
  flushEvents();
  ASSERT_TRUE(sub.start("own.map", dir.write("own.map", fixtureMap(30))));
  ASSERT_TRUE(central.start("fleet.map", dir.write("fleet.map", fixtureMap(70))));
  ASSERT_TRUE(central.waitComplete());
  ASSERT_TRUE(waitFor([&] { return sub.mapData() != nullptr; }));
  EXPECT_EQ(central.mapData(), sub.mapData());
  EXPECT_EQ(0u, sub.downloads());
}

TEST_F(RobotMapProducer, ProcessingErrorsReachTheUser)
{
  // Info lines this client cannot read: the map loads, and says so.
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = 40;
  recipe.lines = 10;
  recipe.objects = 5;
  fwtest::TempDir dir;
  MapRobot robot(1, {"getMapWithMaxCategory"});
  ASSERT_TRUE(robot.start("raw.map", dir.write("raw.map", fwtest::generateMap(recipe))));
  ASSERT_TRUE(robot.waitComplete());
  EXPECT_TRUE(robot.producer->lastError().contains(QStringLiteral("MapInfo")))
      << robot.producer->lastError().toStdString();
  EXPECT_TRUE(robot.status->last().at(0).toString().startsWith(
      QStringLiteral("Map downloaded with errors: ")))
      << robot.status->last().at(0).toString().toStdString();
  ASSERT_NE(nullptr, robot.mapData());
  EXPECT_EQ(40, robot.mapData()->numPoints(""));
}

TEST_F(RobotMapProducer, ToolkitMakesTheProducerAndFollowsTheDownload)
{
  fwtest::TempDir dir;
  kxqtest::ToolkitLink link({"update"});
  fwtest::MapDownloadService maps(link.server, {"getMapBinary"});
  ASSERT_TRUE(maps.setMap("tk.map", dir.write("tk.map", fixtureMap(90))));
  ASSERT_NE(nullptr, link.make());
  QSignalSpy downloading(link.toolkit.data(), SIGNAL(downloadingMapData(int)));
  QSignalSpy complete(link.toolkit.data(), SIGNAL(downloadMapDataComplete(int)));
  QSignalSpy loaded(link.toolkit.data(), SIGNAL(mapDataLoaded(const QString &, bool)));
  link.toolkit->requestRestart();
  ASSERT_TRUE(link.waitReady());
  ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
  EXPECT_EQ(1, downloading.count());
  EXPECT_TRUE(waitFor([&] { return loaded.count() > 0; }));
  KxQMapData *map = link.toolkit->getMapData();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(90, map->numPoints(""));
  // The signal names the map it loaded.
  EXPECT_TRUE(map->mapId().endsWith(QStringLiteral("tk.map"))) << map->mapId().toStdString();
  EXPECT_EQ(map->mapId(), loaded.last().at(0).toString());
  EXPECT_FALSE(loaded.last().at(1).toBool());
  ASSERT_NE(nullptr, link.toolkit->getMapProducer());
  EXPECT_EQ(map, link.toolkit->getMapProducer()->mapData());
  EXPECT_EQ(1u, maps.requestCount("getMapBinary"));
}

TEST_F(RobotMapProducer, ToolkitIsReadyOnlyOnceItsMapIsIn)
{
  fwtest::TempDir dir;
  for (bool isCorrupt : {false, true})
  {
    SCOPED_TRACE(isCorrupt ? "broken download" : "download");
    kxqtest::ToolkitLink link({"update"});
    fwtest::MapDownloadService maps(link.server, {"getMapBinary"});
    ASSERT_TRUE(maps.setMap("wait.map", dir.write("wait.map", fixtureMap(70))));
    maps.setCorruptNext(isCorrupt);
    maps.setHold(true);
    ASSERT_NE(nullptr, link.make());
    link.toolkit->requestRestart();
    ASSERT_TRUE(waitFor([&] { return maps.requestCount("getMapBinary") == 1; }));
    flushEvents();
    EXPECT_FALSE(link.toolkit->isInit());
    maps.release();
    // A broken map ends the wait too: the error is shown, not waited on.
    ASSERT_TRUE(link.waitReady());
    KxQMapData *map = link.toolkit->getMapData();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(!isCorrupt, map->isInitialized());
    if (!isCorrupt)
    {
      EXPECT_EQ(70, map->numPoints(""));
    }
    link.drop();
    KxQEnv::getIt()->deleteMapData(map->mapId());
    flushEvents();
  }
}

TEST_F(RobotMapProducer, AFleetServerCountsOnlyWhenItListsTheRobot)
{
  auto *fleet = new CentralToolkit(1, "Fleet");
  KxQRobotToolkit::setIt(fleet);
  fleet->setInit(true);
  auto *robot = new ProducerToolkit(2, "Robot2");
  KxQRobotToolkit::setIt(robot);
  robot->robotData.reset(new KxQRobotData(2, nullptr));
  // The robot says it is connected to the fleet server.
  robot->robotData->setDMConnectionInfo(true, true, "Fleet", true, QString());
  flushEvents();
  KxQClientMapProducer producer(2, nullptr, false);
  EXPECT_EQ(0, producer.dmIdOfRobot(2));
  fleet->list.append(KxQRobotServerInfo("10.0.0.9", 7272, "Robot2"));
  flushEvents();
  EXPECT_EQ(1, producer.dmIdOfRobot(2));
  robot->robotData.reset();
}

// A download applied one object a loop turn makes the map one applied in one
// go makes (saved whole, the same bytes); an update asked for meanwhile
// waits for the load's end, then downloads the map again.
TEST_F(RobotMapProducer, ADownloadAppliedInSlicesMakesTheSameMap)
{
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.category = "2D-Map-Ex2";
  recipe.points = 2000;
  recipe.lines = 200;
  recipe.objects = 300;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  const std::string file = dir.write("sliced.map", fwtest::generateMap(recipe));
  struct Slice
  {
    explicit Slice(int msec) { KxQKestrixMapProducer::setLoadSliceMsec(msec); }
    ~Slice() { KxQKestrixMapProducer::setLoadSliceMsec(15); }
  };
  std::string saved[2];
  for (int sliced = 0; sliced < 2; ++sliced)
  {
    SCOPED_TRACE(sliced ? "sliced" : "one go");
    Slice slice(sliced ? 0 : -1);
    MapRobot robot(sliced + 1, {"getMapWithMaxCategory"});
    ASSERT_TRUE(robot.start("sliced.map", file, true));
    if (sliced)
    {
      ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return robot.producer->isLoading(); }));
      EXPECT_FALSE(robot.mapData()->isInitialized());
    }
    ASSERT_TRUE(robot.waitComplete());
    EXPECT_EQ(QStringLiteral("Map download complete"), robot.status->last().at(0).toString());
    KxQMapData *map = robot.mapData();
    ASSERT_NE(nullptr, map);
    ASSERT_TRUE(map->isInitialized());
    QSignalSpy saveSpy(map, SIGNAL(saveComplete(bool, QString)));
    map->setEdited(true);
    const std::string path = dir.file("saved" + std::to_string(sliced) + ".map");
    map->saveAs(QString::fromStdString(path), QString(), QString(), true);
    ASSERT_TRUE(waitFor([&] { return saveSpy.count() > 0; }));
    ASSERT_TRUE(saveSpy.at(0).at(0).toBool());
    saved[sliced] = fwtest::readAll(path);
  }
  ASSERT_GT(saved[0].size(), 1000u);
  EXPECT_TRUE(saved[0] == saved[1]);

  Slice slice(0);
  MapRobot robot(3, {"getMapWithMaxCategory"});
  ASSERT_TRUE(robot.start("sliced.map", file));
  ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return robot.producer->isLoading(); }));
  robot.producer->refreshMap();
  QCoreApplication::processEvents();
  EXPECT_TRUE(robot.producer->isLoading());
  ASSERT_TRUE(robot.waitComplete(2));
  EXPECT_EQ(2u, robot.downloads());
  int completed = 0;
  for (const QList<QVariant> &status : *robot.status)
    completed += status.at(0).toString() == QStringLiteral("Map download complete") ? 1 : 0;
  EXPECT_EQ(2, completed);
}
