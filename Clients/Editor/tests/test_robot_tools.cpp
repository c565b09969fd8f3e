// The robot tools: the text console against the fixture's line server (its
// connection, record, log file and window), the debug tools and the link
// indicator against the simulated robot, the developer tree view, the about
// boxes, the dialog preferences base and the image export box.

#include "FWECommand/FWEUndoStack.h"
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWERobot/FWEDebugToolsDialog.h"
#include "FWERobot/FWEDebugToolsDialogUserPrefs.h"
#include "FWEGui/FWEDevTreeViewDialog.h"
#include "FWEGui/FWEHelpAboutDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEWidgets/FWERobotStatusComm.h"
#include "FWERobot/FWETeskTelnetDialog.h"
#include "FWERobot/FWETeskTelnetDialogUserPrefs.h"
#include "FWERobot/FWETeskTelnetModel.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImagePrefsBox.h"
#include "FWEMap/FWEImagePrefsDialog.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgTreeProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "config/KxConfigArg.h"
#include "fwtesting/LineServer.h"
#include "fwtesting/MapData.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
using ToolsLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;

/// Keeps a picture of a window when the run asks for them.
void toolsPhotograph(QWidget *widget, const QString &name)
{
  const QString dir = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (dir.isEmpty() || widget == nullptr)
    return;
  QDir().mkpath(dir);
  widget->grab().save(dir + "/" + name + ".png");
}

/// Records the console model's events as "type:text".
class ConsoleEventRecorder : public QObject
{
public:
  bool event(QEvent *e) override
  {
    const int type = int(e->type());
    if (type >= 1000 && type <= 1003)
    {
      events << QStringLiteral("%1:%2").arg(type).arg(
          QString::fromUtf8(static_cast<FWETeskTelnetModelEvent *>(e)->myText));
      return true;
    }
    return QObject::event(e);
  }
  QStringList events;
};

QByteArray toolsFileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void toolsWriteLines(const QString &path, const QStringList &lines)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const QString &line : lines)
    file.write(line.toUtf8() + "\n");
}

/// The log line of one piece as the console writes it.
QByteArray toolsLogLine(const QString &time, const QString &source, const QString &piece)
{
  return (QStringLiteral("%1").arg(time, 20) + QStringLiteral("%1").arg(source, 15) +
          QStringLiteral("     ") + QStringLiteral("%1").arg(piece, 5) + QStringLiteral("    \n"))
      .toUtf8();
}

std::vector<fwtest::ConfigSection> toolsTeskConfig(int port, bool isOpen)
{
  fwtest::ConfigSection tesk;
  tesk.name = "TESK server setup";
  tesk.category = "Robot Interface";
  tesk.params.push_back(fwtest::ConfigParam::Int("PortNumber", port, 0, 65535));
  tesk.params.push_back(fwtest::ConfigParam::Bool("OpenTextServer", isOpen));
  return {tesk};
}

QStringList toolsTableMessages(QTreeWidget *table)
{
  QStringList messages;
  for (int i = 0; i < table->topLevelItemCount(); ++i)
    messages << table->topLevelItem(i)->text(FWETeskTelnetDialog::MESSAGE_COLUMN);
  return messages;
}

QStringList toolsListTexts(QListWidget *list)
{
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

class TeskConsoleModelTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(lines.start()); }
  void TearDown() override
  {
    model.reset();
    flushEvents();
    lines.stop();
  }
  FWETeskTelnetModel *connectModel(const QString &host = QStringLiteral("127.0.0.1"))
  {
    model.reset(new FWETeskTelnetModel(host, &recorder, lines.port()));
    EXPECT_TRUE(waitFor([&] { return model->isConnected() && lines.received() == "\r\n"; }));
    return model.get();
  }
  bool waitEntries(int count)
  {
    return waitFor([&] { return model->entries().size() == count; });
  }

  fwtest::LineServer lines;
  fwtest::TempDir dir{"fwe_tesk"};
  ConsoleEventRecorder recorder;
  std::unique_ptr<FWETeskTelnetModel> model;
};

TEST_F(TeskConsoleModelTest, ConnectingSendsOneEmptyLineFirstAndLinesLeaveWithCrLf)
{
  connectModel();
  EXPECT_EQ(QStringList{"1002:"}, recorder.events);
  model->sendLine(QStringLiteral("h\u00e9 there"));
  ASSERT_TRUE(waitFor([&] { return lines.received().size() == 2 + 9 + 2; }));
  EXPECT_EQ(std::string("\r\nh\xc3\xa9 there\r\n"), lines.received());
  const QList<FWETeskTelnetEntry> entries = model->entries();
  ASSERT_EQ(2, entries.size());
  EXPECT_EQ(FWETeskTelnetEntry::CONNECT_TEXT, entries[0].kind);
  EXPECT_EQ(QByteArray("Connected to 127.0.0.1"), entries[0].text);
  EXPECT_EQ(FWETeskTelnetEntry::CLIENT_TEXT, entries[1].kind);
  EXPECT_EQ(QByteArray("h\xc3\xa9 there"), entries[1].text);
  ASSERT_TRUE(waitFor([&] { return recorder.events.size() == 2; }));
  EXPECT_EQ(QStringLiteral("1001:h\u00e9 there"), recorder.events[1]);

  // A script of three lines leaves in order, each a sent entry and event.
  lines.clearReceived();
  model->executeScript({"one", "", "three"});
  ASSERT_TRUE(waitFor([&] { return lines.received().size() == 14; }));
  EXPECT_EQ(std::string("one\r\n\r\nthree\r\n"), lines.received());
  ASSERT_TRUE(waitFor([&] { return recorder.events.size() == 5; }));
  EXPECT_EQ((QStringList{"1001:one", "1001:", "1001:three"}), recorder.events.mid(2));
  EXPECT_EQ(5, model->entries().size());
}

TEST_F(TeskConsoleModelTest, NothingIsSentOrRecordedBeforeTheConnection)
{
  // A port nobody listens on: the attempt fails quietly.
  fwtest::LineServer closed;
  ASSERT_TRUE(closed.start());
  const int port = closed.port();
  closed.stop();
  FWETeskTelnetModel quiet(QStringLiteral("127.0.0.1"), &recorder, port);
  quiet.sendLine(QStringLiteral("lost"));
  flushEvents();
  EXPECT_TRUE(quiet.entries().isEmpty());
  EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(TeskConsoleModelTest, OneReadIsOneEntryAndTheLogSplitsItIntoLines)
{
  connectModel();
  ASSERT_TRUE(lines.send("A\r\nB\r\n"));
  ASSERT_TRUE(waitEntries(2));
  ASSERT_TRUE(lines.send("ab"));
  ASSERT_TRUE(waitEntries(3));
  const QList<FWETeskTelnetEntry> entries = model->entries();
  EXPECT_EQ(QByteArray("A\r\nB\r\n"), entries[1].text);
  EXPECT_EQ(FWETeskTelnetEntry::SERVER_TEXT, entries[1].kind);

  const QString path = QString::fromStdString(dir.file("console.log"));
  ASSERT_TRUE(model->saveLog(path));
  const QByteArray log = toolsFileBytes(path);
  QByteArray expected = "# Tesk Telnet Robot Log\n# Machine: 127.0.0.1\n# \n";
  expected += toolsLogLine(entries[0].timeText(), "* Connect  *", "Connected to 127.0.0.1");
  expected += toolsLogLine(entries[1].timeText(), "127.0.0.1", "A");
  expected += toolsLogLine(entries[1].timeText(), "127.0.0.1", "B");
  expected += toolsLogLine(entries[1].timeText(), "127.0.0.1", "");
  expected += toolsLogLine(entries[2].timeText(), "127.0.0.1", "ab");
  EXPECT_EQ(expected, log);
  // The two-character piece, spelled out: a space, the time, the host
  // right-aligned in 15, five spaces, three of padding, the text, four
  // spaces and the line end.
  const QByteArray last =
      " " + entries[2].timeText().toUtf8() + "      127.0.0.1" + "     " + "   ab" + "    \n";
  EXPECT_TRUE(log.endsWith(last)) << log.toStdString();
  // The empty last piece of a chunk ending in CR LF is five spaces of text.
  EXPECT_TRUE(log.contains("127.0.0.1" + QByteArray(10, ' ') + "    \n"));
  EXPECT_FALSE(model->saveLog(QString::fromStdString(dir.file("missing/x.log"))));
}

TEST_F(TeskConsoleModelTest, TheRecordIsCappedOldestFirst)
{
  connectModel();
  kxqtest::MessageCapture log(true);
  model->setMaxEntries(3);
  for (const char *text : {"1\r\n", "2\r\n", "3\r\n", "4\r\n"})
  {
    const int before = model->entries().isEmpty() ? 0 : int(model->entries().last().text[0]);
    ASSERT_TRUE(lines.send(text));
    ASSERT_TRUE(waitFor(
        [&]
        {
          const QList<FWETeskTelnetEntry> now = model->entries();
          return !now.isEmpty() && int(now.last().text[0]) != before;
        }));
  }
  const QList<FWETeskTelnetEntry> entries = model->entries();
  ASSERT_EQ(3, entries.size());
  EXPECT_EQ(QByteArray("2\r\n"), entries[0].text);
  EXPECT_EQ(QByteArray("4\r\n"), entries[2].text);
  EXPECT_EQ(1, log.count(QStringLiteral("the oldest are dropped")));
}

TEST_F(TeskConsoleModelTest, AReconnectKeepsTheOldHostOnOldLines)
{
  connectModel();
  ASSERT_TRUE(lines.send("first\r\n"));
  ASSERT_TRUE(waitEntries(2));
  lines.clearReceived();
  model->connectToServer(QStringLiteral("localhost"), lines.port());
  ASSERT_TRUE(waitFor([&] { return model->isConnected() && lines.received() == "\r\n"; }));
  ASSERT_TRUE(lines.send("second\r\n"));
  ASSERT_TRUE(waitEntries(5));
  const QList<FWETeskTelnetEntry> entries = model->entries();
  EXPECT_EQ(QByteArray("Disconnected from 127.0.0.1"), entries[2].text);
  EXPECT_EQ(QByteArray("Connected to localhost"), entries[3].text);
  const QString path = QString::fromStdString(dir.file("two.log"));
  ASSERT_TRUE(model->saveLog(path));
  const QByteArray log = toolsFileBytes(path);
  EXPECT_TRUE(log.contains(toolsLogLine(entries[1].timeText(), "127.0.0.1", "first")));
  EXPECT_TRUE(log.contains(toolsLogLine(entries[4].timeText(), "localhost", "second")));
  EXPECT_TRUE(log.contains("# Machine: localhost\n"));
  QStringList connections;
  for (const QString &e : recorder.events)
    if (e.startsWith(QStringLiteral("1002")) || e.startsWith(QStringLiteral("1003")))
      connections << e;
  EXPECT_EQ((QStringList{"1002:", "1003:", "1002:"}), connections);
}

TEST_F(TeskConsoleModelTest, DeletingAConnectedModelReportsTheDisconnection)
{
  connectModel();
  model.reset();
  EXPECT_EQ(QStringLiteral("1003:"), recorder.events.last());
  EXPECT_TRUE(waitFor([&] { return !lines.hasClient(); }));
}

TEST_F(TeskConsoleModelTest, LineFilesReadWithoutLineEndsAndWriteTrimmed)
{
  const QString path = QString::fromStdString(dir.write("lines.txt", "a b\r\n  c  \nlast"));
  QStringList read;
  ASSERT_TRUE(FWETeskTelnetModel::readLines(read, path));
  EXPECT_EQ((QStringList{"a b", "  c  ", "last"}), read);
  const QString out = QString::fromStdString(dir.file("out.txt"));
  ASSERT_TRUE(FWETeskTelnetModel::writeLines(read, out));
  EXPECT_EQ(QByteArray("a b\nc\nlast\n"), toolsFileBytes(out));
  QStringList none;
  EXPECT_FALSE(FWETeskTelnetModel::readLines(none, QString::fromStdString(dir.file("no.txt"))));
}

/// The console window of a robot whose text server is the line server.
class TeskConsoleDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FWEMainWindow::getIt();
    const QString icons = kxqtest::projectIconFolder();
    if (!icons.isEmpty())
      KxQEnv::getIt()->setIconPath(icons);
    ASSERT_TRUE(lines.start());
    config.reset(new fwtest::RobotConfigService(link.server, toolsTeskConfig(lines.port(), true),
                                                toolsTeskConfig(lines.port(), true),
                                                fwtest::RobotConfigService::allNames()));
    ASSERT_NE(nullptr, link.connect());
    KxQClientConfigData *data = link.toolkit->getConfigData();
    ASSERT_NE(nullptr, data);
    ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
  }
  void TearDown() override
  {
    delete dialog.data();
    flushEvents();
    link.drop();
    kxqtest::clearToolkits();
    flushEvents();
    link.server.stop();
    lines.stop();
  }
  FWETeskTelnetDialog *openConsole()
  {
    dialog = new FWETeskTelnetDialog(FWEMainWindow::getIt());
    dialog->setRobotId(1);
    dialog->show();
    EXPECT_TRUE(waitFor(
        [&]
        {
          return dialog->model() != nullptr && dialog->model()->isConnected() &&
                 lines.received() == "\r\n";
        }));
    return dialog;
  }
  bool waitRows(int count)
  {
    return waitFor([&] { return dialog->table()->topLevelItemCount() == count; });
  }

  fwtest::LineServer lines;
  fwtest::TempDir dir{"fwe_tesk_dialog"};
  ToolsLink link{{"stop"}};
  std::unique_ptr<fwtest::RobotConfigService> config;
  QPointer<FWETeskTelnetDialog> dialog;
};

TEST_F(TeskConsoleDialogTest, TalksToTheRobotsTextServer)
{
  KxQRobotToolkit *toolkit = link.toolkit.data();
  EXPECT_EQ(lines.port(), FWETeskTelnetDialog::getPortNumber(toolkit));
  EXPECT_TRUE(FWETeskTelnetDialog::isTextServerOpen(toolkit));
  openConsole();
  EXPECT_FALSE(dialog->connectButton()->isEnabled());
  EXPECT_TRUE(dialog->lineEdit()->isEnabled());
  EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" - R")));

  // One read of two lines: three rows, the last one the prefix alone.
  ASSERT_TRUE(lines.send("A\r\nB\r\n"));
  ASSERT_TRUE(waitRows(3));
  EXPECT_EQ((QStringList{"   A", "   B", "   "}), toolsTableMessages(dialog->table()));
  QTreeWidgetItem *first = dialog->table()->topLevelItem(0);
  EXPECT_EQ(1000, first->data(FWETeskTelnetDialog::LINE_COLUMN, Qt::UserRole).toInt());
  EXPECT_EQ(QStringLiteral("1"), first->text(FWETeskTelnetDialog::LINE_COLUMN));

  // A typed line: its bytes plus CR LF, a "> " row in the sent font, one
  // favourite however often it is sent.
  lines.clearReceived();
  for (int i = 0; i < 2; ++i)
  {
    QTest::keyClicks(dialog->lineEdit(), QStringLiteral("status"));
    QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());
  }
  ASSERT_TRUE(waitFor([&] { return lines.received() == "status\r\nstatus\r\n"; }));
  ASSERT_TRUE(waitRows(5));
  QTreeWidgetItem *sent = dialog->table()->topLevelItem(3);
  EXPECT_EQ(QStringLiteral("> status"), sent->text(FWETeskTelnetDialog::MESSAGE_COLUMN));
  EXPECT_EQ(1001, sent->data(FWETeskTelnetDialog::LINE_COLUMN, Qt::UserRole).toInt());
  EXPECT_EQ(4, sent->font(FWETeskTelnetDialog::MESSAGE_COLUMN).weight());
  EXPECT_EQ(QStringList{"status"}, toolsListTexts(dialog->favorites()));

  // Clicking a received row takes its first word, a sent one the command.
  ASSERT_TRUE(lines.send("go home now\r\n"));
  ASSERT_TRUE(waitRows(7));
  QMetaObject::invokeMethod(dialog, "on_treeHistory_itemClicked",
                            Q_ARG(QTreeWidgetItem *, dialog->table()->topLevelItem(5)),
                            Q_ARG(int, 2));
  EXPECT_EQ(QStringLiteral("go"), dialog->lineEdit()->text());
  // "Previous Message" from nothing selected takes the last sent row.
  dialog->table()->clearSelection();
  QTest::mouseClick(dialog->findChild<QToolButton *>("tbPrior"), Qt::LeftButton);
  EXPECT_EQ(dialog->table()->topLevelItem(4), dialog->table()->currentItem());
  EXPECT_EQ(QStringLiteral("status"), dialog->lineEdit()->text());
  dialog->lineEdit()->clear();
  toolsPhotograph(dialog, QStringLiteral("tesk_console"));

  // Scripts: ten lines at most; eleven send nothing.
  lines.clearReceived();
  const QString eleven = QString::fromStdString(dir.file("eleven.txt"));
  QStringList many;
  for (int i = 1; i <= 11; ++i)
    many << QStringLiteral("s%1").arg(i);
  toolsWriteLines(eleven, many);
  dialog->executeScriptFile(eleven);
  const QString three = QString::fromStdString(dir.file("three.txt"));
  toolsWriteLines(three, {"x1", "x2", "x3"});
  dialog->executeScriptFile(three);
  ASSERT_TRUE(waitFor([&] { return lines.received().size() >= 12; }));
  flushEvents();
  EXPECT_EQ(std::string("x1\r\nx2\r\nx3\r\n"), lines.received());

  // A favourites file of 150 lines gives its first 100, sorted.
  const QString favourites = QString::fromStdString(dir.file("fav.txt"));
  QStringList lots;
  for (int i = 0; i < 150; ++i)
    lots << QStringLiteral("cmd%1").arg(i, 3, 10, QLatin1Char('0'));
  toolsWriteLines(favourites, lots);
  const int before = dialog->favorites()->count();
  dialog->loadFavoritesFile(favourites);
  EXPECT_EQ(before + 100, dialog->favorites()->count());
  QStringList shown = toolsListTexts(dialog->favorites());
  EXPECT_TRUE(shown.contains(QStringLiteral("cmd099")));
  EXPECT_FALSE(shown.contains(QStringLiteral("cmd100")));
  QStringList sorted = shown;
  sorted.sort();
  EXPECT_EQ(sorted, shown);

  // Closing the window while connected ends the connection cleanly.
  dialog->close();
  EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
  EXPECT_TRUE(waitFor([&] { return !lines.hasClient(); }));
}

TEST_F(TeskConsoleDialogTest, RowsAreCappedAndTheFavouritesShowingIsKept)
{
  openConsole();
  dialog->setMaxRows(4);
  ASSERT_TRUE(lines.send("1\r\n2\r\n3\r\n"));
  ASSERT_TRUE(waitRows(4));
  ASSERT_TRUE(lines.send("4\r\n"));
  ASSERT_TRUE(waitFor(
      [&]
      {
        return dialog->table()->topLevelItem(3)->text(FWETeskTelnetDialog::LINE_COLUMN) ==
               QStringLiteral("6");
      }));
  EXPECT_EQ(4, dialog->table()->topLevelItemCount());
  EXPECT_EQ((QStringList{"   3", "   ", "   4", "   "}), toolsTableMessages(dialog->table()));

  dialog->favoritesExpander()->setChecked(true);
  EXPECT_TRUE(dialog->favorites()->isVisible());
  delete dialog.data();
  auto *prefs =
      qobject_cast<FWETeskTelnetDialogUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(21));
  ASSERT_NE(nullptr, prefs);
  EXPECT_TRUE(prefs->isFavoritesVisible());
  std::unique_ptr<QSettings> store(KxQEnv::getIt()->createSettings());
  EXPECT_TRUE(store->value(QStringLiteral("Dialog/TeskTelnet/Config/isFavoritesVisible")).toBool());
  prefs->setFavoritesVisible(false);
  prefs->saveState();
}

// "Save As..." and "Save Favorites" on a full disk: the file chosen keeps
// its old contents and the user is told, with the system's reason.
TEST_F(TeskConsoleDialogTest, AFailedSaveKeepsTheOldFileAndTellsTheUser)
{
  openConsole();
  QTest::keyClicks(dialog->lineEdit(), QStringLiteral("status of the whole fleet"));
  QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitRows(1));
  for (const char *button : {"tbSaveAs", "btnSaveFavorites"})
  {
    SCOPED_TRACE(button);
    const QString path = QString::fromStdString(dir.write(std::string(button) + ".txt", "old\n"));
    kxqtest::whenModal<QFileDialog>(
        [path](QFileDialog *files)
        {
          kxqtest::chooseInFileDialog(files, path);
          QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        });
    // The file dialog's question about replacing the file.
    kxqtest::BoxAnswerer replace(QStringLiteral("Yes"));
    QMessageBox *shown = nullptr;
    {
      fwtest::FileSizeLimit limit(16);
      QTest::mouseClick(dialog->findChild<QAbstractButton *>(button), Qt::LeftButton);
      ASSERT_TRUE(waitFor(
          [&]
          {
            shown =
                dialog->findChild<QMessageBox *>(QStringLiteral("FWETeskTelnetDialogSaveErrorBox"));
            return shown != nullptr && shown->isVisible();
          }));
    }
    EXPECT_EQ(QByteArray("old\n"), toolsFileBytes(path));
    EXPECT_EQ(QStringLiteral("An error occurred while attempting to save %1.\n\n%2")
                  .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(EFBIG))),
              shown->text());
    EXPECT_EQ(Qt::PlainText, shown->textFormat());
    shown->buttons().first()->click();
    EXPECT_TRUE(waitFor(
        [&]
        {
          return dialog->findChild<QMessageBox *>(
                     QStringLiteral("FWETeskTelnetDialogSaveErrorBox")) == nullptr;
        }));
    QDir folder(QString::fromStdString(dir.dir()));
    EXPECT_TRUE(
        folder.entryList({QStringLiteral(".*.txt.*")}, QDir::Files | QDir::Hidden).isEmpty());
  }
}

// A script or favourites file is read no further than its limit: a long
// file's tail is never read (the process's count of bytes read says so).
TEST_F(TeskConsoleDialogTest, ScriptsAndFavouritesAreReadNoFurtherThanTheirLimits)
{
  auto bytesRead = [] { return fwtest::bytesReadByProcess(); };
  ASSERT_GE(bytesRead(), 0) << "the system counts no bytes read";
  openConsole();
  const qint64 tail = 64 << 20;
  const struct
  {
    const char *name;
    int lines;
    std::function<void(const QString &)> load;
    int favourites;
  } cases[] = {
      {"script of 11 lines", 11, [&](const QString &path) { dialog->executeScriptFile(path); }, 0},
      {"favourites", 100, [&](const QString &path) { dialog->loadFavoritesFile(path); }, 100},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(dir.file(std::string(c.name) + ".txt"));
    QStringList commands;
    for (int i = 0; i < c.lines; ++i)
      commands << QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
    toolsWriteLines(path, commands);
    {
      // A long last line without an end, all zeros (no blocks on the disk).
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.resize(file.size() + tail));
    }
    dialog->favorites()->clear();
    const qint64 before = bytesRead();
    c.load(path);
    EXPECT_LT(bytesRead() - before, tail / 8);
    EXPECT_EQ(c.favourites, dialog->favorites()->count());
  }
  flushEvents();
  EXPECT_EQ(std::string("\r\n"), lines.received()) << "the long script sent nothing";
}

TEST(TeskConsoleRobots, ARobotsConsoleNeverBecomesACentralServersAndIdZeroKeepsIt)
{
  FWEMainWindow::getIt();
  auto *plain = new kxqtest::FakeToolkit(41, QStringLiteral("Plain"));
  auto *central = new kxqtest::FakeToolkit(42, QStringLiteral("Central"), true);
  KxQRobotToolkit::setIt(plain);
  KxQRobotToolkit::setIt(central);
  QPointer<FWETeskTelnetDialog> console = new FWETeskTelnetDialog;
  console->setRobotId(41);
  console->setRobotId(42);
  EXPECT_EQ(41, console->robotId());
  console->setRobotId(0);
  EXPECT_EQ(0, console->robotId());
  // Without its settings the robot has no text server.
  EXPECT_EQ(-1, FWETeskTelnetDialog::getPortNumber(plain));
  EXPECT_FALSE(FWETeskTelnetDialog::isTextServerOpen(plain));
  delete console.data();
  kxqtest::clearToolkits();
  flushEvents();
}

TEST(DebugTools, TheLabelCountsMinutesThenSeconds)
{
  const struct
  {
    int seconds;
    const char *text;
  } cases[] = {{150, "Departs in 2 minutes"},
               {119, "Departs in 1 minute"},
               {59, "Departs in 59 seconds"},
               {1, "Departs in 1 second"},
               {0, ""},
               {-3, ""}};
  for (const auto &c : cases)
    EXPECT_EQ(QString::fromLatin1(c.text), FWEDebugToolsDialog::departureText(c.seconds))
        << c.seconds;
}

TEST(DebugTools, StayAndGoReachTheRobotAndTheButtonsFollowItsCommander)
{
  FWEMainWindow::getIt();
  ToolsLink link({"stay", "go", "stop", "update"});
  ASSERT_NE(nullptr, link.connect());
  KxQRobotCommander *commander = KxQRobotCommander::getIt(1);
  ASSERT_NE(nullptr, commander);
  ASSERT_TRUE(waitFor([&] { return commander->isCommandEnabled(KxQRobotCommands::STAY); }));
  QPointer<FWEDebugToolsDialog> tools = new FWEDebugToolsDialog(FWEMainWindow::getIt());
  EXPECT_FALSE(tools->isVisible());
  tools->setRobotId(1);
  tools->show();
  EXPECT_TRUE(tools->stayButton()->isEnabled());
  EXPECT_TRUE(tools->goButton()->isEnabled());
  EXPECT_EQ(QSize(240, 90), tools->size());
  QTest::mouseClick(tools->stayButton(), Qt::LeftButton);
  QTest::mouseClick(tools->goButton(), Qt::LeftButton);
  std::vector<std::string> names;
  for (const auto &c : link.commandsUntilStop())
    names.push_back(c.name);
  EXPECT_EQ((std::vector<std::string>{"stay", "go"}), names);

  // Only its own robot's stay and go commands move the buttons.
  emit commander->commandEnabledChanged(7, KxQRobotCommands::STAY, false);
  emit commander->commandEnabledChanged(1, KxQRobotCommands::STOP, false);
  EXPECT_TRUE(tools->stayButton()->isEnabled());
  emit commander->commandEnabledChanged(1, KxQRobotCommands::STAY, false);
  EXPECT_FALSE(tools->stayButton()->isEnabled());
  EXPECT_TRUE(tools->goButton()->isEnabled());

  // The countdown follows the status data.
  KxQRobotStatusData *status = link.toolkit->getRobotStatusData();
  if (status != nullptr)
  {
    emit status->waitRemainingChanged(150);
    EXPECT_EQ(QStringLiteral("Departs in 2 minutes"), tools->stayLabel()->text());
    emit status->waitComplete(1, 0);
    EXPECT_TRUE(tools->stayLabel()->text().isEmpty());
  }
  toolsPhotograph(tools, QStringLiteral("debug_tools"));
  tools->setRobotId(0);
  EXPECT_FALSE(tools->stayButton()->isEnabled());
  EXPECT_FALSE(tools->goButton()->isEnabled());
  tools->close();
  EXPECT_TRUE(waitFor([&] { return tools.isNull(); }));
  link.drop();
  kxqtest::clearToolkits();
  flushEvents();
}

/// Monitor data whose ratings the test sets.
class ScriptedCommMonitor : public KxQCommMonitorData
{
public:
  explicit ScriptedCommMonitor(int robotId) : KxQCommMonitorData(robotId, nullptr) {}
  int channelStatus(int protocol, int kind) override { return ratings[protocol][kind]; }
  int ratings[2][2] = {{0, 0}, {0, 0}};
};

class MonitoredToolkit : public kxqtest::FakeToolkit
{
public:
  MonitoredToolkit(int id, KxQCommMonitorData *data)
      : kxqtest::FakeToolkit(id, QStringLiteral("M%1").arg(id)), myData(data)
  {
  }
  KxQCommMonitorData *getCommMonitorData() override { return myData; }
  KxQCommMonitorData *myData;
};

TEST(LinkIndicator, ShowsTheWorstRatingAndListsTheAvailableProtocols)
{
  using D = KxQCommMonitorData;
  const QString icons = kxqtest::projectIconFolder();
  if (!icons.isEmpty())
    KxQEnv::getIt()->setIconPath(icons);
  ScriptedCommMonitor monitor(51);
  monitor.setInitialized(true);
  auto *plain = new MonitoredToolkit(50, nullptr);
  auto *watched = new MonitoredToolkit(51, &monitor);
  KxQRobotToolkit::setIt(plain);
  KxQRobotToolkit::setIt(watched);

  // A robot without monitor data disables it; a later one with it enables it.
  FWERobotStatusComm indicator(50);
  EXPECT_FALSE(indicator.isEnabled());
  EXPECT_TRUE(indicator.toolTip().isEmpty());
  indicator.setRobotId(51);
  EXPECT_TRUE(indicator.isEnabled());
  EXPECT_EQ(0, indicator.shownRating());

  monitor.ratings[D::TCP][D::HEARTBEAT] = D::STATUS_GOOD;
  monitor.ratings[D::TCP][D::COMMAND_RESPONSE] = D::STATUS_DEGRADED;
  monitor.ratings[D::UDP][D::HEARTBEAT] = D::STATUS_UNAVAILABLE;
  monitor.ratings[D::UDP][D::COMMAND_RESPONSE] = D::STATUS_FAILED;
  emit monitor.subjectChanged();
  EXPECT_EQ(D::STATUS_DEGRADED, indicator.shownRating());
  const QPixmap degraded =
      KxQEnv::getIt()->pixmap(QStringLiteral("degraded.png"), QStringLiteral("comm/"));
  EXPECT_FALSE(degraded.isNull());
  EXPECT_EQ(degraded.toImage(), indicator.iconLabel()->pixmap(Qt::ReturnByValue).toImage());
  EXPECT_EQ(
      QStringLiteral("TCP: Heartbeat - %1\n         Cmd/Rsp  - %2\n")
          .arg(D::channelStatusText(D::STATUS_GOOD), D::channelStatusText(D::STATUS_DEGRADED)),
      indicator.toolTip());

  // Unavailable on an available protocol's command channel: the unknown icon.
  monitor.ratings[D::TCP][D::COMMAND_RESPONSE] = D::STATUS_UNAVAILABLE;
  monitor.ratings[D::TCP][D::HEARTBEAT] = D::STATUS_UNKNOWN;
  emit monitor.subjectChanged();
  EXPECT_EQ(D::STATUS_UNAVAILABLE, indicator.shownRating());
  // Failed anywhere on an available protocol.
  monitor.ratings[D::UDP][D::HEARTBEAT] = D::STATUS_GOOD;
  emit monitor.subjectChanged();
  EXPECT_EQ(D::STATUS_FAILED, indicator.shownRating());
  EXPECT_EQ(2, indicator.toolTip().count(QLatin1Char('\n')) / 2);

  indicator.setRobotId(0);
  EXPECT_TRUE(indicator.isHidden());
  kxqtest::clearToolkits();
  flushEvents();
}

TEST(LinkIndicator, RatingsReachItFromALiveConnection)
{
  ToolsLink link(
      {"getHeartbeatInterval", "heartbeatTcp", "heartbeatUdp", "ackCommTcp", "ackCommUdp"});
  ASSERT_NE(nullptr, link.connect());
  FWERobotStatusComm indicator(1);
  EXPECT_TRUE(indicator.isEnabled());
  ASSERT_TRUE(waitFor(
      [&]
      {
        return indicator.toolTip().contains(
            QStringLiteral("TCP: Heartbeat - %1")
                .arg(KxQCommMonitorData::channelStatusText(KxQCommMonitorData::STATUS_GOOD)));
      }));
  EXPECT_GE(indicator.shownRating(), int(KxQCommMonitorData::STATUS_GOOD));
  toolsPhotograph(&indicator, QStringLiteral("link_indicator"));
  link.drop();
  kxqtest::clearToolkits();
  flushEvents();
}

TEST(DeveloperTreeView, EditsAreUndoableAndResetClearsTheMarks)
{
  FWEMainWindow::getIt();
  QPointer<FWEDevTreeViewDialog> view = new FWEDevTreeViewDialog(FWEMainWindow::getIt());
  view->buildContents();
  view->show();
  ASSERT_NE(nullptr, view->treeView());
  QAbstractItemModel *shown = view->treeView()->model();
  ASSERT_EQ(2, shown->rowCount());
  QUndoStack *undo = FWEUndoStack::getIt()->qUndoStack();
  const int before = undo->count();
  QModelIndex anInt;
  for (int row = 0; row < shown->rowCount(); ++row)
    if (shown->index(row, KxQArgModel::NAME_COLUMN).data().toString() == QLatin1String("AnInt"))
      anInt = shown->index(row, KxQArgModel::VALUE_COLUMN);
  ASSERT_TRUE(anInt.isValid());
  ASSERT_TRUE(shown->setData(anInt, 7, Qt::EditRole));
  EXPECT_EQ(before + 1, undo->count());
  KxQArgModel *args = view->argModel();
  auto modifiedCount = [&]
  {
    int n = 0;
    for (int row = 0; row < args->rowCount(); ++row)
      n += args->index(row, 0).data(KxQArgModel::MODIFIED_ROLE).toBool() ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(
      shown->setData(shown->index(1 - anInt.row(), KxQArgModel::VALUE_COLUMN), 3, Qt::EditRole));
  EXPECT_EQ(2, modifiedCount());
  QPushButton *reset = view->findChild<QPushButton *>();
  ASSERT_NE(nullptr, reset);
  EXPECT_EQ(QStringLiteral("Reset Modified Via Visitor"), reset->text());
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(0, modifiedCount());
  undo->undo();
  undo->undo();
  EXPECT_EQ(QStringLiteral("1"), anInt.data().toString());
  // Only the first column's header drives the filter level.
  view->treeView()->header()->sectionClicked(4);
  EXPECT_EQ(-1, view->treeProxy()->filterLevel());
  toolsPhotograph(view, QStringLiteral("developer_tree_view"));
  delete view.data();
}

TEST(AboutBoxes, VersionNoticeAndOneEntryPerLicence)
{
  KxQEnv::getIt()->setVersion(QStringLiteral("3.1.4"));
  FWEHelpAboutDialog about(QStringLiteral("About Floorwright"));
  EXPECT_EQ(QStringLiteral("Version 3.1.4 (64-bit)"), about.versionLabel()->text());
  EXPECT_TRUE(about.copyrightLabel()->text().contains(QChar(169)));
  EXPECT_EQ(QStringLiteral("About Floorwright"), about.windowTitle());
  about.show();
  QTest::mouseClick(about.aboutLibrariesButton(), Qt::LeftButton);
  QPointer<FWEHelpAboutOtherLibrariesDialog> libraries = about.librariesDialog();
  ASSERT_FALSE(libraries.isNull());
  EXPECT_TRUE(libraries->isVisible());
  const QStringList files = QDir(QStringLiteral(":/deploy/Licenses")).entryList(QDir::Files);
  ASSERT_GE(files.size(), 8);
  EXPECT_EQ(files.size(), libraries->licenseList()->count());
  for (const QString &file : files)
    EXPECT_TRUE(file.endsWith(QStringLiteral("_License.txt"))) << file.toStdString();
  QStringList names = toolsListTexts(libraries->licenseList());
  for (const char *name : {"OpenCV", "csparse", "Speex", "PortAudio", "OpenSSL", "zlib"})
    EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
  // The first library is chosen and its text shown from the top.
  EXPECT_EQ(0, libraries->licenseList()->currentRow());
  QFile first(QStringLiteral(":/deploy/Licenses/") + names.first() + "_License.txt");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(first.readAll()) + "\n", libraries->licenseTextEdit()->toPlainText());
  EXPECT_EQ(0, libraries->licenseTextEdit()->textCursor().position());
  EXPECT_TRUE(libraries->licenseTextEdit()->isReadOnly());
  toolsPhotograph(libraries, QStringLiteral("about_libraries"));
  toolsPhotograph(&about, QStringLiteral("about"));
  // A second click shows the same dialog again.
  libraries->hide();
  QTest::mouseClick(about.aboutLibrariesButton(), Qt::LeftButton);
  EXPECT_EQ(libraries.data(), about.librariesDialog());
  EXPECT_TRUE(libraries->isVisible());
}

TEST(DialogPreferences, AStoredWidthBeyondTheDesktopComesBackFitted)
{
  const int desktopWidth = QApplication::desktop()->width();
  {
    std::unique_ptr<QSettings> store(KxQEnv::getIt()->createSettings());
    store->setValue(QStringLiteral("Dialog/WideTools/Dimensions/x"), 300);
    store->setValue(QStringLiteral("Dialog/WideTools/Dimensions/width"), desktopWidth + 400);
    store->setValue(QStringLiteral("Dialog/WideTools/Dimensions/height"), 100);
    store->setValue(QStringLiteral("Dialog/WideTools/Config/isFavoritesVisible"), true);
  }
  FWEDialogUserPrefs wide(QStringLiteral("WideTools"), 300, 200, true);
  EXPECT_EQ(desktopWidth - 20, wide.getWidth());
  EXPECT_EQ(5, wide.getX());
  EXPECT_EQ(100, wide.getHeight());
  // Read at construction, a subclass has its geometry and its own key.
  FWETeskTelnetDialogUserPrefs console(QStringLiteral("WideTools"), true);
  EXPECT_EQ(desktopWidth - 20, console.getWidth());
  EXPECT_TRUE(console.isFavoritesVisible());
  FWEDialogUserPrefs unread(QStringLiteral("WideTools"), 300, 200, false);
  EXPECT_EQ(300, unread.getWidth());
  // Copies stay inside the family; clones keep the geometry, not the group.
  std::unique_ptr<KxQUserPrefs> clone(console.clone());
  auto *cloned = qobject_cast<FWETeskTelnetDialogUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, cloned);
  EXPECT_EQ(desktopWidth - 20, cloned->getWidth());
  EXPECT_TRUE(cloned->isFavoritesVisible());
  FWEDebugToolsDialogUserPrefs tools(QStringLiteral("DebugToolsCopy"), false);
  EXPECT_FALSE(tools.setPrefs(&console));
  EXPECT_EQ(240, tools.getWidth());
  KxQDialogUserPrefs foreign(QStringLiteral("Foreign"), 1, 1, false);
  EXPECT_FALSE(wide.setPrefs(&foreign));
}

/// The box over a map of a fixed extent (millimetres, from 0).
class ExtentImageBox : public FWEImagePrefsBox
{
public:
  ExtentImageBox(FWEImageUserPrefs *prefs, QObject *map, double width, double height)
      : FWEImagePrefsBox(prefs, map), myWidth(width), myHeight(height)
  {
    // Bound again now that the extent above is this box's.
    setImageUserPrefs(prefs);
  }
  double myWidth, myHeight;

protected:
  KxQDoubleRect orientedBounds() override { return KxQDoubleRect(0, 0, myWidth, myHeight); }
};

TEST(ImageExportBox, SizesFollowTheMapExtentAndUnits)
{
  FWEImageUserPrefs live(false);
  live.setJpegResolution(50);
  KxQMap map;
  ExtentImageBox box(&live, &map, 20000, 10000);
  // 20001 mm at 50 mm/pixel: 400.02 pixels, 101 mm, 4.0 in; 50 mm high, 2.0 in.
  EXPECT_DOUBLE_EQ(4.0, box.widthBox()->value());
  EXPECT_DOUBLE_EQ(2.0, box.heightBox()->value());
  EXPECT_EQ(50, box.resolutionBox()->value());

  // Typing a width of 4 in: 101 mm, 50 mm/pixel, 50.3 kept for the way back.
  box.widthBox()->clear();
  QTest::keyClicks(box.widthBox(), QStringLiteral("4"));
  QTest::keyClick(box.widthBox(), Qt::Key_Tab);
  box.widthBox()->setDoubleValue(4.0);
  box.handleWidthChanged(4.0);
  EXPECT_EQ(50, box.resolutionBox()->value());
  EXPECT_NEAR(50.3, box.exactResolution(), 0.01);
  EXPECT_DOUBLE_EQ(4.0, box.widthBox()->value());
  EXPECT_DOUBLE_EQ(2.0, box.heightBox()->value());

  // Inches to centimetres keeps the millimetres.
  box.unitsBox()->setCurrentIndex(1);
  box.handleUnitsActivated(1);
  EXPECT_DOUBLE_EQ(10.1, box.widthBox()->value());
  EXPECT_DOUBLE_EQ(5.0, box.heightBox()->value());

  // The box edits a copy: the live object changes on save only.
  EXPECT_EQ(50, live.jpegResolution());
  box.resolutionBox()->setValue(100);
  EXPECT_EQ(100, box.imageUserPrefs()->jpegResolution());
  EXPECT_EQ(50, live.jpegResolution());
  box.savePrefs();
  EXPECT_EQ(100, live.jpegResolution());
}

TEST(ImageExportBox, LandscapeSwapsTheRatio)
{
  FWEImageUserPrefs live(false);
  live.setJpegResolution(50);
  live.setLandscape(true);
  KxQMap map;
  // The override gives the extent already turned; the flag is the copy's.
  ExtentImageBox box(&live, &map, 10000, 20000);
  EXPECT_TRUE(box.imageUserPrefs()->isLandscape());
  EXPECT_DOUBLE_EQ(2.0, box.widthBox()->value());
  EXPECT_DOUBLE_EQ(3.9, box.heightBox()->value());
}

TEST(ImageExportBox, CancelKeepsTheOldQualityAndOkAppliesTheNew)
{
  FWEImageUserPrefs live(false);
  live.setJpegQuality(90);
  live.setIncludeScaleInName(false);
  for (bool isOk : {false, true})
  {
    FWEImagePrefsDialog dialog(QStringLiteral("Image Settings"), &live);
    EXPECT_EQ(QStringLiteral("FWEImagePrefsDialog"), dialog.objectName());
    EXPECT_TRUE(dialog.isModal());
    dialog.show();
    FWEImagePrefsBox *box = dialog.box();
    // The controls sit in the box's layout, so the dialog is sized to them.
    EXPECT_GE(dialog.height(), box->qualityBox()->height() * 4);
    if (!isOk)
      toolsPhotograph(&dialog, QStringLiteral("image_settings"));
    ASSERT_NE(nullptr, box->qualityBox());
    EXPECT_EQ(90, box->qualityBox()->value());
    // No map window: the sizes fall back to the smallest the boxes show.
    EXPECT_DOUBLE_EQ(1.0, box->widthBox()->value());
    EXPECT_DOUBLE_EQ(1.0, box->heightBox()->value());
    box->qualityBox()->setValue(40);
    box->scaleInNameBox()->setChecked(true);
    EXPECT_EQ(90, live.jpegQuality());
    const QString button = isOk ? QStringLiteral("&OK") : QStringLiteral("&Cancel");
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
      if (b->text() == button)
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(isOk ? 40 : 90, live.jpegQuality());
    EXPECT_EQ(isOk, live.isIncludeScaleInName());
    live.setJpegQuality(90);
    live.setIncludeScaleInName(false);
  }
}
TEST(ImageExportBox, AJpegExportAsksForTheSizeOfTheActiveMap)
{
  FWEMainWindow *mainWindow = FWEMainWindow::getIt();
  mainWindow->show();
  FWEWindowKinds::registerAll();
  fwtest::TempDir folder("fwe_jpeg_box");
  std::string text = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 20000 10000\nNumPoints: 2\n"
                     "PointsAreSorted: false\nResolution: 100\n";
  fwtest::appendMapPoints(&text, "", {{0, 0}, {20000, 10000}});
  const QString file = QString::fromStdString(folder.write("wide.map", text));
  QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
      mainWindow->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_FALSE(window.isNull());
  ASSERT_TRUE(waitFor(
      [&]
      {
        return window->mapData() != nullptr &&
               window->mapData()->readState() != KxQMapData::READ_PENDING &&
               window->mapViewWidget()->map()->areMapItemsCreated();
      }));
  flushEvents();
  ASSERT_EQ(window.data(), mainWindow->activeEditWindow());
  FWEImageUserPrefs *prefs = FWEEditMapWindow::imageUserPrefs();
  const int oldQuality = prefs->jpegQuality();
  prefs->setJpegResolution(50);
  const QString jpeg = FWEFileFormats::getIt()->filter(FWEFileFormats::JPEG_FORMAT);
  for (bool isOk : {false, true})
  {
    double shownWidth = 0;
    kxqtest::whenModal<FWEImagePrefsDialog>(
        [&](FWEImagePrefsDialog *dialog)
        {
          shownWidth = dialog->box()->widthBox()->value();
          dialog->box()->qualityBox()->setValue(oldQuality == 70 ? 60 : 70);
          QMetaObject::invokeMethod(dialog, isOk ? "accept" : "reject", Qt::QueuedConnection);
        });
    EXPECT_EQ(isOk, window->doPreSave(QString::fromStdString(folder.file("wide.jpg")), jpeg));
    EXPECT_DOUBLE_EQ(4.0, shownWidth);
    EXPECT_EQ(isOk ? (oldQuality == 70 ? 60 : 70) : oldQuality, prefs->jpegQuality());
  }
  prefs->setJpegQuality(oldQuality);
  prefs->saveState();
  window->undoStack()->setClean();
  window->close();
  EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
  flushEvents();
}
} // namespace
