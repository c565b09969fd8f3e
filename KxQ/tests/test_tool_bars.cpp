// The tool bar base and its customise dialog: entries recorded once, the
// two hidden flags, separators, the stored hidden list, and the dialog's
// OK and Cancel.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCustomizeToolBarDialog.h"
#include "KxQGui/KxQListDefnBox.h"
#include "KxQGui/KxQTool.h"
#include "KxQGui/KxQToolBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QSettings>
#include <gtest/gtest.h>

#include <memory>

namespace
{
const QString BARS_GROUP = "/ToolBar/Test/";

class BarsTool : public QLabel, public KxQTool
{
public:
  BarsTool() : QLabel("tool") {}
  QString text() override { return "Speedy"; }
  QPixmap pixmap() override { return QPixmap(4, 4); }
};

class KxQToolBarTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("KxQToolBarTest%1").arg(ourRun++));
    window.reset(new QMainWindow());
    bar = new KxQToolBar(BARS_GROUP, window.get(), "TestTools");
    window->addToolBar(bar);
  }
  void TearDown() override
  {
    window.reset();
    kxqtest::resetEnv();
  }

  /// a, b, |, c, d, |, e: actions named by their text.
  void fill()
  {
    for (const char *name : {"a", "b", "|", "c", "d", "|", "e"})
    {
      if (QString(name) == "|")
        bar->addSeparator();
      else
        bar->addAction(new QAction(name, bar));
    }
  }

  /// The shown entries, separators as "|".
  QString shown()
  {
    QString text;
    for (QAction *action : bar->actions())
      text += action->isSeparator() ? QString("|") : action->text();
    return text;
  }

  /// The separators the tool bar actually draws, in place.
  QString drawn()
  {
    window->show();
    kxqtest::flushEvents();
    QString text;
    for (QAction *action : bar->actions())
    {
      QWidget *widget = bar->widgetForAction(action);
      if (widget != nullptr && widget->isVisibleTo(bar))
        text += action->isSeparator() ? QString("|") : action->text();
    }
    return text;
  }

  static int ourRun;
  std::unique_ptr<QMainWindow> window;
  KxQToolBar *bar = nullptr;
};

int KxQToolBarTest::ourRun = 0;
} // namespace

TEST_F(KxQToolBarTest, EntriesAreRecordedOnceAndHiddenUntilBothFlagsClear)
{
  fill();
  ASSERT_EQ(7, bar->buttonCount());
  EXPECT_EQ(QString("c"), bar->buttonText(3));
  EXPECT_FALSE(bar->isButtonCustomizable(2));
  EXPECT_TRUE(bar->isButtonCustomizable(3));

  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByApp(0, true);
  EXPECT_EQ(QString("b|cd|e"), shown());
  bar->setButtonHiddenByUser(0, false);
  EXPECT_EQ(QString("b|cd|e"), shown());
  EXPECT_FALSE(bar->isButtonVisible(0));
  bar->setButtonHiddenByApp(0, false);
  EXPECT_EQ(QString("ab|cd|e"), shown());
  // Shown again at its place, and no second entry.
  EXPECT_EQ(7, bar->buttonCount());
  EXPECT_TRUE(bar->isButtonVisible(0));

  kxqtest::MessageCapture log;
  EXPECT_TRUE(bar->buttonText(7).isNull());
  EXPECT_FALSE(bar->isButtonVisible(-1));
  EXPECT_TRUE(log.contains("(index >= 0) && (index < buttonCount())"));

  // A tool's text and picture; a named extension button.
  bar->addTool(new BarsTool());
  EXPECT_EQ(QString("Speedy"), bar->buttonText(7));
  EXPECT_EQ(QSize(4, 4), bar->buttonPixmap(7).size());
}

TEST_F(KxQToolBarTest, SeparatorsNeverLeadNorDoubleUp)
{
  fill();
  bar->setButtonHiddenByUser(3, true);
  bar->setButtonHiddenByUser(4, true);
  bar->updateSeparators();
  EXPECT_EQ(QString("ab|e"), drawn());
  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByUser(1, true);
  bar->updateSeparators();
  EXPECT_EQ(QString("e"), drawn());
  bar->setButtonHiddenByUser(3, false);
  bar->updateSeparators();
  EXPECT_EQ(QString("c|e"), drawn());
}

TEST_F(KxQToolBarTest, TheHiddenListIsStoredAndReadBack)
{
  fill();
  {
    std::unique_ptr<QSettings> store = kxqtest::settingsStore();
    store->setValue(BARS_GROUP + "/HiddenButtons", "b|zz|c");
    store->setValue(BARS_GROUP + "/isVisible", true);
  }
  // An entry the program hid before keeps its user flag.
  bar->setButtonHiddenByApp(3, true);
  bar->readState();
  EXPECT_TRUE(bar->isVisibleInPrefs());
  EXPECT_TRUE(bar->isButtonHiddenByUser(1));
  EXPECT_FALSE(bar->isButtonHiddenByUser(3));
  EXPECT_EQ(QString("a|d|e"), shown());

  bar->setButtonHiddenByUser(0, true);
  bar->saveState();
  std::unique_ptr<QSettings> store = kxqtest::settingsStore();
  EXPECT_EQ(QString("a|b"), store->value(BARS_GROUP + "/HiddenButtons").toString());
}

TEST_F(KxQToolBarTest, CustomizeOkMarksTheAvailableButtonsHiddenAndSaves)
{
  fill();
  KxQApplication::getIt()->setMainWidget(window.get());
  bar->setButtonHiddenByApp(4, true);
  window->setToolButtonStyle(Qt::ToolButtonIconOnly);
  KxQCustomizeToolBarDialog dialog("Customize Toolbar", {bar}, window.get());
  dialog.show();
  KxQListDefnBox *lists = dialog.listBox();
  ASSERT_EQ(1, lists->count(0));
  EXPECT_EQ(QString("d"), lists->item(0, 0)->text());
  ASSERT_EQ(4, lists->count(1));
  EXPECT_EQ(QString("a"), lists->item(1, 0)->text());
  ASSERT_NE(nullptr, dialog.labelsCheckBox());
  EXPECT_FALSE(dialog.labelsCheckBox()->isChecked());

  // Cancel: nothing changes, nothing is written.
  lists->item(1, 0)->setSelected(true);
  lists->moveSelected(1, 0);
  static_cast<QDialog &>(dialog).reject();
  EXPECT_FALSE(bar->isButtonHiddenByUser(0));
  EXPECT_FALSE(kxqtest::settingsStore()->contains(BARS_GROUP + "/HiddenButtons"));

  // Reopened, the lists show the state again; OK hides and saves.
  dialog.show();
  ASSERT_EQ(4, lists->count(1));
  lists->item(1, 0)->setSelected(true);
  lists->moveSelected(1, 0);
  dialog.labelsCheckBox()->setChecked(true);
  static_cast<QDialog &>(dialog).accept();
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  EXPECT_TRUE(bar->isButtonHiddenByUser(4));
  EXPECT_TRUE(bar->isButtonHiddenByApp(4));
  EXPECT_EQ(QString("a|d"),
            kxqtest::settingsStore()->value(BARS_GROUP + "/HiddenButtons").toString());
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window->toolButtonStyle());
  KxQApplication::getIt()->setMainWidget(nullptr);
}

TEST_F(KxQToolBarTest, WithoutTheLabelsOptionTheStyleIsLeftAlone)
{
  fill();
  KxQApplication::getIt()->setMainWidget(window.get());
  window->setToolButtonStyle(Qt::ToolButtonIconOnly);
  KxQCustomizeToolBarDialog dialog("Customize Toolbar", {bar}, window.get(), nullptr, false);
  EXPECT_EQ(nullptr, dialog.labelsCheckBox());
  static_cast<QDialog &>(dialog).accept();
  EXPECT_EQ(Qt::ToolButtonIconOnly, window->toolButtonStyle());
  KxQApplication::getIt()->setMainWidget(nullptr);
}
