// What a robot's server asks of the client: beeps and screenshots, the
// names it gives them and where they are saved.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientClientActionProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQScreenshotSaver.h"

#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Counts its beeps instead of sounding them.
class CountingActionData : public KxQClientActionData
{
public:
  using KxQClientActionData::KxQClientActionData;
  int beeps = 0;

protected:
  void soundBeep() override { ++beeps; }
};

class ClientActionTest : public kxqtest::RobotProducerFixture
{
protected:
  void stopProduction() override
  {
    if (producer)
      producer->stopProduction();
  }
  void dropObjects() override
  {
    data.reset();
    producer.reset();
  }
  void dropServices() override { extras.reset(); }

  void start(const std::vector<std::string> &names)
  {
    link.reset(new kxqtest::RobotLink({"update"}));
    extras.reset(new fwtest::SimulatedRobotExtras(link->server));
    extras->offer(names);
    ASSERT_TRUE(link->connect());
    producer.reset(new KxQClientClientActionProducer(&link->client));
    data.reset(new CountingActionData(1, producer.get()));
    link->serve();
    producer->startProduction(data.get());
  }

  fwtest::LogCapture log;
  std::unique_ptr<fwtest::SimulatedRobotExtras> extras;
  std::unique_ptr<KxQClientClientActionProducer> producer;
  std::unique_ptr<CountingActionData> data;
};
} // namespace

TEST_F(ClientActionTest, BeepsAndScreenshotRequests)
{
  start({"beep", "requestClientScreenshot"});
  EXPECT_TRUE(data->isInitialized());
  EXPECT_TRUE(data->isScreenshotSupported());
  QSignalSpy requested(data.get(), SIGNAL(screenshotRequested(QString, int)));

  extras->beep(link->connection());
  extras->beep(link->connection());
  ASSERT_TRUE(waitFor([&] { return data->beeps == 2; }));

  struct Row
  {
    const char *name;
    int id; ///< -2: no id field
    bool isPassed;
    int idPassed;
  };
  const Row rows[] = {
      {"a.png", 1, true, 1},     {"b.png", 2, true, 0},     {"c.png", -1, true, 0},
      {"d.png", -2, true, 0},    {"../a.png", 1, false, 0}, {"/abs/a.png", 1, false, 0},
      {"d/a.png", 1, false, 0},  {"", 1, false, 0},         {"..", 1, false, 0},
      {"d\\a.png", 1, false, 0},
  };
  int passed = 0;
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    const size_t refused = log.count("refused: not a plain file name");
    extras->requestScreenshot(link->connection(), row.name, row.id);
    if (row.isPassed)
    {
      ++passed;
      ASSERT_TRUE(waitFor([&] { return requested.count() == passed; }));
      EXPECT_EQ(QString(row.name), requested.last()[0].toString());
      EXPECT_EQ(row.idPassed, requested.last()[1].toInt());
    }
    else
      ASSERT_TRUE(waitFor([&] { return log.count("refused: not a plain file name") > refused; }));
  }
  flushEvents();
  EXPECT_EQ(passed, requested.count());
}

TEST_F(ClientActionTest, ServerWithBeepOnly)
{
  start({"beep"});
  EXPECT_FALSE(data->isScreenshotSupported());
  EXPECT_TRUE(waitFor([&] { return link->server.subscribers("beep").size() == 1; }));
  producer->stopProduction();
  producer->stopProduction();
  EXPECT_EQ(nullptr, data->producer());
}

TEST_F(ClientActionTest, ScreenshotsStayInTheirFolderAndNeverOverwrite)
{
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString first = KxQScreenshotSaver::save(picture, "shot.png");
  ASSERT_FALSE(first.isEmpty());
  const QString folder = KxQScreenshotSaver::folder();
  EXPECT_EQ(folder + "/shot.png", first);
  EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
            QFileInfo(folder).permissions() &
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                 QFile::ReadOther | QFile::ExeOther));
  const QByteArray before = [&]
  {
    QFile f(first);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  QImage other(4, 4, QImage::Format_RGB32);
  other.fill(Qt::red);
  const QString second = KxQScreenshotSaver::save(other, "shot.png");
  EXPECT_EQ(folder + "/shot-1.png", second);
  QFile kept(first);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(before, kept.readAll()) << "the first screenshot is not written over";
  EXPECT_EQ(QSize(4, 4), QImage(second).size());
  for (const char *name : {"../shot.png", "/tmp/shot.png", "sub/shot.png", "", "."})
    EXPECT_TRUE(KxQScreenshotSaver::save(picture, name).isEmpty()) << name;
}
