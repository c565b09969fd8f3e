// Message box and the optional message box with its stored answers (settings
// under the test main's temporary XDG_CONFIG_HOME).

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQUserPrefs.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
// Answers the next optional message box once it is shown, from inside its
// modal run; remembers whether one was shown at all.
class BoxDriver
{
public:
  explicit BoxDriver(std::function<void(KxQOptionalMessageBox *)> answer)
      : myAnswer(std::move(answer)), myTimer(new QTimer)
  {
    // A box some other code left showing is not the one to answer.
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (widget->isVisible())
        myOld << widget;
    myTimer->setInterval(5);
    QObject::connect(myTimer.get(), &QTimer::timeout,
                     [this]
                     {
                       for (QWidget *widget : QApplication::topLevelWidgets())
                       {
                         KxQOptionalMessageBox *box = qobject_cast<KxQOptionalMessageBox *>(widget);
                         if (box == nullptr || !box->isVisible() || myOld.contains(box))
                           continue;
                         myTimer->stop();
                         myIsShown = true;
                         myHadCheckBox = box->doNotShowCheckBox() != nullptr;
                         myWasTicked = myHadCheckBox && box->doNotShowCheckBox()->isChecked();
                         myAnswer(box);
                         return;
                       }
                     });
    myTimer->start();
  }

  bool myIsShown = false;
  bool myHadCheckBox = false;
  bool myWasTicked = false;

private:
  std::function<void(KxQOptionalMessageBox *)> myAnswer;
  QList<QPointer<QWidget>> myOld;
  std::unique_ptr<QTimer> myTimer;
};

// Ticks "Do not show this message again" (or not) and clicks a button.
std::function<void(KxQOptionalMessageBox *)> answer(bool tick, int button)
{
  return [tick, button](KxQOptionalMessageBox *box)
  {
    if (box->doNotShowCheckBox() != nullptr)
      box->doNotShowCheckBox()->setChecked(tick);
    box->button(button)->click();
  };
}

class MessageBoxTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("MessageBoxTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    KxQUserPrefs::setImportOrganization(QString());
    flushEvents();
    kxqtest::resetEnv();
  }

  // The stored answers, as the store holds them.
  QStringList storedKeys(const QString &organization = "Quorvane")
  {
    flushEvents();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, organization,
                    KxQEnv::getIt()->appName());
    store.beginGroup("Messages");
    return store.allKeys();
  }
  QVariant stored(const QString &key)
  {
    flushEvents();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quorvane",
                    KxQEnv::getIt()->appName());
    return store.value("Messages/" + key);
  }

  static int ourRun;
};

int MessageBoxTest::ourRun = 0;
} // namespace

TEST(KxQMessageBox, ButtonsComeInNumberedOrderAndEndTheBox)
{
  KxQMessageBox box(true, nullptr, "box");
  EXPECT_EQ(QString("box"), box.objectName());
  ASSERT_NE(nullptr, box.doNotShowCheckBox());
  EXPECT_EQ(QString("Do not show this message again"), box.doNotShowCheckBox()->text());
  box.setButtonText(1, "");
  EXPECT_EQ(nullptr, box.button(0));
  box.setButtonText(2, "Third");
  ASSERT_NE(nullptr, box.button(0));
  ASSERT_NE(nullptr, box.button(1));
  EXPECT_EQ(QString(""), box.buttonText(0));
  EXPECT_EQ(QString("Third"), box.buttonText(2));
  box.setButtonText(0, "First");
  EXPECT_EQ(QString("First"), box.buttonText(0));
  {
    MessageCapture capture;
    box.setButtonText(3, "Fourth");
    EXPECT_TRUE(capture.contains("ASSERT: \"(button >= 0) && (button < MAX_BUTTON_COUNT)\""));
  }
  // Left to right in number order.
  box.show();
  EXPECT_LT(box.button(0)->mapTo(&box, QPoint()).x(), box.button(1)->mapTo(&box, QPoint()).x());
  EXPECT_LT(box.button(1)->mapTo(&box, QPoint()).x(), box.button(2)->mapTo(&box, QPoint()).x());
  EXPECT_GE(box.width(), box.button(2)->mapTo(&box, QPoint()).x());

  box.setDefaultButton(1);
  EXPECT_TRUE(box.button(1)->isDefault());
  EXPECT_FALSE(box.button(0)->isDefault());
  box.setButtonsEnabled(false);
  EXPECT_FALSE(box.button(2)->isEnabled());
  EXPECT_EQ(Qt::WaitCursor, box.cursor().shape());
  box.setButtonsEnabled(true);

  QSignalSpy clicked(&box, SIGNAL(buttonClicked(int)));
  QTimer::singleShot(0, [&box] { box.button(2)->click(); });
  EXPECT_EQ(2, box.exec());
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(2, clicked.at(0).at(0).toInt());

  // Escape clicks the escape button.
  box.setEscapeButton(1);
  QTimer::singleShot(0, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(1, box.exec());
  // So does the window's close (a quit's), not the first button.
  QTimer::singleShot(0, [&box] { box.close(); });
  EXPECT_EQ(1, box.exec());
}

TEST(KxQMessageBox, BareLettersClickAndTheCopyKeyCopiesTheMessage)
{
  KxQMessageBox box;
  box.setButtonText(0, "&Yes");
  box.setButtonText(1, "&No");
  box.show();
  QSignalSpy clicked(&box, SIGNAL(buttonClicked(int)));
  QTest::keyClick(&box, Qt::Key_N);
  ASSERT_TRUE(kxqtest::waitFor([&] { return clicked.count() == 1; }));
  EXPECT_EQ(1, clicked.at(0).at(0).toInt());
  // With Alt the letter is left to the standard handling.
  box.show();
  QTest::keyClick(&box, Qt::Key_Y, Qt::AltModifier);
  flushEvents();
  EXPECT_EQ(1, clicked.count());

  QApplication::clipboard()->setText("before");
  box.setText("");
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QString("before"), QApplication::clipboard()->text());
  box.setText("Robot message");
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QString("Robot message"), QApplication::clipboard()->text());
}

// A question's Yes and No, in the standard box and in the client's own,
// answer to Alt+Y and Alt+N as a user presses them; Escape still gives the
// escape button, which is not the default.
TEST(KxQMessageBox, YesAndNoAnswerToTheirKeyLetters)
{
  EXPECT_EQ(QString("Yes"), KxQMessageBox::yesText().remove('&'));
  EXPECT_EQ(QString("No"), KxQMessageBox::noText().remove('&'));
  const struct
  {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool isYes;
  } table[] = {
      {"Alt+Y", Qt::Key_Y, Qt::AltModifier, true},
      {"Alt+N", Qt::Key_N, Qt::AltModifier, false},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
  };
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.name);
    QMessageBox standard(QMessageBox::Question, "Caption", "Question?", QMessageBox::NoButton);
    const auto [yes, no] = KxQMessageBox::addYesNoButtons(standard);
    EXPECT_EQ(QString("Yes"), yes->text().remove('&'));
    EXPECT_EQ(QString("No"), no->text().remove('&'));
    standard.setDefaultButton(yes);
    standard.setEscapeButton(no);
    standard.show();
    QApplication::setActiveWindow(&standard);
    QTest::keyClick(&standard, row.key, row.modifiers);
    ASSERT_TRUE(kxqtest::waitFor([&] { return standard.clickedButton() != nullptr; }));
    EXPECT_EQ(row.isYes ? yes : no, standard.clickedButton());
    EXPECT_EQ(row.isYes ? QMessageBox::YesRole : QMessageBox::NoRole,
              standard.buttonRole(standard.clickedButton()));

    KxQMessageBox own;
    own.setButtonText(0, KxQMessageBox::yesText());
    own.setButtonText(1, KxQMessageBox::noText());
    own.setDefaultButton(0);
    own.setEscapeButton(1);
    QSignalSpy clicked(&own, SIGNAL(buttonClicked(int)));
    own.show();
    QApplication::setActiveWindow(&own);
    QTest::keyClick(&own, row.key, row.modifiers);
    ASSERT_TRUE(kxqtest::waitFor([&] { return !own.isVisible(); }));
    ASSERT_EQ(1, clicked.count());
    EXPECT_EQ(row.isYes ? 0 : 1, clicked.at(0).at(0).toInt());
    EXPECT_EQ(row.isYes ? 0 : 1, own.result());
  }
}

TEST(KxQMessageBox, ManualModeLocksUntilTheOwnerClosesIt)
{
  KxQMessageBox box;
  box.setAutoClose(false);
  box.setButtonText(0, "OK");
  box.setButtonText(1, "Later");
  box.show();
  QSignalSpy clicked(&box, SIGNAL(buttonClicked(int)));
  QSignalSpy closing(&box, SIGNAL(aboutToClose()));
  box.button(1)->click();
  ASSERT_EQ(1, clicked.count());
  EXPECT_TRUE(box.isVisible());
  EXPECT_FALSE(box.button(0)->isEnabled());
  EXPECT_EQ(Qt::WaitCursor, box.cursor().shape());

  // Showing again calls a delayed close off.
  box.startClose();
  QTimer *timer = box.findChild<QTimer *>();
  ASSERT_NE(nullptr, timer);
  EXPECT_EQ(2500, timer->interval());
  EXPECT_TRUE(timer->isActive());
  box.show();
  EXPECT_FALSE(timer->isActive());

  box.startClose();
  EXPECT_TRUE(box.isVisible());
  ASSERT_TRUE(kxqtest::waitFor([&] { return !box.isVisible(); }));
  EXPECT_EQ(Qt::ArrowCursor, box.cursor().shape());
  EXPECT_EQ(1, closing.count());

  // The window's close button answers with the escape button, unannounced.
  box.show();
  box.setEscapeButton(1);
  box.QDialog::close();
  EXPECT_FALSE(box.isVisible());
  ASSERT_EQ(2, clicked.count());
  EXPECT_EQ(1, clicked.at(1).at(0).toInt());
  EXPECT_EQ(1, closing.count());
}

TEST_F(MessageBoxTest, KeyedAnswersAreStoredAndSilenceTheNextCall)
{
  const struct
  {
    const char *name;
    const char *key;
    bool tick;
    int click;
    bool isShowAgain;
    int expected;
    bool hasCheckBox;
    bool startsTicked;
    QVariant stored;
    bool isShownNextTime;
  } table[] = {
      {"ticked", "tickedKey", true, 1, true, 1, true, false, false, false},
      {"unticked", "plainKey", false, 0, true, 0, true, false, true, true},
      {"starts ticked", "quietKey", true, 2, false, 2, true, true, false, false},
      {"no key", "", false, 1, true, 1, false, false, QVariant(), true},
  };
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.name);
    const QStringList keysBefore = storedKeys();
    MessageCapture capture;
    {
      BoxDriver driver(answer(row.tick, row.click));
      EXPECT_EQ(row.expected, KxQOptionalMessageBox::question(
                                  row.key, nullptr, "Caption", "Question?", "&Yes", "&No", "&Later",
                                  1, -1, Qt::AutoText, row.isShowAgain));
      EXPECT_TRUE(driver.myIsShown);
      EXPECT_EQ(row.hasCheckBox, driver.myHadCheckBox);
      EXPECT_EQ(row.startsTicked, driver.myWasTicked);
    }
    EXPECT_EQ(
        row.hasCheckBox ? 0 : 1,
        capture.count("ASSERT: \"myDoNotShowCheckBox != NULL\" in KxQGui/KxQOptionalMessageBox"));
    if (QByteArray(row.key).isEmpty())
      EXPECT_EQ(keysBefore, storedKeys());
    else
      EXPECT_EQ(row.stored, stored(row.key));

    // The next call with the same key.
    BoxDriver next(answer(false, 0));
    const int result =
        KxQOptionalMessageBox::warning(row.key, nullptr, "Caption", "Again", "A", "B", "", 1);
    EXPECT_EQ(row.isShownNextTime, next.myIsShown);
    EXPECT_EQ(row.isShownNextTime ? 0 : 1, result);
    flushEvents();
  }
}

TEST_F(MessageBoxTest, AllowedButtonIsTheOnlyOneWhileTicked)
{
  bool wasOnlyAllowed = false;
  bool isAllBackAfterUntick = false;
  BoxDriver driver(
      [&](KxQOptionalMessageBox *box)
      {
        box->doNotShowCheckBox()->setChecked(true);
        wasOnlyAllowed = box->button(0)->isEnabled() && !box->button(1)->isEnabled();
        box->doNotShowCheckBox()->setChecked(false);
        isAllBackAfterUntick = box->button(0)->isEnabled() && box->button(1)->isEnabled();
        box->button(1)->click();
      });
  EXPECT_EQ(1,
            KxQOptionalMessageBox::information("allowedKey", nullptr, "C", "T", "OK", "Cancel", "",
                                               0, -1, Qt::AutoText, true, "Always do this", 0));
  EXPECT_TRUE(wasOnlyAllowed);
  EXPECT_TRUE(isAllBackAfterUntick);
}

TEST_F(MessageBoxTest, FlagVariantKeepsTheAnswerInTheCallersFlag)
{
  const struct
  {
    bool flagBefore;
    bool tick;
    bool isShown;
    bool flagAfter;
  } table[] = {{false, true, false, false}, {true, true, true, false}, {true, false, true, true}};
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.flagBefore ? (row.tick ? "shown, ticked" : "shown, unticked") : "silenced");
    bool flag = row.flagBefore;
    BoxDriver driver(answer(row.tick, 0));
    const int result =
        KxQOptionalMessageBox::informationWithFlag(&flag, nullptr, "C", "T", "", "", "", 0);
    EXPECT_EQ(0, result);
    EXPECT_EQ(row.isShown, driver.myIsShown);
    EXPECT_FALSE(driver.myWasTicked);
    EXPECT_EQ(row.flagAfter, flag);
    flushEvents();
  }
  // The flag variant never stores an answer.
  EXPECT_TRUE(storedKeys().isEmpty());
}

TEST_F(MessageBoxTest, ResetForgetsEveryStoredAnswer)
{
  {
    MessageCapture capture;
    KxQOptionalMessageBox::resetShowMessages();
    EXPECT_EQ(0, capture.count("About to reset"));
  }
  KxQOptionalMessageBox::setShowMessage("one", false);
  KxQOptionalMessageBox::setShowMessage("two", false);
  KxQOptionalMessageBox::setShowMessage("", false);
  flushEvents();
  EXPECT_EQ(2, storedKeys().size());
  EXPECT_FALSE(KxQOptionalMessageBox::isShowMessage("one"));
  EXPECT_TRUE(KxQOptionalMessageBox::isShowMessage(""));

  MessageCapture capture;
  KxQOptionalMessageBox::resetShowMessages();
  flushEvents();
  EXPECT_EQ(2, capture.count("KxQOptionalMessageBox::resetShowMessages() About to reset"));
  EXPECT_TRUE(storedKeys().isEmpty());
  EXPECT_TRUE(KxQOptionalMessageBox::isShowMessage("one"));
}

TEST_F(MessageBoxTest, ImportCopiesAnswersOfTheEarlierOrganisation)
{
  {
    QSettings old(QSettings::NativeFormat, QSettings::UserScope, "OldMaker",
                  KxQEnv::getIt()->appName());
    old.setValue("Messages/silenced", false);
    old.setValue("Messages/shown", true);
  }
  // Not importing: nothing is copied.
  KxQOptionalMessageBox::importMessageSettings();
  EXPECT_TRUE(storedKeys().isEmpty());

  KxQUserPrefs::setImportOrganization("OldMaker");
  KxQOptionalMessageBox::importMessageSettings();
  flushEvents();
  EXPECT_EQ(2, storedKeys().size());
  EXPECT_FALSE(KxQOptionalMessageBox::isShowMessage("silenced"));
  EXPECT_TRUE(KxQOptionalMessageBox::isShowMessage("shown"));
}
