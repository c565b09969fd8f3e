// Saves that fail, as a user meets them in the main window: File > Save As
// of a map to another name and as an SVG drawing, over files that are
// there, on a disk that fills up. The file replaced stays whole, the box
// names it and says why, and no temporary file is left beside it.
#include "journey_app_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeysaves
{
QString filterOf(const QString &format)
{
  return FWEFileFormats::getIt()->appendFilter(format, QString());
}

/// The entries of a folder whose names start with a dot (a save's
/// temporary files).
QStringList hiddenEntries(const QString &folder)
{
  return QDir(folder)
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
      .filter(QRegularExpression(QStringLiteral("^\\.")));
}

using journeyapp::closeAll;
using journeyapp::showMain;
} // namespace journeysaves

using namespace journeysaves;

TEST(JourneySaves, AFailedSaveAsKeepsTheFileReplacedAndNamesItWithTheReason)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("FWEEditMapWindow::handleMapDataSaveComplete()"),
             QStringLiteral("a failed save is logged with its reason"));
  trap.allow(QStringLiteral("FWEEditMapWindow::saveSvg()"),
             QStringLiteral("a failed export is logged with its reason"));
  trap.allowGeneratedScanRecord();
  showMain(QStringLiteral("JourneySaves"));

  fwtest::TempDir dir("journey_saves");
  fwtest::MapRecipe recipe;
  recipe.points = 20000;
  recipe.twoScanTypes = false;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  const QString plant = QString::fromStdString(dir.write("big.map", fwtest::generateMap(recipe)));
  trap.stage(QStringLiteral("open"));
  FWEEditMapWindow *window = journeyapp::openMap(plant, 120000);
  ASSERT_NE(nullptr, window);

  const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));
  const struct
  {
    const char *name;
    const char *file;
    QString format;
    QString message;
  } cases[] = {
      {"map to another name", "big2.map", FWEFileFormats::MAP_FORMAT,
       QStringLiteral("An error occurred while attempting to save big2.map.\n\n") + full},
      {"drawing", "big.svg", FWEFileFormats::SVG_FORMAT,
       QStringLiteral("An error occurred while attempting to save big.svg.\n\nThe file could not "
                      "be written.")},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    const QString target = QString::fromStdString(dir.write(c.file, "old contents\n"));
    // "Yes" to replacing the file, "OK" to what went wrong.
    kxqtest::BoxAnswerer replace(QStringLiteral("Yes"));
    kxqtest::BoxAnswerer told(QStringLiteral("OK"));
    {
      fwtest::FileSizeLimit limit(4096);
      journeyapp::answerFileDialog(target, filterOf(c.format));
      ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
      EXPECT_TRUE(waitFor([&] { return told.texts.contains(c.message); }, 60000))
          << told.texts.join(QStringLiteral(" | ")).toStdString();
      ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 60000));
    }
    EXPECT_EQ(QByteArray("old contents\n"), journeyapp::fileBytes(target));
    EXPECT_EQ(plant, window->filePathName());
    EXPECT_TRUE(hiddenEntries(QString::fromStdString(dir.dir())).isEmpty())
        << hiddenEntries(QString::fromStdString(dir.dir())).join(QLatin1Char(' ')).toStdString();
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  closeAll();
}
