// Saves as a user meets them in the main window. File > Save As asks
// before it replaces the file it will write, whatever name is typed in its
// dialog (spaces at its ends and dots at its end dropped), and No leaves
// that file as it was. A name left empty once cleaned, or too long for a
// file the save writes (the map or its checksum file), is refused before
// anything is written. Saves that fail: File > Save As of a map to another
// name and as an SVG drawing, over files that are there, on a disk that
// fills up. The file replaced stays whole, the box names it and says why,
// and no temporary file is left beside it.
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

/// A file's inode: a save writes a new file and renames it over the old.
ino_t inodeOf(const QString &path)
{
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// One Save As of the map plant.map, in a folder that also holds
/// victim.map: what is typed in its name box, how the user answers a
/// question about replacing a file, what was met on the way (the Save As,
/// each question by the file it names) and the files written.
struct ReplaceCase
{
  const char *name;
  /// Typed over the name the dialog suggests; null: the suggestion as it
  /// stands, Return only.
  const char *typed;
  /// The key that answers a question: Y for Yes, Esc for No.
  Qt::Key answer;
  const char *met;
  const char *written;
};

const ReplaceCase REPLACE_CASES[] = {
    {"spaces after the name, over a file, No", "victim ", Qt::Key_Escape,
     "Save As, replace victim.map, Save As", ""},
    {"spaces after the extension, over a file, Yes", "victim.map  ", Qt::Key_Y,
     "Save As, replace victim.map", "victim.map"},
    {"spaces at both ends of a new name", " fresh.map ", Qt::Key_Escape, "Save As", "fresh.map"},
    {"spaces after the window's own file, No", "plant ", Qt::Key_Escape,
     "Save As, replace plant.map, Save As", ""},
    {"without its extension, over a file, No", "victim", Qt::Key_Escape,
     "Save As, replace victim.map, Save As", ""},
    {"without its extension, over a file, Yes", "victim", Qt::Key_Y, "Save As, replace victim.map",
     "victim.map"},
    {"with its extension, over a file, No", "victim.map", Qt::Key_Escape,
     "Save As, replace victim.map, Save As", ""},
    {"with its extension, over a file, Yes", "victim.map", Qt::Key_Y, "Save As, replace victim.map",
     "victim.map"},
    {"a new name without its extension", "fresh", Qt::Key_Escape, "Save As", "fresh.map"},
    {"a new name with its extension", "fresh.map", Qt::Key_Escape, "Save As", "fresh.map"},
    {"the window's own file without its extension, No", "plant", Qt::Key_Escape,
     "Save As, replace plant.map, Save As", ""},
    {"the window's own file, Yes", "plant.map", Qt::Key_Y, "Save As, replace plant.map",
     "plant.map"},
    {"the name suggested, No", nullptr, Qt::Key_Escape, "Save As, replace plant.map, Save As", ""},
};

/// A user at File > Save As: the first file dialog gets typed over the name
/// it suggests (null: the suggestion as it stands) and Return, a later one
/// its Esc; a question about replacing a file is answered with the key
/// answer, any other box with Return. What was met is kept in order, a
/// question by the file it names, with the texts of the boxes; the first
/// box is kept as a picture named shot.
class SaveAsUser
{
public:
  SaveAsUser(const QString &typed, bool isTyped, Qt::Key answer, const QString &shot = QString())
      : myTyped(typed), myIsTyped(isTyped), myAnswer(answer), myShot(shot),
        myPoll([this] { step(); })
  {
  }

  QStringList met;
  QStringList texts;

private:
  void step()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == myAnswered.data())
      return;
    myAnswered = modal;
    if (auto *dialog = qobject_cast<QFileDialog *>(modal))
    {
      met << QStringLiteral("Save As");
      auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (nameBox == nullptr || ++mySaveAsCount > 1)
      {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      if (myIsTyped)
      {
        QTest::keyClick(nameBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nameBox, myTyped);
      }
      // Posted: what the key brings up runs its own loop, in which this
      // step must run again.
      QTimer::singleShot(0, nameBox, [nameBox] { QTest::keyClick(nameBox, Qt::Key_Return); });
      return;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (box == nullptr)
      return;
    texts << box->text();
    if (!myShot.isEmpty() && texts.size() == 1)
      box->grab().save(journeyapp::artefactFolder() + QLatin1Char('/') + myShot);
    if (!box->objectName().contains(QLatin1String("Replace")))
    {
      met << (box->objectName() == QLatin1String("FWEActionsFileNameTooLongMsgBox")
                  ? QStringLiteral("too long")
              : box->objectName() == QLatin1String("FWEActionsFileNameEmptyMsgBox")
                  ? QStringLiteral("empty")
                  : box->objectName());
      QTest::keyClick(box, Qt::Key_Return);
      return;
    }
    QString named = QStringLiteral("?");
    for (const char *file : {"victim.map", "plant.map", "fresh.map"})
      if (box->text().contains(QLatin1String(file)))
        named = QLatin1String(file);
    met << QStringLiteral("replace ") + named;
    QTest::keyClick(box, myAnswer);
  }

  QString myTyped;
  bool myIsTyped;
  Qt::Key myAnswer;
  QString myShot;
  QPointer<QWidget> myAnswered;
  int mySaveAsCount = 0;
  journey::Poll myPoll;
};

/// The files of a folder, sorted, hidden ones among them.
QStringList filesIn(const QString &folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// The window has edits that are not in its file.
void makeModified(FWEEditMapWindow *window)
{
  window->mapData()->setEdited(true);
  window->undoStack()->changeClean(false, true);
}

/// One map name of a given length in bytes, with its extension, as typed
/// in the Save As with or without that extension.
struct LongNameCase
{
  const char *name;
  int length;
  bool isExtensionTyped;
  const char *met;
  bool isWritten;
};

const LongNameCase LONG_NAME_CASES[] = {
    {"250 bytes typed without its extension", 250, false, "Save As", true},
    {"251 bytes, its checksum file's name 255", 251, true, "Save As", true},
    {"252 bytes, its checksum file's name 256", 252, true, "Save As, too long, Save As", false},
    {"253 bytes once its extension is added", 253, false, "Save As, too long, Save As", false},
};

/// A map file name of length bytes.
QString longMapName(int length)
{
  return QString(length - 4, QLatin1Char('n')) + QStringLiteral(".map");
}

/// A name typed in the Save As of plant.map, edited, in a folder that also
/// holds victim.map: what was met, the folder's files after and the
/// window's title then (its file, "*" while edits are not in it).
struct BareNameCase
{
  const char *name;
  const char *typed;
  const char *met;
  const char *files;
  const char *title;
};

const BareNameCase BARE_NAME_CASES[] = {
    {"spaces only", "   ", "Save As, empty, Save As", "plant.map, victim.map", "plant.map*"},
    {"disallowed characters only", ";#", "Save As, empty, Save As", "plant.map, victim.map",
     "plant.map*"},
    {"a trailing dot, over a file, Yes", "victim.", "Save As, replace victim.map",
     "plant.map, victim.map, victim.map.md5", "victim.map"},
    {"dots and spaces after a new name", "fresh . .", "Save As",
     "fresh.map, fresh.map.md5, plant.map, victim.map", "fresh.map"},
};

/// The longest file name the folder takes, as the system says.
long nameMaxOf(const QString &folder)
{
  return ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
}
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

TEST(JourneySaves, SaveAsAsksBeforeReplacingTheFileItWritesWhateverNameIsTyped)
{
  journeyapp::WarningTrap trap;
  showMain(QStringLiteral("JourneySaves"));
  const QByteArray victimBytes("old victim\n");
  for (const ReplaceCase &c : REPLACE_CASES)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    fwtest::TempDir dir("journey_replace");
    const QString folder = QString::fromStdString(dir.dir());
    const QString plant = QString::fromStdString(dir.write("plant.map", journey::plantMap()));
    const QString victim = QString::fromStdString(dir.write("victim.map", victimBytes.data()));
    const QString fresh = folder + QStringLiteral("/fresh.map");
    FWEEditMapWindow *window = journeyapp::openMap(plant);
    ASSERT_NE(nullptr, window);
    const QByteArray plantBytes = journeyapp::fileBytes(plant);
    const ino_t plantInode = inodeOf(plant);

    const QStringList before = filesIn(folder);

    // The dialog and the questions driven by keys, as a user answers them.
    SaveAsUser user(QString::fromLatin1(c.typed), c.typed != nullptr, c.answer,
                    &c == &REPLACE_CASES[0] ? QStringLiteral("journey_save_as_replace_question.png")
                                            : QString());
    // The Save As runs inside the menu entry's handler.
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
    EXPECT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 30000));
    flushEvents();
    EXPECT_EQ(std::string(c.met), user.met.join(QStringLiteral(", ")).toStdString());
    QStringList written;
    if (inodeOf(plant) != plantInode || journeyapp::fileBytes(plant) != plantBytes)
      written << QStringLiteral("plant.map");
    if (journeyapp::fileBytes(victim) != victimBytes)
      written << QStringLiteral("victim.map");
    if (QFileInfo::exists(fresh))
      written << QStringLiteral("fresh.map");
    // Any other file but a checksum is one the user did not mean.
    for (const QString &file : filesIn(folder))
      if (!before.contains(file) && file != QStringLiteral("fresh.map") &&
          !file.endsWith(QStringLiteral(".md5")))
        written << QLatin1Char('"') + file + QLatin1Char('"');
    EXPECT_EQ(std::string(c.written), written.join(QStringLiteral(", ")).toStdString());
    // What was written is the map, read back by the core reader.
    if (!written.isEmpty())
    {
      KxMapSimple map;
      EXPECT_TRUE(
          map.readFile(QFile::encodeName(folder + QLatin1Char('/') + written.first()).constData()));
      EXPECT_NE(nullptr, map.findMapObject("Shelf", "Goal"));
    }
    closeAll();
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneySaves, SaveAsRefusesANameTooLongForAFileItWritesBeforeWritingAny)
{
  journeyapp::WarningTrap trap;
  showMain(QStringLiteral("JourneySaves"));
  for (const LongNameCase &c : LONG_NAME_CASES)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    fwtest::TempDir dir("journey_long");
    const QString folder = QString::fromStdString(dir.dir());
    ASSERT_EQ(255, nameMaxOf(folder)) << "the rows are laid out for names of at most 255 bytes";
    const QString plant = QString::fromStdString(dir.write("plant.map", journey::plantMap()));
    FWEEditMapWindow *window = journeyapp::openMap(plant);
    ASSERT_NE(nullptr, window);
    makeModified(window);
    const QString name = longMapName(c.length);
    ASSERT_EQ(c.length, QFile::encodeName(name).size());

    SaveAsUser user(c.isExtensionTyped ? name : name.left(name.size() - 4), true, Qt::Key_Escape,
                    &c == &LONG_NAME_CASES[2] ? QStringLiteral("journey_save_as_name_too_long.png")
                                              : QString());
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
    EXPECT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 30000));
    flushEvents();
    EXPECT_EQ(std::string(c.met), user.met.join(QStringLiteral(", ")).toStdString());
    const QString target = folder + QLatin1Char('/') + name;
    QStringList expected{QStringLiteral("plant.map")};
    if (c.isWritten)
    {
      expected << name << name + QStringLiteral(".md5");
      expected.sort();
      EXPECT_EQ(target, window->filePathName());
      KxMapSimple map;
      EXPECT_TRUE(map.readFile(QFile::encodeName(target).constData()));
    }
    else
    {
      EXPECT_EQ(plant, window->filePathName());
      ASSERT_EQ(1, user.texts.size());
      EXPECT_TRUE(user.texts[0].contains(QStringLiteral("at most 255 bytes")))
          << user.texts[0].toStdString();
      EXPECT_TRUE(user.texts[0].contains(QStringLiteral(".map.md5 in the same folder. That name "
                                                        "is %1 bytes long")
                                             .arg(c.length + 4)))
          << user.texts[0].toStdString();
    }
    EXPECT_EQ(expected.join(QStringLiteral(", ")).toStdString(),
              filesIn(folder).join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(!c.isWritten, window->isModified());
    closeAll();
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneySaves, SaveAsRefusesAnEmptyNameAndDropsTheDotsAtTheEndOfAName)
{
  journeyapp::WarningTrap trap;
  showMain(QStringLiteral("JourneySaves"));
  for (const BareNameCase &c : BARE_NAME_CASES)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    fwtest::TempDir dir("journey_bare");
    const QString folder = QString::fromStdString(dir.dir());
    const QString plant = QString::fromStdString(dir.write("plant.map", journey::plantMap()));
    dir.write("victim.map", "old victim\n");
    FWEEditMapWindow *window = journeyapp::openMap(plant);
    ASSERT_NE(nullptr, window);
    makeModified(window);

    SaveAsUser user(QString::fromLatin1(c.typed), true, Qt::Key_Y,
                    &c == &BARE_NAME_CASES[0] ? QStringLiteral("journey_save_as_name_empty.png")
                                              : QString());
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
    EXPECT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 30000));
    flushEvents();
    EXPECT_EQ(std::string(c.met), user.met.join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(std::string(c.files), filesIn(folder).join(QStringLiteral(", ")).toStdString());
    const QString title = QString::fromLatin1(c.title);
    const QString windowFile = folder + QLatin1Char('/') + QString(title).remove(QLatin1Char('*'));
    EXPECT_EQ(windowFile.toStdString(), window->filePathName().toStdString());
    EXPECT_EQ(title.toStdString(), window->windowTitle().toStdString());
    if (user.met.contains(QStringLiteral("empty")))
    {
      ASSERT_EQ(1, user.texts.size());
      EXPECT_EQ("The file name is empty: it would be saved as the hidden file .map.\n\nPlease "
                "choose another name.",
                user.texts[0].toStdString());
      EXPECT_TRUE(window->isModified());
    }
    else
    {
      KxMapSimple map;
      EXPECT_TRUE(map.readFile(QFile::encodeName(windowFile).constData()));
      EXPECT_NE(nullptr, map.findMapObject("Shelf", "Goal"));
    }
    closeAll();
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

TEST(JourneySaves, SaveOfAFileWhoseChecksumNameIsTooLongWritesNothing)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("FWEEditMapWindow::handleMapDataSaveComplete()"),
             QStringLiteral("a failed save is logged with its reason"));
  showMain(QStringLiteral("JourneySaves"));
  fwtest::TempDir dir("journey_long_save");
  const QString folder = QString::fromStdString(dir.dir());
  ASSERT_EQ(255, nameMaxOf(folder));
  // Made by another program: the name fits, its checksum file's would not.
  const QString name = longMapName(253);
  const QString plant = QString::fromStdString(dir.write(name.toStdString(), journey::plantMap()));
  FWEEditMapWindow *window = journeyapp::openMap(plant);
  ASSERT_NE(nullptr, window);
  makeModified(window);
  const QByteArray bytes = journeyapp::fileBytes(plant);
  const ino_t inode = inodeOf(plant);

  kxqtest::BoxAnswerer told(QStringLiteral("OK"));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 30000));
  flushEvents();
  EXPECT_TRUE(std::any_of(told.texts.begin(), told.texts.end(),
                          [](const QString &text)
                          {
                            return text.contains(
                                       QStringLiteral("checksum file is 257 bytes long")) &&
                                   text.contains(QStringLiteral("at most 255 bytes"));
                          }))
      << told.texts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(inode, inodeOf(plant)) << "the map was written again";
  EXPECT_TRUE(bytes == journeyapp::fileBytes(plant));
  EXPECT_EQ(name.toStdString(), filesIn(folder).join(QStringLiteral(", ")).toStdString());
  EXPECT_TRUE(window->isModified());
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  closeAll();
}
