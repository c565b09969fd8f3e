// The route list box: sorted class names under an optional all entry, kept
// in step with its task list, and its current route.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQRouteListBox.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace
{
QStringList routeTexts(KxQListBox *list)
{
  QStringList all;
  for (int i = 0; i < list->count(); ++i)
    all << list->item(i)->text();
  return all;
}

class RouteListBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    routes.reset(new KxQTaskListData(1));
    routes->append(new KxQRouteData("B", nullptr), false);
    routes->append(new KxQRouteData("A", nullptr), false);
    routes->append(new KxQMacroTemplateTaskData("T", "", nullptr), false);
    routes->setInitialized(true);
    kxqtest::flushEvents();
  }
  void TearDown() override
  {
    routes.reset();
    kxqtest::resetEnv();
  }

  std::unique_ptr<KxQTaskListData> routes;
};

TEST_F(RouteListBoxTest, ListsSortedRoutesUnderTheAllEntryAndFollowsChanges)
{
  KxQRouteListBox box("Routes:", 1, 0, routes.get(), nullptr, "box", Qt::WindowFlags(), true);
  KxQListBox *list = box.listBox();
  EXPECT_TRUE(box.isEnabled());
  EXPECT_EQ(QStringList({"< All >", "A", "B"}), routeTexts(list));
  EXPECT_EQ(0, list->currentRow());
  EXPECT_TRUE(box.isAllSelected());
  EXPECT_EQ(nullptr, box.currentRoute());

  // Each change rebuilds the list and makes the all entry current again.
  list->setCurrentRow(2);
  EXPECT_EQ("B", box.currentRouteName());
  routes->append(new KxQRouteData("C", nullptr), true);
  kxqtest::flushEvents();
  EXPECT_EQ(QStringList({"< All >", "A", "B", "C"}), routeTexts(list));
  EXPECT_EQ(0, list->currentRow());

  EXPECT_FALSE(box.setAllDisplayText("A"));
  EXPECT_TRUE(box.setAllDisplayText("Every route"));
  EXPECT_EQ("Every route", list->item(0)->text());
  box.setShowAll(false);
  EXPECT_EQ(QStringList({"A", "B", "C"}), routeTexts(list));
  box.setShowAll(true);
  EXPECT_EQ("Every route", list->item(0)->text());

  // With no current item neither a route nor the all entry is reported;
  // null picks the all entry, or nothing when it is hidden.
  list->setCurrentItem(nullptr);
  EXPECT_EQ(nullptr, box.currentRoute());
  EXPECT_FALSE(box.isAllSelected());
  EXPECT_TRUE(box.setCurrentRoute(nullptr));
  EXPECT_TRUE(box.isAllSelected());
  box.setShowAll(false);
  EXPECT_TRUE(box.setCurrentRoute(nullptr));
  EXPECT_EQ(-1, list->currentRow());
}

TEST_F(RouteListBoxTest, ARouteIsFoundBySelectingItsOwnRow)
{
  KxQRouteData *renamed = new KxQRouteData("Night", nullptr);
  renamed->setClassName("Patrol");
  routes->append(renamed, true);
  kxqtest::flushEvents();
  KxQRouteListBox box(QString(), 1, 0, routes.get());
  EXPECT_EQ(nullptr, box.label());
  EXPECT_EQ(QStringList({"A", "B", "Patrol"}), routeTexts(box.listBox()));

  EXPECT_TRUE(box.setCurrentRoute(renamed));
  EXPECT_EQ(renamed, box.currentRoute());
  EXPECT_EQ("Night", box.currentRouteName());
  EXPECT_EQ(renamed, box.findRoute("Patrol"));
  KxQRouteData stranger("Elsewhere", nullptr);
  EXPECT_FALSE(box.setCurrentRoute(&stranger));
  EXPECT_EQ(nullptr, box.currentRoute());

  box.setLabelText("Routes:");
  ASSERT_NE(nullptr, box.label());
  EXPECT_EQ(box.listBox(), box.label()->buddy());
}

TEST_F(RouteListBoxTest, ModelsComeAndGo)
{
  KxQTaskListData later(2);
  KxQRouteListBox box("", 2, 0, &later);
  EXPECT_NE(nullptr, box.label());
  EXPECT_FALSE(box.isEnabled());
  QSignalSpy ready(&box, SIGNAL(initialized()));
  later.append(new KxQRouteData("Z", nullptr), false);
  later.setInitialized(true);
  kxqtest::flushEvents();
  EXPECT_EQ(1, ready.count());
  EXPECT_TRUE(box.isEnabled());
  EXPECT_EQ(QStringList({"Z"}), routeTexts(box.listBox()));

  // The same model again changes nothing; another one is shown; none clears.
  box.setRouteListData(&later);
  EXPECT_EQ(1, ready.count());
  box.setRouteListData(routes.get());
  EXPECT_EQ(QStringList({"A", "B"}), routeTexts(box.listBox()));
  later.append(new KxQRouteData("Y", nullptr), true);
  kxqtest::flushEvents();
  EXPECT_EQ(QStringList({"A", "B"}), routeTexts(box.listBox()));
  box.setRouteListData(nullptr);
  EXPECT_EQ(0, box.listBox()->count());
  EXPECT_FALSE(box.isEnabled());

  // A model that goes leaves an empty, disabled box.
  box.setRouteListData(routes.get());
  routes.reset();
  EXPECT_EQ(nullptr, box.routeListData());
  EXPECT_EQ(0, box.listBox()->count());
  EXPECT_FALSE(box.isEnabled());
}
} // namespace
