// The edit windows' search dialog over a window kind made for the tests,
// with an options pane and a results pane: the typing delay, the option
// flags it passes and stores, the navigation buttons, and what Escape and
// Close leave behind.
#include "FWEGui/FWEEditSearchDialog.h"
#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEEditSearchOptionsBase.h"
#include "FWECore/FWEEditSearchResultsBase.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace
{
const QString SRCH_FORMAT = QStringLiteral("SrchDoc");
const QString SRCH_EXTENSION = QStringLiteral(".fwsrch");
const int SRCH_FLAG_CASE = 0x1000;

/// One check box: its flag is added to the stored flags' other bits.
class SrchOptions : public FWEEditSearchOptionsBase
{
  Q_OBJECT

public:
  SrchOptions()
  {
    box = new QCheckBox(QStringLiteral("Case"), this);
    (new QVBoxLayout(this))->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { handleOptionsChanged(); });
  }
  int searchFlags() override { return (box->isChecked() ? SRCH_FLAG_CASE : 0) | myOther; }
  void handleSearchTextChanged(const QString &) override {}

  QCheckBox *box = nullptr;

protected:
  void loadOptions() override
  {
    if (userPrefs() != nullptr)
      setSearchFlags(userPrefs()->optionsFlags());
  }
  void saveOptions() override
  {
    if (userPrefs() != nullptr)
      userPrefs()->setOptionsFlags(searchFlags());
  }
  void setSearchFlags(int flags) override
  {
    QSignalBlocker blocker(box);
    box->setChecked((flags & SRCH_FLAG_CASE) != 0);
    myOther = flags & ~SRCH_FLAG_CASE;
  }

private:
  int myOther = 0;
};

/// Finds the words of a fixed text that contain the search text; records
/// every search it is asked for, with the time it came.
class SrchResults : public FWEEditSearchResultsBase
{
  Q_OBJECT

public:
  struct Call
  {
    QString text;
    int flags;
    qint64 at;
  };

  SrchResults() : label(new QLabel(this)) { (new QVBoxLayout(this))->addWidget(label); }

  using FWEEditSearchResultsBase::handleFindText;
  void handleFindText(const QString &subString, int flags, bool) override
  {
    calls.push_back({subString, flags, clock.isValid() ? clock.elapsed() : -1});
    hits.clear();
    if (!subString.isEmpty())
      for (const QString &word :
           {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")})
        if (word.contains(subString))
          hits << word;
    current = -1;
    label->setText(hits.join(QLatin1Char('\n')));
    emit searchResultsChanged();
  }
  bool canGoToPrevious(int) override { return current > 0; }
  void handleGoToPrevious(int) override { --current; }
  bool canGoToNext(int) override { return current + 1 < hits.size(); }
  void handleGoToNext(int) override
  {
    ++current;
    emit searchResultsChanged();
  }
  void handleGoToNextInSelection(int) override {}

  std::vector<Call> calls;
  QStringList hits;
  int current = -1;
  QElapsedTimer clock;
  QLabel *label;
};

/// A searchable window; `hasOptions` false leaves out the options pane.
class SrchWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  SrchWindow(const QString &path, bool isNew) : FWEEditWindow(path, nullptr, "SrchWindow", isNew) {}

  int remoteTargetType() override { return -1; }
  bool isSearchable() override { return true; }
  QWidget *searchOptions() override
  {
    if (!hasOptions)
      return nullptr;
    if (myOptions.isNull())
      myOptions = new SrchOptions;
    return myOptions;
  }
  QWidget *searchResults() override
  {
    if (myResults.isNull())
      myResults = new SrchResults;
    return myResults;
  }
  SrchOptions *options() { return static_cast<SrchOptions *>(searchOptions()); }
  SrchResults *results() { return static_cast<SrchResults *>(searchResults()); }

  bool hasOptions = true;

private:
  QPointer<SrchOptions> myOptions;
  QPointer<SrchResults> myResults;
};

FWEEditWindow *srchMakeWindow(const QString &path, bool isNew, const QString &,
                              FWEEditWindow::EditWindowAddAction)
{
  return new SrchWindow(path, isNew);
}

FWEMainWindow *srchMainWindow()
{
  return FWEMainWindow::getIt();
}

/// Keeps a picture of a window when the run asks for them.
void srchPhotograph(QWidget *widget, const QString &name)
{
  const QString dir = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (dir.isEmpty() || widget == nullptr)
    return;
  QDir().mkpath(dir);
  widget->grab().save(dir + "/" + name + ".png");
}

FWEEditSearchDialogUserPrefs *srchPrefs()
{
  return qobject_cast<FWEEditSearchDialogUserPrefs *>(srchMainWindow()->userPrefsOfType(8));
}
} // namespace

class FWEEditSearchDialogTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::registerEditWindowKind(SRCH_FORMAT, SRCH_EXTENSION, srchMakeWindow);
    srchMainWindow()->show();
    kxqtest::flushEvents();
  }
  static void TearDownTestSuite() { FWEMainWindow::unregisterEditWindowKind(SRCH_FORMAT); }

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(nullptr, srchPrefs());
    srchPrefs()->setAdvancedShown(false);
  }

  void TearDown() override
  {
    // The panes are pages of the dialog: it goes first.
    dialog.reset();
    for (QMdiSubWindow *sub : srchMainWindow()->mdiArea()->subWindowList())
      if (auto *window = qobject_cast<SrchWindow *>(sub->widget()))
        window->close();
    ASSERT_TRUE(kxqtest::waitFor(
        []
        {
          for (QMdiSubWindow *sub : srchMainWindow()->mdiArea()->subWindowList())
            if (qobject_cast<SrchWindow *>(sub->widget()) != nullptr)
              return false;
          return true;
        }));
  }

  SrchWindow *open(const QString &name, bool hasOptions = true)
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("srch");
    file.close();
    auto *window = qobject_cast<SrchWindow *>(
        srchMainWindow()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
    if (window != nullptr)
      window->hasOptions = hasOptions;
    kxqtest::flushEvents();
    return window;
  }

  FWEEditSearchDialog *showDialog()
  {
    dialog.reset(new FWEEditSearchDialog(srchMainWindow()));
    dialog->show();
    kxqtest::flushEvents();
    return dialog.get();
  }

  QTemporaryDir dir;
  std::unique_ptr<FWEEditSearchDialog> dialog;
};

TEST_F(FWEEditSearchDialogTest, OneCharacterWaitsThreeTimesTheDelayAndTwoTheDelay)
{
  SrchWindow *window = open(QStringLiteral("delay.fwsrch"));
  ASSERT_NE(nullptr, window);
  showDialog();
  SrchResults *results = window->results();
  ASSERT_EQ(results, dialog->findChild<QStackedWidget *>("stackedWidgetResults")->currentWidget());
  ASSERT_FALSE(results->calls.empty()) << "showing searches at once";
  EXPECT_EQ(QString(), results->calls.back().text);

  struct Case
  {
    QString keys;
    int wait;
  } cases[] = {{QStringLiteral("a"), 1500}, {QStringLiteral("lp"), 500}};
  for (const Case &c : cases)
  {
    dialog->findEdit()->clear();
    kxqtest::flushEvents();
    results->calls.clear();
    // Started before the keys: the delay runs from the last one, however
    // slowly they arrive.
    results->clock.start();
    QTest::keyClicks(dialog->findEdit(), c.keys);
    EXPECT_TRUE(dialog->delayTimer()->isActive()) << c.keys.toStdString();
    EXPECT_EQ(c.wait, dialog->delayTimer()->interval()) << c.keys.toStdString();
    EXPECT_TRUE(results->calls.empty()) << "nothing searches while the user types";
    QSignalSpy timeouts(dialog->delayTimer(), &QTimer::timeout);
    ASSERT_TRUE(kxqtest::waitFor([&] { return !results->calls.empty(); }, 10000));
    ASSERT_EQ(1u, results->calls.size()) << c.keys.toStdString();
    EXPECT_EQ(c.keys, results->calls.front().text);
    // The search is what the delay's one time-out brought.
    EXPECT_EQ(1, timeouts.count()) << c.keys.toStdString();
    // Qt's default timer may fire up to 5 % early, on a millisecond clock,
    // and the one here reads whole milliseconds: 1 ms more either way.
    EXPECT_GE(results->calls.front().at, c.wait - c.wait / 20 - 2) << c.keys.toStdString();
  }
  EXPECT_EQ((QStringList{"alpha"}), results->hits);

  // A second key restarts the wait with the shorter delay.
  dialog->findEdit()->clear();
  kxqtest::flushEvents();
  results->calls.clear();
  QTest::keyClick(dialog->findEdit(), 'm');
  EXPECT_EQ(1500, dialog->delayTimer()->interval());
  QTest::keyClick(dialog->findEdit(), 'm');
  EXPECT_EQ(500, dialog->delayTimer()->interval());
  ASSERT_TRUE(kxqtest::waitFor([&] { return !results->calls.empty(); }, 10000));
  EXPECT_EQ(1u, results->calls.size());
  EXPECT_EQ(QStringLiteral("mm"), results->calls.front().text);
}

TEST_F(FWEEditSearchDialogTest, ThePanesFlagsTravelWithTheSearchAndAChangeWaitsToo)
{
  srchPrefs()->setOptionsFlags(0x4CF);
  SrchWindow *window = open(QStringLiteral("flags.fwsrch"));
  ASSERT_NE(nullptr, window);
  showDialog();
  SrchResults *results = window->results();
  ASSERT_FALSE(results->calls.empty());
  EXPECT_EQ(0x4CF, results->calls.back().flags) << "the pane shows the stored flags";

  dialog->setSearchText(QStringLiteral("ta"));
  ASSERT_TRUE(kxqtest::waitFor([&] { return results->calls.back().text == "ta"; }, 10000));
  results->calls.clear();
  QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonBasicAdvanced"), Qt::LeftButton);
  kxqtest::flushEvents();
  ASSERT_TRUE(window->options()->isVisible());
  // On the box's indicator: a check box takes clicks there and on its text.
  SrchOptions *options = window->options();
  QTest::mouseClick(options->box, Qt::LeftButton, Qt::NoModifier,
                    QPoint(6, options->box->height() / 2));
  ASSERT_TRUE(window->options()->box->isChecked());
  EXPECT_TRUE(results->calls.empty()) << "an option change waits like a key";
  EXPECT_EQ(0x4CF | SRCH_FLAG_CASE, srchPrefs()->optionsFlags()) << "and is stored at once";
  ASSERT_TRUE(kxqtest::waitFor([&] { return !results->calls.empty(); }, 10000));
  EXPECT_EQ(0x4CF | SRCH_FLAG_CASE, results->calls.back().flags);
  srchPhotograph(dialog.get(), QStringLiteral("search_dialog"));

  // Next follows the results; Return steps only while it is enabled.
  EXPECT_EQ((QStringList{"beta"}), results->hits);
  EXPECT_TRUE(dialog->nextButton()->isEnabled());
  EXPECT_FALSE(dialog->previousButton()->isEnabled());
  QTest::keyClick(dialog->findEdit(), Qt::Key_Return);
  EXPECT_EQ(0, results->current);
  EXPECT_FALSE(dialog->nextButton()->isEnabled());
  QTest::keyClick(dialog->findEdit(), Qt::Key_Return);
  EXPECT_EQ(0, results->current);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FWEEditSearchDialogTest, EscapeClearsTextAndResultsCloseKeepsBoth)
{
  SrchWindow *window = open(QStringLiteral("close.fwsrch"));
  ASSERT_NE(nullptr, window);
  showDialog();
  SrchResults *results = window->results();
  auto searchFor = [&](const QString &text)
  {
    dialog->setSearchText(text);
    return kxqtest::waitFor(
        [&] { return !results->calls.empty() && results->calls.back().text == text; }, 10000);
  };

  ASSERT_TRUE(searchFor(QStringLiteral("mm")));
  ASSERT_EQ((QStringList{"gamma"}), results->hits);
  QTest::keyClick(dialog->findEdit(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->findEdit()->text().isEmpty());
  EXPECT_TRUE(results->hits.isEmpty());
  EXPECT_EQ(0x67, results->calls.back().flags);
  EXPECT_FALSE(dialog->delayTimer()->isActive());

  dialog->show();
  kxqtest::flushEvents();
  ASSERT_TRUE(searchFor(QStringLiteral("et")));
  ASSERT_EQ((QStringList{"beta"}), results->hits);
  const size_t searches = results->calls.size();
  auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
  ASSERT_NE(nullptr, buttons);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("et"), dialog->findEdit()->text());
  EXPECT_EQ((QStringList{"beta"}), results->hits);
  EXPECT_EQ(searches, results->calls.size());
}

TEST_F(FWEEditSearchDialogTest, AWindowWithoutOptionsHidesTheAdvancedArea)
{
  srchPrefs()->setAdvancedShown(true);
  open(QStringLiteral("plain.fwsrch"), false);
  showDialog();
  auto *advancedButton = dialog->findChild<QPushButton *>("pushButtonBasicAdvanced");
  ASSERT_NE(nullptr, advancedButton);
  EXPECT_FALSE(advancedButton->isVisible());
  EXPECT_FALSE(dialog->findChild<QWidget *>("advancedContainer")->isVisible());
  EXPECT_FALSE(dialog->isAdvancedShown());
  EXPECT_TRUE(dialog->findChild<QWidget *>("resultsContainer")->isVisible());
}

TEST_F(FWEEditSearchDialogTest, WithoutACurrentRobotActivatingAWindowDisablesTheDialog)
{
  open(QStringLiteral("norobot.fwsrch"));
  showDialog();
  ASSERT_EQ(0, KxQEnv::getIt()->currentRobotId());
  auto *basic = dialog->findChild<QWidget *>("basicContainer");
  ASSERT_TRUE(basic->isEnabled());
  dialog->resize(390, 260);
  emit srchMainWindow()->editWindowActivated(srchMainWindow()->activeEditWindow());
  for (const char *name : {"basicContainer", "advancedContainer", "resultsContainer"})
    EXPECT_FALSE(dialog->findChild<QWidget *>(name)->isEnabled()) << name;
  EXPECT_EQ(390, srchPrefs()->getWidth()) << "disabling saves the dialog's state";
}

TEST(FWEEditSearchPrefs, StoredFlagsAreRepairedGroupByGroup)
{
  struct Case
  {
    int stored;
    int read;
  } cases[] = {{0, 1231}, {0x800, 0x888}, {0x510, 0x510}, {0x1, 0x489}};
  for (const Case &c : cases)
  {
    {
      std::unique_ptr<QSettings> store(KxQEnv::getIt()->createSettings());
      store->setValue(QStringLiteral("Dialog/SrchFlags/Config/optionsFlags"), c.stored);
      store->setValue(QStringLiteral("Dialog/SrchFlags/Config/configResultsColumnsCount"), 2);
      store->setValue(QStringLiteral("Dialog/SrchFlags/Config/configResultsColumnWidth1"), 77);
    }
    FWEEditSearchDialogUserPrefs prefs(QStringLiteral("SrchFlags"), true);
    EXPECT_EQ(c.read, prefs.optionsFlags()) << c.stored;
    EXPECT_EQ((QMap<int, int>{{0, 0}, {1, 77}}), prefs.columnWidths());
  }
}

#include "test_search_dialog.moc"
