// Test entry point for Qt code: the client's application object on the
// offscreen platform. Settings go to a private temporary home so no test
// touches the real one.
#include "KxQGui/KxQApplication.h"
#include "fwtesting/TestMain.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

  int result = 0;
  {
    // As the application does, for the web window's engine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KxQApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = fwtest::runSelectedTests();
  }
  return result;
}
