// Object numbers: unique in a map across numbered types, rebuilt on load,
// following additions, removals and renames; the number file.

#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/TestUtil.h"

#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQObjectAutoNumMgr.h"

#include "base/KxFunctor.h"

#include <QCryptographicHash>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using kxqtest::flushEvents;

namespace
{
/// Counts the calls of a write callback (made on the writer's thread).
struct AutoNumCounter : public KxFunctor
{
  void invoke() override { ++calls; }
  std::atomic<int> calls{0};
};

struct NumberedMap
{
  NumberedMap()
  {
    for (const char *type : {"Bay", "Cart"})
      map->prototypeMgr()->registerType(
          QString::fromLatin1(type), nullptr, new KxQPoseData(0, 1, true), QString(), QString(),
          QString(), KxQMapPrototypeMgr::DEFAULT_ON, false, true, true);
    map->autoNumMgr()->addWriteSucceededCB(&succeeded, 1);
    map->autoNumMgr()->addWriteFailedCB(&failed, 1);
  }
  ~NumberedMap()
  {
    map.reset();
    flushEvents();
  }
  KxQPoseData *add(const char *type, const QString &tag, int number = 0)
  {
    auto *object = new KxQPoseData(0, 1, true);
    object->setTag(tag);
    object->setObjectNumber(number);
    map->addObject(QString::fromLatin1(type), object, false, KxQMapData::ACTIVE_OBJECTS);
    return object;
  }
  void remove(KxQPoseData *object)
  {
    map->takeObject(object, false, KxQMapData::ACTIVE_OBJECTS);
    delete object;
  }
  KxQObjectAutoNumMgr *mgr() { return map->autoNumMgr(); }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QStringLiteral("m"), nullptr);
  AutoNumCounter succeeded;
  AutoNumCounter failed;
};

QByteArray md5sumOf(const std::string &path)
{
  QProcess md5sum;
  md5sum.start(QStringLiteral("md5sum"), {QString::fromStdString(path)});
  if (!md5sum.waitForFinished(30000))
    return QByteArray();
  return md5sum.readAllStandardOutput().left(32);
}
} // namespace

TEST(KxQObjectAutoNumMgr, LoadedNumbersAreKeptAndGapsReused)
{
  NumberedMap f;
  f.add("Bay", QStringLiteral("B1"), 1);
  f.add("Cart", QStringLiteral("C2"), 2);
  f.add("Bay", QStringLiteral("B5"), 5);
  f.map->setInitialized(true);
  EXPECT_EQ(5, f.mgr()->currentMax());
  EXPECT_EQ(std::list<int>({3, 4}), f.mgr()->reuseList());

  // Shared by both numbered types; a number given beforehand is replaced.
  KxQPoseData *a = f.add("Cart", QStringLiteral("C3"), 99);
  KxQPoseData *b = f.add("Bay", QStringLiteral("B4"));
  KxQPoseData *c = f.add("Bay", QStringLiteral("B6"));
  flushEvents();
  EXPECT_EQ(3, a->objectNumber());
  EXPECT_EQ(4, b->objectNumber());
  EXPECT_EQ(6, c->objectNumber());

  // A rename changes the name, not the number.
  b->setTag(QStringLiteral("Bay4"));
  flushEvents();
  EXPECT_EQ("Bay4", f.mgr()->numberTable().at(4));
  EXPECT_EQ(4, f.mgr()->numberOf(b->objectId()));
}

TEST(KxQObjectAutoNumMgr, RemovedTopNumberLowersTheMaximum)
{
  NumberedMap f;
  std::vector<KxQPoseData *> objects;
  for (int n = 1; n <= 5; ++n)
    objects.push_back(f.add("Bay", QStringLiteral("B%1").arg(n), n));
  f.map->setInitialized(true);
  f.remove(objects[3]); // 4
  flushEvents();
  EXPECT_EQ(std::list<int>({4}), f.mgr()->reuseList());
  f.remove(objects[4]); // 5, the maximum
  flushEvents();
  EXPECT_EQ(4, f.mgr()->currentMax());
  EXPECT_EQ(std::list<int>({4}), f.mgr()->reuseList());
  KxQPoseData *next = f.add("Bay", QStringLiteral("N1"));
  KxQPoseData *after = f.add("Bay", QStringLiteral("N2"));
  flushEvents();
  EXPECT_EQ(4, next->objectNumber());
  EXPECT_EQ(5, after->objectNumber());
}

TEST(KxQObjectAutoNumMgr, NumberFileIsWrittenWholeOrNotAtAll)
{
  fwtest::TempDir dir;
  NumberedMap f;
  f.add("Bay", QStringLiteral("Dock2"), 12);
  f.add("Cart", QString::fromUtf8("Wagen \xc3\xa4") + QString(300, QLatin1Char('x')), 3);
  f.map->setInitialized(true);
  const std::string path = dir.file("numbers.txt");
  ASSERT_TRUE(f.mgr()->startWriteFile(QString::fromStdString(path)));
  ASSERT_TRUE(fwtest::waitFor([&] { return f.succeeded.calls.load() == 1; }, 10000));
  // Ascending numbers, whole names however long, line feeds only.
  const QByteArray expected =
      QByteArray("3, Wagen \xc3\xa4") + QByteArray(300, 'x') + "\n12, Dock2\n";
  EXPECT_EQ(expected.toStdString(), fwtest::readAll(path));
  EXPECT_EQ(QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex(), md5sumOf(path));

  // Checking a file leaves it as it is; a folder that is not there fails.
  EXPECT_TRUE(f.mgr()->checkFile(QString::fromStdString(path)));
  EXPECT_EQ(expected.toStdString(), fwtest::readAll(path));
  EXPECT_EQ(1u, dir.entries());
  EXPECT_FALSE(f.mgr()->checkFile(QString::fromStdString(dir.file("no/such/dir/n.txt"))));

  // A write that fails is reported and keeps the old file.
  f.add("Bay", QStringLiteral("More"), 0);
  flushEvents();
  {
    fwtest::FileSizeLimit limit(16);
    // The first writer reports before its thread has ended: a new write
    // starts once it has.
    ASSERT_TRUE(fwtest::waitFor(
        [&] { return f.mgr()->startWriteFile(QString::fromStdString(path)); }, 10000));
    ASSERT_TRUE(fwtest::waitFor([&] { return f.failed.calls.load() == 1; }, 10000));
  }
  EXPECT_EQ(1, f.succeeded.calls.load());
  EXPECT_EQ(expected.toStdString(), fwtest::readAll(path));
  EXPECT_EQ(1u, dir.entries());
}

TEST(KxQObjectAutoNumMgr, DestroyedWhileWritingJoinsItsWriter)
{
  fwtest::TempDir dir;
  for (int round = 0; round < 3; ++round)
  {
    auto f = std::make_unique<NumberedMap>();
    for (int n = 1; n <= 2000; ++n)
      f->add("Bay", QStringLiteral("B%1").arg(n), n);
    f->map->setInitialized(true);
    ASSERT_TRUE(f->mgr()->startWriteFile(QString::fromStdString(dir.file("n.txt"))));
    f.reset();
  }
}
