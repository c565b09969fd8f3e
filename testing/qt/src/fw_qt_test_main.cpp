// Test entry point for Qt code: the client's application object on the
// offscreen platform. Settings go to a private temporary home so no test
// touches the real one. Run whole, the program puts the process back after
// each suite (KxQSuiteReset.h), as ctest's process of the suite's own ends.
#include "KxQGui/KxQApplication.h"
#include "fwtesting/TestMain.h"
#include "fwtesting/qt/KxQSuiteReset.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<void (*)()> &suiteResets()
{
  static std::vector<void (*)()> steps;
  return steps;
}

/// The private home's settings folder (empty until main sets it).
QString &settingsFolder()
{
  static QString folder;
  return folder;
}

class SuiteReset : public ::testing::EmptyTestEventListener
{
  void OnTestEnd(const ::testing::TestInfo &) override { kxqtest::dropArmedPolls(); }
  void OnTestSuiteEnd(const ::testing::TestSuite &suite) override
  {
    if (!kxqtest::resetAfterSuite())
      ADD_FAILURE() << suite.name() << " left connections that the network thread still serves";
  }
};
} // namespace

void kxqtest::addSuiteReset(void (*step)())
{
  suiteResets().push_back(step);
}

bool kxqtest::resetAfterSuite()
{
  // A quit posted after the suite's application loop had ended would end
  // every event loop of the next suite at once.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  flushEvents();
  for (void (*step)() : suiteResets())
    step();
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->isVisible())
      widget->hide();
  clearToolkits();
  resetEnv();
  // The settings the suite wrote go; the folders stay for the next one.
  if (!settingsFolder().isEmpty())
  {
    QDirIterator files(settingsFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
      QFile::remove(files.next());
  }
  // A toolkit's connection goes through its destroyer, a few turns later.
  const bool isLetGo =
      waitFor([] { return KxQClientBaseManager::clientBaseCountByAll() == 0; }, 30000);
  flushEvents();
  return isLetGo;
}

// Qt's platform plugin and screens stay allocated until the process ends;
// leak reports on Qt test programs would only show those.
extern "C" const char *__asan_default_options()
{
  return "detect_leaks=0";
}

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir home;
  if (!home.isValid())
    return 2;
  const QByteArray homePath = home.path().toUtf8();
  qputenv("HOME", homePath);
  qputenv("XDG_CONFIG_HOME", homePath + "/.config");
  settingsFolder() = home.path() + "/.config";

  int result = 0;
  {
    // As the application does, for the web window's engine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KxQApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteReset);
    result = fwtest::runSelectedTests();
  }
  return result;
}
