// Map item base, coordinate items and their cloning, item preferences.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapPose.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;

TEST(KxQMapItem, LayersStatesAndColours)
{
  KxQMapPose none(nullptr, nullptr, nullptr, KxQ::NULL_LAYER_ID);
  EXPECT_EQ(0, none.layerId());
  KxQMapPose low(nullptr, nullptr, nullptr, -99);
  EXPECT_EQ(-99, low.layerId());

  QSignalSpy selected(&low, SIGNAL(selectedChanged(bool)));
  low.setSelected(true, false);
  low.setSelected(true, false);
  EXPECT_EQ(1, selected.count());
  EXPECT_TRUE(low.isSelected());

  EXPECT_EQ(QColor(Qt::darkGray), low.highlightColor(Qt::black));
  EXPECT_EQ(QColor(Qt::white).lighter(105), low.highlightColor(Qt::white));
  EXPECT_EQ(QColor(Qt::darkBlue).lighter(150), low.highlightColor(Qt::darkBlue));
  const QColor grey = low.disabledColor(Qt::red);
  EXPECT_EQ(0, grey.hue());
  EXPECT_EQ(70, grey.saturation());
  EXPECT_EQ(150, grey.value());

  low.addDirtyRect(KxQDoubleRect(1, 1, 2, 2));
  low.addDirtyRect(KxQDoubleRect(5, 5, 6, 6));
  EXPECT_EQ(KxQDoubleRect(1, 1, 6, 6), low.dirtyRect());
}

TEST(KxQMapCoordItem, ClonesFollowTheirSubjectAndPrefs)
{
  auto *prefs = new KxQMapItemUserPrefs(QString(), Qt::red, Qt::green, 400, false);
  std::unique_ptr<KxQMapItemUserPrefs> ownedPrefs(prefs);
  KxQGoalData goal(1);
  goal.setTag(QStringLiteral("G1"));
  goal.setInitialized(true);
  KxQMapPose prototype(nullptr, prefs, nullptr, 10);
  EXPECT_EQ(QStringLiteral("Plain"), prototype.shapeId());
  EXPECT_EQ(&prototype, prototype.realMapItem());

  std::unique_ptr<KxQMapCoordItem> bound(prototype.clone(&goal));
  ASSERT_NE(nullptr, bound);
  EXPECT_EQ(&goal, bound->subject());
  EXPECT_EQ(10, bound->layerId());
  EXPECT_EQ(QColor(Qt::red), bound->color());
  EXPECT_EQ(QColor(Qt::green), bound->secondaryColor());
  EXPECT_EQ(QStringLiteral("G1"), bound->tag());

  // A clone of a bound item without subject gets a copy of its own.
  std::unique_ptr<KxQMapCoordItem> copy(bound->clone(nullptr));
  ASSERT_NE(nullptr, copy->subject());
  EXPECT_NE(&goal, copy->subject());
  EXPECT_EQ(QStringLiteral("G1"), copy->tag());
  EXPECT_EQ(copy.get(), copy->subject()->QObject::parent());

  // Prefs changes reach the items that follow them.
  prefs->setColor(KxQMapItemUserPrefs::COLOR, Qt::blue);
  EXPECT_EQ(QColor(Qt::blue), bound->color());

  // Given other prefs, an item follows those alone, and again after a
  // second change (the old connection is dropped, never doubled).
  KxQMapItemUserPrefs other(QString(), Qt::yellow, Qt::green, 400, false);
  for (KxQMapItemUserPrefs *next : {&other, prefs, &other})
    bound->setPrefs(next);
  EXPECT_EQ(QColor(Qt::yellow), bound->color());
  prefs->setColor(KxQMapItemUserPrefs::COLOR, Qt::magenta);
  EXPECT_EQ(QColor(Qt::yellow), bound->color());
  other.setColor(KxQMapItemUserPrefs::COLOR, Qt::cyan);
  EXPECT_EQ(QColor(Qt::cyan), bound->color());
  bound->setPrefs(prefs);

  // A dotted line prefs makes a dashed line.
  KxQMapItemUserPrefs dotted(QString(), Qt::black, 2, false);
  dotted.setPenStyle(Qt::DotLine);
  KxQMapLine line(nullptr, &dotted, nullptr, -10);
  EXPECT_EQ(QStringLiteral("Dash"), line.shapeId());
  flushEvents();
}

TEST(KxQMapItemUserPrefs, SettersFontsAndCopies)
{
  KxQMapItemUserPrefs prefs(QStringLiteral("Dock"), Qt::yellow, 500, false);
  QSignalSpy changed(&prefs, SIGNAL(prefsChanged()));
  prefs.setDimension(0);
  EXPECT_EQ(500, prefs.dimension());
  prefs.setColor(KxQMapItemUserPrefs::TERTIARY_COLOR, Qt::yellow);
  prefs.setColor(KxQMapItemUserPrefs::TERTIARY_COLOR, Qt::black);
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(QColor(Qt::yellow), prefs.color(KxQMapItemUserPrefs::SECONDARY_COLOR));

  struct Case
  {
    int size;
    bool scalable;
    int scalableSize; // when scalable fonts are usable
    int fixedSize;    // when they are not
    bool isScalable;
  } cases[] = {{250, true, 200, 10, true}, {550, true, 500, 22, true}, {60, false, 48, 48, false}};
  for (const Case &c : cases)
  {
    QFont font = prefs.font();
    font.setPointSize(c.size);
    prefs.setFont(font, c.scalable, false);
    const bool usable = KxQMapItemUserPrefs::isScalableDefault();
    EXPECT_EQ(c.scalable && usable ? c.scalableSize : c.fixedSize, prefs.font().pointSize())
        << c.size;
    EXPECT_EQ(c.isScalable && usable, prefs.isScalable()) << c.size;
    EXPECT_EQ(c.size, prefs.requestedFont().pointSize());
  }

  std::unique_ptr<KxQUserPrefs> copy(prefs.clone());
  auto *itemCopy = qobject_cast<KxQMapItemUserPrefs *>(copy.get());
  ASSERT_NE(nullptr, itemCopy);
  EXPECT_EQ(QStringLiteral("Dock"), itemCopy->settingsGroup());
  EXPECT_EQ(QColor(Qt::black), itemCopy->color(KxQMapItemUserPrefs::TERTIARY_COLOR));
  EXPECT_EQ(prefs.font(), itemCopy->font());
  EXPECT_EQ(60, itemCopy->requestedFont().pointSize());
}
