// A map document for command tests: a generated map read from a file, its
// scene, a map window holding it and the window's undo stack; saving and
// comparing saves.
#ifndef TEST_COMMANDS_FIXTURE_H
#define TEST_COMMANDS_FIXTURE_H

#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QSet>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <string>

namespace cmdtest
{
inline fwtest::MapRecipe fixtureRecipe()
{
  fwtest::MapRecipe recipe;
  recipe.points = 1000;
  recipe.lines = 500;
  recipe.objects = 12;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return recipe;
}

struct MapDoc
{
  /// The map's robot id is a fresh one, so no window's own toolkit shares it.
  explicit MapDoc(const fwtest::MapRecipe &recipe = fixtureRecipe())
  {
    text = fwtest::generateMap(recipe);
    path = dir.write("map.map", text);
    const int robotId = KxQEnv::getIt()->nextRobotId();
    producer.reset(new KxQKestrixMapFromFileProducer(robotId, QString::fromStdString(path),
                                                     QString(), QString(), true));
    producer->startProduction();
    map = producer->mapData();
    readSpy.reset(new QSignalSpy(map.data(), SIGNAL(readComplete(bool, QString))));
    saveSpy.reset(new QSignalSpy(map.data(), SIGNAL(saveComplete(bool, QString))));
    isRead =
        kxqtest::waitFor([this] { return readSpy->count() > 0; }) && readSpy->at(0).at(0).toBool();
    scene = new KxQMap(map);
    // A new window of its own name: it reads no file and shares no map data
    // with the document; the commands work on the bound map.
    window = new FWEEditMapWindow(QString::fromStdString(dir.file("window.map")), nullptr, "map",
                                  true, QStringLiteral("Map"));
    window->setMapData(map);
    stack = window->undoStack();
    // The window's own new map is made from posted events: done before a
    // test begins, so nothing of it runs inside a test's command.
    kxqtest::flushEvents();
  }
  ~MapDoc()
  {
    delete window;
    delete scene;
    readSpy.reset();
    saveSpy.reset();
    producer.reset();
    if (map != nullptr)
      KxQEnv::getIt()->deleteMapData(map->mapId());
    kxqtest::flushEvents();
  }
  /// Waits for the scene's tiles and items.
  bool waitItems()
  {
    return kxqtest::waitFor([this] { return scene->areMapItemsCreated(); });
  }
  /// Saves under a new name; the file's bytes, empty on failure.
  std::string save()
  {
    const int before = saveSpy->count();
    const std::string file = dir.file("save" + std::to_string(++saves) + ".map");
    map->saveAs(QString::fromStdString(file), QString(), QString(), true);
    if (!kxqtest::waitFor([this, before] { return saveSpy->count() > before; }) ||
        !saveSpy->last().at(0).toBool())
      return std::string();
    return fwtest::readAll(file);
  }

  fwtest::TempDir dir;
  std::string text;
  std::string path;
  std::unique_ptr<KxQKestrixMapFromFileProducer> producer;
  QPointer<KxQMapData> map;
  std::unique_ptr<QSignalSpy> readSpy;
  std::unique_ptr<QSignalSpy> saveSpy;
  bool isRead = false;
  KxQMap *scene = nullptr;
  FWEEditMapWindow *window = nullptr;
  FWEUndoStack *stack = nullptr;
  int saves = 0;
};

/// The lines only one of two saves has, for a failure message.
inline std::string lineDiff(const std::string &a, const std::string &b)
{
  const QStringList linesA = QString::fromStdString(a).split(QLatin1Char('\n'));
  const QStringList linesB = QString::fromStdString(b).split(QLatin1Char('\n'));
  const QSet<QString> setA(linesA.begin(), linesA.end());
  const QSet<QString> setB(linesB.begin(), linesB.end());
  QStringList onlyA = (setA - setB).values();
  QStringList onlyB = (setB - setA).values();
  onlyA.sort();
  onlyB.sort();
  return ("- " + onlyA.mid(0, 8).join(QStringLiteral("\n- ")) + "\n+ " +
          onlyB.mid(0, 8).join(QStringLiteral("\n+ ")))
      .toStdString();
}

inline std::string md5(const std::string &bytes)
{
  return fwtest::md5OfBytes(bytes);
}
} // namespace cmdtest

#endif
