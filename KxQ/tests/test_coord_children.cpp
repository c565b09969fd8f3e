// Parameters of map objects: child objects made through the prototype
// registry, parent links, and references that follow renamed or removed
// objects and tasks.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Counts the edited marks the map receives.
class CountingMap : public KxQMapData
{
public:
  CountingMap() : KxQMapData(QStringLiteral("test map"), nullptr) {}
  void setEdited(int category, bool edited) override
  {
    if (edited && category >= 0 && category < DATA_CATEGORY_COUNT)
      ++myMarks[category];
    KxQMapData::setEdited(category, edited);
  }
  using KxQMapData::setEdited;
  int myMarks[DATA_CATEGORY_COUNT] = {};
};

void addParam(KxQCoordDataSubject *obj, const char *name, const char *value, const char *hint)
{
  KxConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  obj->addParam(&arg);
}

QString childParamValue(KxQCoordDataSubject *obj, const QString &name)
{
  return obj->params()->findIndex(name).data(Qt::DisplayRole).toString();
}

/// A map with Dock and Sector types, their prototypes in the registry.
struct CoordChildrenMapFixture
{
  CoordChildrenMapFixture()
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    mgr->registerType(QStringLiteral("Dock"), nullptr, new KxQPoseData(0, 0, true),
                      QStringLiteral("Dock"));
    mgr->registerType(QStringLiteral("Sector"), nullptr, new KxQRectData(0, true),
                      QStringLiteral("Sector"));
    mgr->registerType(QStringLiteral("SectorSlow"), nullptr, new KxQRectData(0, true),
                      QStringLiteral("Slow"), QStringLiteral("Sector"));
  }
  ~CoordChildrenMapFixture()
  {
    map.reset();
    flushEvents();
  }

  /// A dock named tag, filed in the map, with the given child parameters.
  /// A dock named tag with one child parameter per name, naming a child
  /// that does not exist yet; filed in the map unless told otherwise.
  KxQPoseData *addDock(const QString &tag, const QStringList &childParams, bool file = true)
  {
    KxQPoseData *dock = new KxQPoseData(0, 0, true);
    dock->setTag(tag);
    int n = 50;
    for (const QString &name : childParams)
      addParam(dock, name.toUtf8().constData(),
               QByteArray("Sector").append(QByteArray::number(n++)), "ChildObject:Sector");
    if (file)
      map->addObject(QStringLiteral("Dock"), dock, false, KxQMapData::ACTIVE_OBJECTS);
    return dock;
  }

  std::unique_ptr<CountingMap> map = std::make_unique<CountingMap>();
};
} // namespace

TEST(KxQCoordChildren, ChildObjectParameterMakesChildren)
{
  CoordChildrenMapFixture f;
  KxQPoseData *dock = f.addDock(QStringLiteral("Dock1"), {"Area", "Slow"});
  EXPECT_TRUE(dock->hasChildObjectParams());
  EXPECT_FALSE(dock->hasMapItemParams());
  EXPECT_EQ(QStringList({"Sector"}), dock->childObjectTypes(nullptr, false));
  EXPECT_EQ(QStringList({"SectorSlow"}), dock->childObjectTypes(nullptr, true));

  ASSERT_TRUE(dock->createFullParams(nullptr, true));
  const QList<KxQCoordDataSubject *> children = dock->childObjects();
  ASSERT_EQ(2, children.size());
  // Named one after the other by the map, filed in it, linked to the dock.
  EXPECT_EQ(QStringLiteral("Sector1"), children[0]->tag());
  EXPECT_EQ(QStringLiteral("Sector2"), children[1]->tag());
  for (KxQCoordDataSubject *child : children)
  {
    EXPECT_NE(nullptr, dynamic_cast<KxQRectData *>(child));
    EXPECT_EQ(QStringLiteral("Sector"), child->type());
    EXPECT_EQ(dock, child->parentObject());
    EXPECT_EQ(dock, child->rootObject());
    EXPECT_EQ(QStringLiteral("Dock1"), child->parentObjectTag());
    EXPECT_EQ(child, f.map->findObject(child->tag()));
  }
  // The map's generator named the children; the parameters name them too,
  // and each child knows the parameter it hangs on.
  EXPECT_EQ(QStringLiteral("Sector1"), childParamValue(dock, "Area"));
  EXPECT_EQ(QStringLiteral("Sector2"), childParamValue(dock, "Slow"));
  EXPECT_EQ(children[0], dock->findChildObject(QStringLiteral("Area")));
  EXPECT_EQ(children[1], dock->findChildObject(QStringLiteral("Slow")));
  EXPECT_EQ(QStringLiteral("Area"), children[0]->parentParamName());

  // Not in the map yet, with the map given: named one after the other too.
  std::unique_ptr<KxQPoseData> loose(f.addDock(QStringLiteral("Dock3"), {"A", "B"}, false));
  ASSERT_TRUE(loose->createFullParams(f.map.get(), true));
  ASSERT_EQ(2, loose->childObjects().size());
  EXPECT_EQ(QStringLiteral("Sector3"), loose->childObjects()[0]->tag());
  EXPECT_EQ(QStringLiteral("Sector4"), loose->childObjects()[1]->tag());
  qDeleteAll(loose->childObjects());

  // Already complete: nothing more is made.
  EXPECT_TRUE(dock->createFullParams(nullptr, true));
  EXPECT_EQ(2, dock->childObjects().size());
  KxQPoseData plain(0, 0, true);
  EXPECT_FALSE(plain.createFullParams(f.map.get(), true));

  // An existing object of the map becomes the child, with both names.
  KxQRectData *existing = new KxQRectData(0, true);
  existing->setTag(QStringLiteral("Sector9"));
  f.map->addObject(QStringLiteral("Sector"), existing, false, KxQMapData::ACTIVE_OBJECTS);
  KxQPoseData *second = new KxQPoseData(0, 0, true);
  second->setTag(QStringLiteral("Dock2"));
  addParam(second, "Area", "Sector9", "ChildObject:Sector");
  f.map->addObject(QStringLiteral("Dock"), second, false, KxQMapData::ACTIVE_OBJECTS);
  ASSERT_TRUE(second->createFullParams(nullptr, true));
  EXPECT_EQ(QList<KxQCoordDataSubject *>({existing}), second->childObjects());
  EXPECT_EQ(existing, second->findChildObject(QStringLiteral("Area")));
  EXPECT_EQ(QStringLiteral("Area"), existing->parentParamName());

  // The tool tip shows the child's, indented, and no line for the parameter.
  EXPECT_EQ(QStringLiteral("Dock2\n     Sector9"), second->toolTipText(true));
}

TEST(KxQCoordChildren, ChildFollowsParentRename)
{
  CoordChildrenMapFixture f;
  KxQPoseData *dock = f.addDock(QStringLiteral("Dock1"), {"Area"});
  ASSERT_TRUE(dock->createFullParams(nullptr, true));
  KxQCoordDataSubject *child = dock->childObjects().value(0);
  ASSERT_NE(nullptr, child);

  dock->setTag(QStringLiteral("Dock7"));
  ASSERT_TRUE(waitFor([&] { return child->parentObjectTag() == QStringLiteral("Dock7"); }));

  kxqtest::MessageCapture warnings(true);
  child->handleParentObjectTagChanged(QStringLiteral("Unrelated"), QStringLiteral("X"));
  EXPECT_TRUE(warnings.contains("myParentInfo->myParentObjectName == fromTag"));
  EXPECT_EQ(QStringLiteral("Dock7"), child->parentObjectTag());
}

TEST(KxQCoordChildren, AddingAndRemovingChildren)
{
  KxQPoseData parent(0, 0, true);
  parent.setTag(QStringLiteral("P"));
  KxQRectData child(0, true);
  child.setTag(QStringLiteral("C"));
  KxQRectData sameTag(0, true);
  sameTag.setTag(QStringLiteral("C"));

  EXPECT_TRUE(parent.addChildObject(QStringLiteral("Area"), &child));
  EXPECT_TRUE(parent.addChildObject(QStringLiteral("Area"), &child));
  EXPECT_EQ(1, parent.childObjects().size());
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_FALSE(parent.addChildObject(QStringLiteral("Area"), &sameTag));
    EXPECT_TRUE(warnings.contains("(existingChild == NULL) || (existingChild == child)"));
  }
  EXPECT_EQ(nullptr, sameTag.parentObject());
  EXPECT_EQ(1, parent.childObjects().size());

  // Unlinking keeps the names.
  EXPECT_TRUE(child.setParentObject(nullptr));
  EXPECT_EQ(nullptr, child.parentObject());
  EXPECT_EQ(QStringLiteral("P"), child.parentObjectTag());
  EXPECT_TRUE(child.setParentObject(&parent));
  EXPECT_TRUE(parent.removeChildObject(&child));
  EXPECT_EQ(nullptr, child.parentObject());
  EXPECT_TRUE(parent.childObjects().isEmpty());

  // A child that goes first leaves its parent's list.
  std::unique_ptr<KxQRectData> shortLived(new KxQRectData(0, true));
  shortLived->setTag(QStringLiteral("S"));
  EXPECT_TRUE(parent.addChildObject(QStringLiteral("Area"), shortLived.get()));
  shortLived.reset();
  EXPECT_TRUE(parent.childObjects().isEmpty());
}

TEST(KxQCoordChildren, NoDanglingParent)
{
  // Each way of cutting the link, with and without a map; then the parent
  // goes first. ASan reports any child still pointing at it.
  enum Cut
  {
    REMOVE_CHILD,
    PARAMS_NULL,
    PARENT_DELETED
  };
  for (bool withMap : {false, true})
    for (Cut cut : {REMOVE_CHILD, PARAMS_NULL, PARENT_DELETED})
    {
      SCOPED_TRACE(QStringLiteral("map %1 cut %2").arg(withMap).arg(int(cut)).toStdString());
      CoordChildrenMapFixture f;
      QPointer<KxQPoseData> dock;
      QPointer<KxQCoordDataSubject> child;
      if (withMap)
      {
        dock = f.addDock(QStringLiteral("Dock1"), {"Area"});
        f.map->setInitialized(true);
        ASSERT_TRUE(dock->createFullParams(nullptr, true));
        child = dock->childObjects().value(0);
      }
      else
      {
        dock = new KxQPoseData(0, 0, true);
        dock->setTag(QStringLiteral("Dock1"));
        addParam(dock, "Area", "Sector1", "ChildObject:Sector");
        child = new KxQRectData(0, true);
        child->setTag(QStringLiteral("Sector1"));
        ASSERT_TRUE(dock->addChildObject(QStringLiteral("Area"), child));
      }
      ASSERT_FALSE(child.isNull());
      dock->setInitialized(true);
      flushEvents();
      QSignalSpy reset(dock.data(), SIGNAL(paramsReset()));

      if (cut == REMOVE_CHILD)
        EXPECT_TRUE(dock->removeChildObject(child));
      else if (cut == PARAMS_NULL)
      {
        EXPECT_TRUE(dock->setParams(nullptr));
        EXPECT_EQ(1, reset.count());
        EXPECT_EQ(0, dock->params()->rowCount());
      }
      EXPECT_TRUE(dock->childObjects().isEmpty() || cut == PARENT_DELETED);
      // The map owns what it files: the dock is taken out before it goes.
      if (withMap)
      {
        EXPECT_TRUE(f.map->takeObject(dock, false, KxQMapData::ACTIVE_OBJECTS));
      }
      delete dock.data();
      flushEvents();
      if (withMap && cut == PARAMS_NULL)
      {
        // Taken out of the map and deleted.
        EXPECT_TRUE(child.isNull());
        EXPECT_TRUE(f.map->objects(QStringLiteral("Sector"), KxQMapData::ACTIVE_OBJECTS).isEmpty());
        continue;
      }
      ASSERT_FALSE(child.isNull());
      EXPECT_EQ(nullptr, child->parentObject());
      EXPECT_EQ(QStringLiteral("Dock1"), child->parentObjectTag());
      if (!withMap)
        delete child.data();
    }
}

TEST(KxQCoordChildren, ReferencesFollowRemovedAndRenamedTasks)
{
  CoordChildrenMapFixture f;
  f.map->setInitialized(true);
  KxQPoseData *dock = f.addDock(QStringLiteral("Dock1"), {"Area"});
  ASSERT_TRUE(dock->createFullParams(nullptr, true));
  addParam(dock, "Run", "M", "Macro:");
  addParam(dock, "Near", "M", "MapItem:Goal");
  addParam(dock, "Path", "M", "Route:");
  addParam(dock, "Note", "M", "");
  dock->setInitialized(true);
  flushEvents();
  QSignalSpy paramsChanged(dock, SIGNAL(paramsChanged()));

  // A macro M goes away: the Macro and MapItem values are blanked, once marked.
  const int cairnBefore = f.map->myMarks[KxQMapData::CAIRN_INFO_DATA];
  dock->handleAboutToRemoveArgSubTask(QStringLiteral("Macros"), QStringLiteral("M"), 0);
  EXPECT_EQ(QString(), childParamValue(dock, "Run"));
  EXPECT_EQ(QString(), childParamValue(dock, "Near"));
  EXPECT_EQ(QStringLiteral("M"), childParamValue(dock, "Path"));
  EXPECT_EQ(QStringLiteral("M"), childParamValue(dock, "Note"));
  EXPECT_EQ(cairnBefore + 1, f.map->myMarks[KxQMapData::CAIRN_INFO_DATA]);
  ASSERT_TRUE(waitFor([&] { return paramsChanged.count() == 1; }));

  // Nothing refers to it any more: no mark, no signal.
  dock->handleAboutToRemoveArgSubTask(QStringLiteral("Macros"), QStringLiteral("M"), 0);
  EXPECT_EQ(cairnBefore + 1, f.map->myMarks[KxQMapData::CAIRN_INFO_DATA]);

  // A rename rewrites the values of every reference kind.
  dock->params()->setData(dock->params()->findIndex("Run"), QStringLiteral("M2"));
  dock->params()->setData(dock->params()->findIndex("Near"), QStringLiteral("M2"));
  const int routeBefore = f.map->myMarks[KxQMapData::ROUTE_INFO_DATA];
  dock->handleArgSubTaskNameChanged(QStringLiteral("M3"), QStringLiteral("M2"));
  EXPECT_EQ(QStringLiteral("M3"), childParamValue(dock, "Run"));
  EXPECT_EQ(QStringLiteral("M3"), childParamValue(dock, "Near"));
  EXPECT_EQ(cairnBefore + 2, f.map->myMarks[KxQMapData::CAIRN_INFO_DATA]);
  EXPECT_EQ(routeBefore + 1, f.map->myMarks[KxQMapData::ROUTE_INFO_DATA]);
  ASSERT_TRUE(waitFor([&] { return paramsChanged.count() == 2; }));

  // The child named by a ChildObject value leaves with it.
  KxQCoordDataSubject *child = dock->childObjects().value(0);
  ASSERT_NE(nullptr, child);
  dock->params()->setData(dock->params()->findIndex("Area"), child->tag());
  dock->handleAboutToRemoveArgSubTask(QString(), child->tag(), 0);
  EXPECT_EQ(QString(), childParamValue(dock, "Area"));
  EXPECT_EQ(nullptr, child->parentObject());
  EXPECT_TRUE(dock->childObjects().isEmpty());
}

TEST(KxQCoordChildren, CopiedParametersLeaveChildrenBehind)
{
  CoordChildrenMapFixture f;
  KxQPoseData *dock = f.addDock(QStringLiteral("Dock1"), {"Area"});
  ASSERT_TRUE(dock->createFullParams(nullptr, true));
  KxQCoordDataSubject *child = dock->childObjects().value(0);

  std::unique_ptr<KxQCoordDataSubject> copy(dock->clone("Dock1_Copy"));
  // The parameters come along as they are; the child stays with the dock.
  EXPECT_EQ(child->tag(), childParamValue(copy.get(), "Area"));
  EXPECT_TRUE(copy->childObjects().isEmpty());
  EXPECT_EQ(dock, child->parentObject());

  // Copying into an object that has children unlinks them, deletes none.
  KxQRectData other(0, true);
  other.setTag(QStringLiteral("Other"));
  ASSERT_TRUE(copy->addChildObject(QStringLiteral("Area"), &other));
  dock->copyParamsTo(copy.get(), nullptr);
  EXPECT_EQ(nullptr, other.parentObject());
  EXPECT_TRUE(copy->childObjects().isEmpty());

  // Copy tags: T_Copy, then T_Copy_0 once that is taken.
  EXPECT_EQ(QStringLiteral("Dock1_Copy"), dock->makeCopyTag(QStringLiteral("Dock1"), f.map.get()));
  copy->setTag(QStringLiteral("Dock1_Copy"));
  f.map->addObject(QStringLiteral("Dock"), copy.release(), false, KxQMapData::ACTIVE_OBJECTS);
  EXPECT_EQ(QStringLiteral("Dock1_Copy_0"),
            dock->makeCopyTag(QStringLiteral("Dock1"), f.map.get()));
  EXPECT_EQ(QString(), dock->makeCopyTag(QString(), f.map.get()));
}
