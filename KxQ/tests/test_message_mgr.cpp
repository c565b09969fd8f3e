// Robot popups and the message of the day against the popup service of the
// fixture: boxes on the main widget, clicks back to the robot, the robot's
// clock, the last-updated texts and robot texts shown as text.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientMessageMgr.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"

#include "fwtesting/RobotPopupService.h"
#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using fwtest::RobotPopupService;
using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
/// The text a rich-text label shows.
QString boxShown(KxQMessageBox *box)
{
  QTextDocument doc;
  doc.setHtml(box->text());
  return doc.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}

/// Records the time the message of the day is dated with.
class RecordingMessageMgr : public KxQClientMessageMgr
{
public:
  using KxQClientMessageMgr::KxQClientMessageMgr;
  ~RecordingMessageMgr() override { disconnectHandlers(); }
  void setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated) override
  {
    dated = lastUpdated.toSecsSinceEpoch();
    // Counted once the call is done: a test that waits on the count then
    // finds its effect in place.
    KxQClientMessageMgr::setMessageOfTheDay(text, lastUpdated);
    ++calls;
  }
  using KxQMessageMgr::setMessageOfTheDay;
  /// Records the most popup boxes alive at once (GUI thread).
  bool showMessage(int id, const QString &title, const QString &message, const QDateTime &time,
                   int icon, const QString &button0, const QString &button1, const QString &button2,
                   int defaultButton, int escapeButton, const QString &showAgainKey) override
  {
    const bool isShown =
        KxQClientMessageMgr::showMessage(id, title, message, time, icon, button0, button1, button2,
                                         defaultButton, escapeButton, showAgainKey);
    mostOpen = qMax(mostOpen, messageCount());
    int visible = 0;
    if (QWidget *main = KxQApplication::getMainWidget())
      for (KxQMessageBox *box : main->findChildren<KxQMessageBox *>())
        visible += box->isVisible() ? 1 : 0;
    mostVisible = qMax(mostVisible, visible);
    return isShown;
  }
  int mostOpen = 0;
  int mostVisible = 0;
  std::atomic<qint64> dated{0};
  std::atomic<int> calls{0};
};

/// Goes on only once the robot's answers to everything asked before have
/// been handled: a probe asked last comes back last.
struct AnswersHandled
{
  explicit AnswersHandled(RobotLink &link)
  {
    kxqtest::PacketSeen probe(link.client, "getIdentifier");
    link.client.requestOnce("getIdentifier");
    fwtest::waitFor([&] { return probe.count() == 1; });
  }
};

/// A manager whose making goes on after its base (the client manager) is
/// made and the robot's answers to what that asked for are handled.
class SlowMessageMgr : public KxQClientMessageMgr, private AnswersHandled
{
public:
  explicit SlowMessageMgr(RobotLink &link)
      : KxQClientMessageMgr(1, &link.client, true), AnswersHandled(link)
  {
  }
  ~SlowMessageMgr() override { disconnectHandlers(); }
  void setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated) override
  {
    KxQClientMessageMgr::setMessageOfTheDay(text, lastUpdated);
    ++calls;
  }
  using KxQMessageMgr::setMessageOfTheDay;
  std::atomic<int> calls{0};
};

class MessageMgrTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("MessageMgrTest%1").arg(ourRun++));
    main.reset(new QWidget);
    KxQApplication::getIt()->setMainWidget(main.get());
  }
  void TearDown() override
  {
    mgr.reset();
    if (link)
      link->halt();
    link.reset();
    main.reset();
    kxqtest::flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  void start(bool isAlwaysShow = true)
  {
    link.reset(new RobotLink({}));
    popups.reset(new RobotPopupService(link->server));
    ASSERT_TRUE(link->connect());
    link->serve();
    mgr.reset(new RecordingMessageMgr(1, &link->client, isAlwaysShow));
    // The robot's first (empty) message of the day is in.
    ASSERT_TRUE(waitFor(
        [&]
        {
          return mgr->calls > 0 && link->server.subscribers("popupCreate").size() == 1 &&
                 link->server.subscribers("popupClose").size() == 1 &&
                 link->server.subscribers("MOTDUpdated").size() == 1;
        }));
  }

  RobotPopupService::Popup popup(uint32_t id, const std::string &b0 = "",
                                 const std::string &b1 = "", const std::string &b2 = "")
  {
    RobotPopupService::Popup p;
    p.id = id;
    p.title = "Notice";
    p.message = "Message " + std::to_string(id);
    p.buttons[0] = b0;
    p.buttons[1] = b1;
    p.buttons[2] = b2;
    return p;
  }

  KxQMessageBox *waitBox(int id, int timeoutMs = 20000)
  {
    waitFor([&] { return mgr->messageBox(id) != nullptr; }, timeoutMs);
    return mgr->messageBox(id);
  }

  static int ourRun;
  std::unique_ptr<QWidget> main;
  std::unique_ptr<RobotLink> link;
  std::unique_ptr<RobotPopupService> popups;
  std::unique_ptr<RecordingMessageMgr> mgr;
};

int MessageMgrTest::ourRun = 0;

TEST_F(MessageMgrTest, PopupsBecomeBoxesWithTheButtonsAsked)
{
  start();
  struct Case
  {
    uint32_t id;
    std::string labels[3];
    QStringList visible;
    bool hasCloseButton;
  };
  const Case cases[] = {{1, {"Inactive", "", ""}, {}, true},
                        {2, {"", "", ""}, {"OK"}, false},
                        {3, {"iNaCtIvE", "Later", ""}, {"Later"}, true},
                        {4, {"Yes", "No", "Cancel"}, {"Yes", "No", "Cancel"}, false}};
  for (const Case &c : cases)
  {
    popups->create(popup(c.id, c.labels[0], c.labels[1], c.labels[2]));
    KxQMessageBox *box = waitBox(int(c.id));
    ASSERT_NE(nullptr, box) << c.id;
    QStringList visible;
    for (int i = 0; i < KxQMessageBox::MAX_BUTTON_COUNT; ++i)
      if (box->button(i) != nullptr && !box->button(i)->isHidden())
        visible << box->button(i)->text();
    EXPECT_EQ(c.visible, visible) << c.id;
    const Qt::WindowFlags flags = box->windowFlags();
    const bool hasCloseButton =
        !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
    EXPECT_EQ(c.hasCloseButton, hasCloseButton) << c.id;
    EXPECT_TRUE(box->isVisible()) << c.id;
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(main.get(), box->parentWidget());
    EXPECT_EQ(KxQEnv::getIt()->appName() + " - Notice", box->windowTitle());
    EXPECT_EQ(QString("Message %1").arg(c.id), boxShown(box));
  }
  EXPECT_EQ(4, mgr->messageCount());
}

TEST_F(MessageMgrTest, AnIdIsRefusedWhileItsBoxLives)
{
  start();
  QSignalSpy closed(mgr.get(), SIGNAL(messageClosed(int, int)));
  popups->create(popup(5));
  KxQMessageBox *first = waitBox(5);
  ASSERT_NE(nullptr, first);
  RobotPopupService::Popup again = popup(5);
  again.message = "Second";
  kxqtest::MessageCapture warnings(true);
  popups->create(again);
  ASSERT_TRUE(waitFor([&] { return warnings.contains("ID = 5 already in use"); }));
  EXPECT_EQ(first, mgr->messageBox(5));
  EXPECT_EQ("Message 5", boxShown(first));

  // The robot closes it: its reason shows, then the box goes.
  QPointer<KxQMessageBox> closing = first;
  popups->close(5, "Done <now>");
  ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
  EXPECT_EQ("Done <now>", boxShown(closing));
  EXPECT_EQ(nullptr, mgr->messageBox(5));
  ASSERT_TRUE(waitFor([&] { return closing.isNull(); }));

  popups->create(again);
  KxQMessageBox *second = waitBox(5);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("Second", boxShown(second));

  // Closed by the user: the entry goes too.
  second->close();
  EXPECT_EQ(2, closed.count());
  EXPECT_EQ(0, mgr->messageCount());
  // A close for an id nobody knows still tells the views.
  popups->close(99, "");
  ASSERT_TRUE(waitFor([&] { return closed.count() == 3; }));
  EXPECT_EQ(99, closed.last().at(1).toInt());
}

TEST_F(MessageMgrTest, ShowAgainKeysGetOneLeadingSlash)
{
  start();
  KxQOptionalMessageBox::setShowMessage("/silenced", false);
  QSignalSpy pending(mgr.get(), SIGNAL(messagePending(int, int)));
  struct Case
  {
    uint32_t id;
    std::string key;
    QString expected;
  };
  const Case cases[] = {{1, "robot/key", "/robot/key"}, {2, "/already", "/already"}, {3, "", ""}};
  for (const Case &c : cases)
  {
    RobotPopupService::Popup p = popup(c.id);
    p.showAgainKey = c.key;
    popups->create(p);
    KxQMessageBox *box = waitBox(int(c.id));
    ASSERT_NE(nullptr, box) << c.id;
    KxQOptionalMessageBox *optional = qobject_cast<KxQOptionalMessageBox *>(box);
    if (c.expected.isEmpty())
      EXPECT_EQ(nullptr, optional);
    else
    {
      ASSERT_NE(nullptr, optional) << c.id;
      EXPECT_EQ(c.expected, optional->settingsKey());
    }
  }
  // A key the user silenced: dropped, and it counts as shown.
  RobotPopupService::Popup silenced = popup(4);
  silenced.showAgainKey = "silenced";
  popups->create(silenced);
  popups->create(popup(6));
  ASSERT_NE(nullptr, waitBox(6));
  EXPECT_EQ(nullptr, mgr->messageBox(4));
  EXPECT_EQ(0, pending.count());
}

TEST_F(MessageMgrTest, AClickGoesBackToTheRobotAndLocksTheBox)
{
  start();
  popups->create(popup(7, "Yes", "No", "Later"));
  KxQMessageBox *box = waitBox(7);
  ASSERT_NE(nullptr, box);
  box->button(2)->click();
  ASSERT_TRUE(waitFor([&] { return popups->clickBodies().size() == 1; }));
  EXPECT_EQ(fwtest::Bytes({0x07, 0x00, 0x00, 0x00, 0x02}), popups->clickBodies()[0]);
  for (int i = 0; i < KxQMessageBox::MAX_BUTTON_COUNT; ++i)
    EXPECT_FALSE(box->button(i)->isEnabled());
  // It stays until the robot closes it.
  EXPECT_EQ(box, mgr->messageBox(7));
  EXPECT_TRUE(box->isVisible());
}

TEST_F(MessageMgrTest, RobotTextsShowAsTextNotMarkup)
{
  start();
  RobotPopupService::Popup p = popup(8);
  p.message = "<img src=x>\n<b>two</b> & more";
  popups->create(p);
  KxQMessageBox *box = waitBox(8);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("<img src=x>\n<b>two</b> & more", boxShown(box));

  popups->setMessageOfTheDay("Hello <img src=x>\nsecond line", popups->robotNow());
  popups->announceMessageOfTheDay();
  KxQMessageBox *motd = waitBox(-1);
  ASSERT_NE(nullptr, motd);
  EXPECT_TRUE(boxShown(motd).contains("Hello <img src=x>\nsecond line"))
      << boxShown(motd).toStdString();
  EXPECT_TRUE(boxShown(motd).startsWith("Robot Robot1's Message of the Day"));
}

TEST_F(MessageMgrTest, AFloodOfPopupsKeepsTheNewestOpen)
{
  start();
  QSignalSpy closed(mgr.get(), SIGNAL(messageClosed(int, int)));
  kxqtest::MessageCapture warnings(true);
  const int bound = KxQMessageMgr::MAX_OPEN_POPUPS;
  const int total = bound * 3;
  for (int id = 1; id <= total; ++id)
    popups->create(popup(uint32_t(id)));
  // A hundred and twenty boxes made and most dropped: a minute's margin for
  // a loaded machine under a race checker.
  ASSERT_NE(nullptr, waitBox(total, 60000));
  kxqtest::flushEvents();

  EXPECT_EQ(bound, mgr->messageCount());
  EXPECT_EQ(bound, mgr->mostOpen);
  EXPECT_LE(mgr->mostVisible, bound);
  // The oldest made way, each told to the views and logged; the newest show.
  EXPECT_EQ(total - bound, closed.count());
  EXPECT_EQ(total - bound, warnings.count("is dropped"));
  EXPECT_TRUE(warnings.contains("ID = 1, is dropped"));
  EXPECT_FALSE(warnings.contains(QString("ID = %1, is dropped").arg(total - bound + 1)));
  for (int id = 1; id <= total; ++id)
  {
    KxQMessageBox *box = mgr->messageBox(id);
    if (id <= total - bound)
    {
      EXPECT_EQ(nullptr, box) << id;
      continue;
    }
    ASSERT_NE(nullptr, box) << id;
    EXPECT_TRUE(box->isVisible()) << id;
  }
  EXPECT_EQ(QString("Message %1").arg(total), boxShown(mgr->messageBox(total)));
  // The robot heard nothing of it, and closing a dropped popup is harmless.
  EXPECT_TRUE(popups->clicks().empty());
  popups->close(1, "late");
  ASSERT_TRUE(waitFor([&] { return closed.count() == total - bound + 1; }));
  EXPECT_EQ(bound, mgr->messageCount());
  // Answered popups leave room again: no drop for the next one.
  mgr->messageBox(total)->close();
  popups->create(popup(uint32_t(total + 1)));
  ASSERT_NE(nullptr, waitBox(total + 1));
  EXPECT_EQ(total - bound, warnings.count("is dropped"));
  EXPECT_NE(nullptr, mgr->messageBox(total - bound + 1));
}

TEST_F(MessageMgrTest, TheMessageOfTheDayReachesASubclassMadeOnAServedConnection)
{
  link.reset(new RobotLink({"getIdentifier"}));
  popups.reset(new RobotPopupService(link->server));
  popups->setMessageOfTheDay("Welcome", popups->robotNow());
  ASSERT_TRUE(link->connect());
  link->serve();
  SlowMessageMgr slow(*link);
  ASSERT_TRUE(waitFor([&] { return slow.calls > 0; }));
  EXPECT_EQ(1, slow.calls);
  EXPECT_EQ("Welcome", slow.messageOfTheDay());
}

TEST_F(MessageMgrTest, TheMessageOfTheDayIsDatedByTheRobotsClock)
{
  // The robot's clock runs an hour ahead; by it the message is two hours old.
  link.reset(new RobotLink({}));
  popups.reset(new RobotPopupService(link->server));
  popups->setClockOffset(3600);
  popups->setMessageOfTheDay("Welcome", popups->robotNow() - 7200);
  ASSERT_TRUE(link->connect());
  link->serve();
  mgr.reset(new RecordingMessageMgr(1, &link->client, true));
  QSignalSpy motdChanged(mgr.get(), SIGNAL(messageOfTheDayChanged(QString)));
  ASSERT_TRUE(waitFor([&] { return motdChanged.count() == 1; }));
  EXPECT_EQ("Welcome", motdChanged[0].at(0).toString());
  EXPECT_EQ("Welcome", mgr->messageOfTheDay());
  EXPECT_TRUE(mgr->hasMessageOfTheDay());
  const qint64 expected = QDateTime::currentSecsSinceEpoch() - 7200;
  // Far from the hour the clocks differ by, whatever the machine's load.
  EXPECT_NEAR(double(expected), double(mgr->dated), 120.0);
  ASSERT_NE(nullptr, waitBox(-1));
  EXPECT_EQ(1, mgr->messageCount());

  // Dismissed by its button, the box hides until the text changes.
  mgr->messageBox(-1)->button(0)->click();
  EXPECT_FALSE(mgr->messageBox(-1)->isVisible());
  EXPECT_EQ(0, mgr->messageCount());
  popups->setMessageOfTheDay("Changed", popups->robotNow());
  popups->announceMessageOfTheDay();
  ASSERT_TRUE(waitFor([&] { return motdChanged.count() == 2; }));
  ASSERT_TRUE(waitFor([&] { return mgr->messageBox(-1)->isVisible(); }));

  // Only white space: the box closes and nothing is announced.
  QPointer<KxQMessageBox> box = mgr->messageBox(-1);
  popups->setMessageOfTheDay(" \n\t ", popups->robotNow());
  popups->announceMessageOfTheDay();
  ASSERT_TRUE(waitFor([&] { return box.isNull(); }));
  EXPECT_EQ(2, motdChanged.count());
  EXPECT_EQ("", mgr->messageOfTheDay());
}

TEST_F(MessageMgrTest, LastUpdatedTextsCountCalendarDays)
{
  start();
  QSignalSpy texts(mgr.get(), SIGNAL(messageOfTheDayLastUpdatedChanged(QString)));
  const QDateTime now = QDateTime::currentDateTime();
  struct Case
  {
    int days;
    QString form;
    QString accessor;
  };
  const Case cases[] = {{0, "(Last updated today: %1)", "same"},
                        {-1, "(Last updated yesterday: %1)", "same"},
                        {-2, "(Last updated 2 days ago: %1)", "same"},
                        {-9, "(Last updated 9 days ago: %1)", "same"},
                        {3, "(Last updated: %1)", ""}};
  int n = 0;
  for (const Case &c : cases)
  {
    const QDateTime when = now.addDays(c.days);
    const int before = texts.count();
    mgr->setMessageOfTheDay(QString("Text %1").arg(++n), when);
    ASSERT_TRUE(waitFor([&] { return texts.count() > before; })) << c.days;
    const QString expected = c.form.arg(when.toString("M/d, h:mm AP"));
    EXPECT_EQ(expected, texts.last().at(0).toString()) << c.days;
    EXPECT_EQ(c.accessor.isEmpty() ? QString("") : expected, mgr->messageOfTheDayLastUpdated());
    EXPECT_TRUE(boxShown(mgr->messageBox(-1)).endsWith(expected));
  }
  // The minute timer remakes the text only when the day count changes.
  const int before = texts.count();
  mgr->handleMessageOfTheDayTimeout();
  kxqtest::flushEvents();
  EXPECT_EQ(before, texts.count());
}

TEST_F(MessageMgrTest, ARobotOtherThanTheCurrentOneOnlyFlagsItsPopups)
{
  start(false);
  mgr->setShowImmediately(false);
  QSignalSpy pending(mgr.get(), SIGNAL(messagePending(int, int)));
  popups->create(popup(9));
  ASSERT_TRUE(waitFor([&] { return pending.count() == 1; }));
  EXPECT_EQ(QVariantList({1, 9}), pending[0]);
  KxQMessageBox *box = mgr->messageBox(9);
  ASSERT_NE(nullptr, box);
  EXPECT_FALSE(box->isVisible());
  mgr->showMessages();
  EXPECT_TRUE(box->isVisible());
  mgr->hideMessages();
  EXPECT_FALSE(box->isVisible());
}

TEST(MessageMgrSupport, PopupsOrAMessageOfTheDayMakeAConnectionSupported)
{
  struct Case
  {
    std::vector<std::string> names;
    bool expected;
  };
  const Case cases[] = {{{"popupCreate", "popupClose", "popupClicked"}, true},
                        {{"getMOTD"}, true},
                        {{"popupCreate", "popupClose"}, false},
                        {{"MOTDUpdated", "popupList"}, false}};
  for (const Case &c : cases)
  {
    {
      RobotLink link({});
      RobotPopupService service(link.server, c.names);
      ASSERT_TRUE(link.connect());
      EXPECT_EQ(c.expected, KxQClientMessageMgr::isSupportedBy(&link.client)) << c.names[0];
    }
    kxqtest::resetEnv();
  }
}
} // namespace
