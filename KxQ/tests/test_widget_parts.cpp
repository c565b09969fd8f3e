// Colour and list editors, the tip label, tool-button bars, shaped buttons,
// event filters and the animation clock.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQDataSubject.h"
#include "KxQGui/KxQAnimator.h"
#include "KxQGui/KxQColorEditBox.h"
#include "KxQGui/KxQContextMenuEventFilter.h"
#include "KxQGui/KxQDataVisibleEventFilter.h"
#include "KxQGui/KxQHasAnimation.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQListDefnBox.h"
#include "KxQGui/KxQMiniToolBar.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQGui/KxQTool.h"
#include "KxQGui/KxQToolBarUserPrefs.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQTriangleButton.h"
#include "KxQMap/DerivedTipLabel.h"
#include "KxQMap/DerivedToolTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace
{
QStringList partTexts(QListWidget *list)
{
  QStringList result;
  for (int row = 0; row < list->count(); ++row)
    result.append(list->item(row)->text());
  return result;
}

void select(QListWidget *list, const QString &text)
{
  list->clearSelection();
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == text)
      list->item(row)->setSelected(true);
}
} // namespace

TEST(ColorEditBox, TypedColourSignalsOnceAndKeepsTheText)
{
  KxQColorEditBox box(QColor(0, 0, 0), nullptr, "color", 10);
  EXPECT_EQ(QString("0x000000"), box.text());
  QList<QRgb> signalled;
  QObject::connect(&box, &KxQColorEditBox::colorChanged,
                   [&signalled](QRgb rgb) { signalled.append(rgb); });
  // Typed over the selection in one go, as a paste does.
  box.lineEdit()->selectAll();
  box.lineEdit()->insert("0xff8000");
  EXPECT_EQ(QList<QRgb>({qRgb(255, 128, 0)}), signalled);
  EXPECT_EQ(QString("0xff8000"), box.text());
  EXPECT_EQ(QColor(255, 128, 0), box.color());

  signalled.clear();
  box.setRgb(qRgb(255, 128, 0));
  EXPECT_TRUE(signalled.isEmpty());
  box.setRgb(qRgb(18, 52, 86));
  EXPECT_EQ(1, signalled.size());
  EXPECT_EQ(QString("0x123456"), box.text());

  signalled.clear();
  box.lineEdit()->selectAll();
  box.lineEdit()->insert("0x12");
  EXPECT_EQ(1, signalled.size());
  EXPECT_EQ(QColor(0, 0, 18), box.color());
  EXPECT_EQ(QString("0x12"), box.text());
}

TEST(ListDefnBox, OrderedEntriesMoveThereAndBack)
{
  KxQListDefnBox box("Hidden", "Shown", nullptr, "defn", Qt::WindowFlags(), true);
  for (const char *name : {"A", "B", "C"})
    box.insertItem(0, QString(name), 0);
  EXPECT_EQ(QStringList({"A", "B", "C"}), partTexts(box.fromList()));
  EXPECT_FALSE(box.addButton()->isEnabled());

  QSignalSpy added(&box, SIGNAL(itemAdded(int)));
  const struct
  {
    const char *moved;
    QStringList to;
  } forth[] = {{"B", {"B"}}, {"C", {"B", "C"}}, {"A", {"A", "B", "C"}}};
  for (const auto &step : forth)
  {
    select(box.fromList(), step.moved);
    EXPECT_TRUE(box.addButton()->isEnabled());
    QTest::mouseClick(box.addButton(), Qt::LeftButton);
    EXPECT_EQ(step.to, partTexts(box.toList()));
    EXPECT_TRUE(box.removeButton()->isEnabled());
  }
  EXPECT_EQ(3, added.count());
  EXPECT_EQ(0, added.at(2).at(0).toInt());

  // All three back at once: one signal each, the order rebuilt.
  QSignalSpy removed(&box, SIGNAL(itemRemoved(int)));
  box.toList()->selectAll();
  box.moveSelected(1, 0);
  EXPECT_EQ(QStringList({"A", "B", "C"}), partTexts(box.fromList()));
  EXPECT_EQ(3, removed.count());
  EXPECT_EQ(3, box.selectedCount(0));

  MessageCapture capture;
  EXPECT_EQ(0, box.count(2));
  EXPECT_EQ(nullptr, box.item(2, 0));
  EXPECT_EQ(2, capture.count("ASSERT: \"box != NULL\" in KxQGui/KxQListDefnBox"));
  box.clear();
  EXPECT_EQ(0, box.count(0) + box.count(1));
  EXPECT_FALSE(box.addButton()->isEnabled());
  EXPECT_FALSE(box.removeButton()->isEnabled());
}

class TipLabelTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    delete DerivedTipLabel::current();
    DerivedToolTip::setHideDelay(300);
  }
};

TEST_F(TipLabelTest, DisplayTimeAndHideDelayBounds)
{
  EXPECT_EQ(10000, DerivedTipLabel::displayTime(100));
  EXPECT_EQ(12000, DerivedTipLabel::displayTime(150));
  const struct
  {
    int delay;
    int kept;
  } table[] = {{0, 300}, {1000, 300}, {1, 1}, {999, 999}};
  for (const auto &row : table)
  {
    DerivedToolTip::setHideDelay(300);
    MessageCapture capture;
    DerivedToolTip::setHideDelay(row.delay);
    EXPECT_EQ(row.kept, DerivedToolTip::hideDelay()) << row.delay;
    EXPECT_EQ(row.kept == row.delay ? 0 : 1,
              capture.count("DerivedToolTip::setHideDelay() invalid delay"));
  }
}

TEST_F(TipLabelTest, ShowsMarkupLiterallyNearThePointerAndClosesOnAPress)
{
  QWidget widget;
  widget.resize(200, 100);
  widget.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QString markup = "<b>Goal1</b> & <i>dock</i>";
  DerivedToolTip::showTip(screen.center(), markup, &widget, QRect(0, 0, 50, 50));
  QPointer<DerivedTipLabel> tip = DerivedTipLabel::current();
  ASSERT_NE(nullptr, tip.data());
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(Qt::PlainText, tip->textFormat());
  EXPECT_EQ(markup, tip->text());
  const QFontMetrics metrics(tip->font());
  EXPECT_GE(tip->sizeHint().width(), metrics.horizontalAdvance("<b>Goal1</b>"));
  EXPECT_EQ(screen.center() + QPoint(2, 16), tip->pos());

  // Near the right and bottom edges the tip goes left of and above the pointer.
  const QPoint corner(screen.right() - 1, screen.bottom() - 1);
  DerivedToolTip::showTip(corner, "Other text", &widget, QRect(0, 0, 50, 50));
  EXPECT_EQ(tip.data(), DerivedTipLabel::current());
  EXPECT_EQ(corner.x() - tip->width() - 2, tip->x());
  EXPECT_EQ(corner.y() - tip->height() - 8, tip->y());

  // A press anywhere closes it.
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
  EXPECT_FALSE(tip->isVisible());
  flushEvents();
  EXPECT_EQ(nullptr, DerivedTipLabel::current());

  // The next tip over the widget shows the same label again, with its own
  // text and place; one over another widget gets a label of its own.
  DerivedToolTip::showTip(screen.center(), "Again", &widget, QRect(0, 0, 50, 50));
  EXPECT_EQ(tip.data(), DerivedTipLabel::current());
  ASSERT_FALSE(tip.isNull());
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(QStringLiteral("Again"), tip->text());
  EXPECT_EQ(screen.center() + QPoint(2, 16), tip->pos());
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
  QWidget other;
  other.show();
  DerivedToolTip::showTip(screen.center(), "Other", &other);
  ASSERT_NE(nullptr, DerivedTipLabel::current());
  EXPECT_EQ(&other, DerivedTipLabel::current()->parentWidget());
  flushEvents();
  EXPECT_TRUE(tip.isNull());
}

TEST_F(TipLabelTest, EmptyTextHidesAfterTheDelayOnly)
{
  DerivedToolTip::showTip(QPoint(10, 10), "", nullptr);
  EXPECT_EQ(nullptr, DerivedTipLabel::current());
  DerivedToolTip::setHideDelay(20);
  DerivedToolTip::showTip(QPoint(10, 10), "tip", nullptr);
  QPointer<DerivedTipLabel> tip = DerivedTipLabel::current();
  ASSERT_NE(nullptr, tip.data());
  DerivedToolTip::showTip(QPoint(10, 10), "", nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_TRUE(waitFor([&tip] { return !tip->isVisible(); }));
  EXPECT_EQ(nullptr, DerivedTipLabel::current());

  // The tip rect can be set without a widget only while none is set.
  DerivedTipLabel label("tip", nullptr);
  label.setTipRect(nullptr, QRect(0, 0, 5, 5));
  MessageCapture capture;
  label.setTipRect(nullptr, QRect(0, 0, 9, 9));
  EXPECT_TRUE(capture.contains("Cannot pass null widget if rect is set"));
  EXPECT_EQ(QRect(0, 0, 5, 5), label.tipRect());
}

namespace
{
class ToolWidget : public QLabel, public KxQTool
{
public:
  QString text() override { return "speed"; }
  QPixmap pixmap() override { return QPixmap(4, 4); }
};

class ToolBarTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("ToolBarTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    flushEvents();
    kxqtest::resetEnv();
  }
  static int ourRun;
};

int ToolBarTest::ourRun = 0;

// Builds a bar from a pattern: letters are buttons, "|" separators, a
// lower-case letter a button hidden by the program.
KxQMiniToolBar *makeBar(const QString &pattern, QWidget *parent)
{
  KxQMiniToolBar *bar = new KxQMiniToolBar("/ToolBar/Test/", Qt::Horizontal, parent);
  for (QChar c : pattern)
  {
    if (c == QLatin1Char('|'))
    {
      bar->addSeparator();
      continue;
    }
    KxQToolButton *button = new KxQToolButton(bar, QString(c.toUpper()).toLatin1().constData());
    bar->addButton(button);
    if (c.isLower())
      bar->setButtonHiddenByApp(bar->buttonCount() - 1, true);
  }
  return bar;
}

QString shownSeparators(KxQMiniToolBar *bar)
{
  QString result;
  for (KxQSeparator *separator : bar->findChildren<KxQSeparator *>())
    result += separator->isVisibleTo(bar) ? "|" : "_";
  return result;
}
} // namespace

TEST_F(ToolBarTest, SeparatorsShowOnlyBetweenVisibleButtons)
{
  const struct
  {
    const char *pattern;
    const char *separators;
  } table[] = {
      {"A|b|C", "|_"}, {"|A", "_"}, {"A|", "|"}, {"A||B", "|_"}, {"a|B", "_"}, {"A|B|C", "||"},
  };
  QWidget parent;
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.pattern);
    KxQMiniToolBar *bar = makeBar(row.pattern, &parent);
    QSignalSpy spy(bar, SIGNAL(layoutChanged()));
    bar->updateSeparators();
    EXPECT_EQ(QString(row.separators), shownSeparators(bar));
    EXPECT_EQ(1, spy.count());
    delete bar;
  }
}

TEST_F(ToolBarTest, HiddenFlagsAndHiddenButtonsRoundTrip)
{
  QWidget parent;
  KxQMiniToolBar *bar = makeBar("ABC", &parent);
  ToolWidget *tool = new ToolWidget;
  bar->addTool(tool);
  EXPECT_EQ(3, bar->indexOfButton(tool));
  EXPECT_EQ(QString("speed"), bar->buttonText(3));
  EXPECT_TRUE(bar->isButtonCustomizable(3));
  EXPECT_FALSE(bar->isButtonHiddenByUser(3));

  // Shown only when neither the user nor the program hides it.
  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByApp(0, true);
  bar->setButtonHiddenByUser(0, false);
  EXPECT_FALSE(bar->isButtonVisible(0));
  bar->setButtonHiddenByApp(0, false);
  EXPECT_TRUE(bar->isButtonVisible(0));

  bar->setButtonHiddenByUser(1, true);
  bar->setButtonHiddenByUser(3, true);
  bar->saveState();
  flushEvents();
  {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quorvane",
                    KxQEnv::getIt()->appName());
    EXPECT_EQ(QString("B|speed"), store.value("ToolBar/Test/HiddenButtons").toString());
    // Letter case counts when the names are read back.
    store.setValue("ToolBar/Test/HiddenButtons", "a|B||speed");
  }

  KxQMiniToolBar *reread = makeBar("ABC", &parent);
  reread->addTool(new ToolWidget);
  reread->readState();
  EXPECT_FALSE(reread->isButtonHiddenByUser(0));
  EXPECT_TRUE(reread->isButtonHiddenByUser(1));
  EXPECT_FALSE(reread->isButtonHiddenByUser(2));
  EXPECT_TRUE(reread->isButtonHiddenByUser(3));
  EXPECT_EQ(QStringList({"a", "B", "", "speed"}), reread->userPrefs()->hiddenButtons());

  MessageCapture capture;
  reread->setButtonEnabled(-1, false);
  reread->setButtonEnabled(reread->buttonCount(), false);
  EXPECT_EQ(2, capture.count("ASSERT: \"(index >= 0) && (index < (int) myButtons.count())\""));
  KxQMiniToolBar noPrefs("", Qt::Vertical);
  noPrefs.readState();
  noPrefs.saveState();
  EXPECT_EQ(2, capture.count("ASSERT: \"myUserPrefs != NULL\""));
}

TEST_F(ToolBarTest, ToolBarPrefsSignalEverySetAndCloneTheGroup)
{
  KxQToolBarUserPrefs prefs("/ToolBar/Edit/");
  QSignalSpy spy(&prefs, SIGNAL(prefsChanged()));
  prefs.setVisible(false);
  prefs.setHiddenButtons(QStringList());
  EXPECT_EQ(2, spy.count());
  prefs.setHiddenButtons({"cut"});
  std::unique_ptr<KxQUserPrefs> copy(prefs.clone());
  EXPECT_EQ(QString("/ToolBar/Edit/"), copy->settingsGroup());
  EXPECT_EQ(QStringList({"cut"}), static_cast<KxQToolBarUserPrefs *>(copy.get())->hiddenButtons());
}

TEST_F(ToolBarTest, SeparatorsFollowTheBarsOrientation)
{
  QWidget parent;
  KxQMiniToolBar *bar = makeBar("A|B", &parent);
  KxQSeparator *separator = bar->findChild<KxQSeparator *>();
  ASSERT_NE(nullptr, separator);
  EXPECT_EQ(Qt::Vertical, separator->orientation());
  bar->setOrientation(Qt::Vertical);
  EXPECT_EQ(Qt::Horizontal, separator->orientation());
  EXPECT_EQ(1, separator->linePosition());
}

TEST(ShapedButtons, ClickOutsideTheTrapezoidDoesNotPressIt)
{
  // Direction 0: wide edge on top, narrow edge below.
  KxQTriangleButton button(0, 45, 12);
  button.show();
  ASSERT_EQ(QSize(102, 45), button.size());
  QSignalSpy clicked(&button, SIGNAL(clicked()));
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 40));
  EXPECT_EQ(0, clicked.count());
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(51, 20));
  EXPECT_EQ(1, clicked.count());
}

TEST(SmallWidgets, LineEditWidthAndPassedArrowKeys)
{
  KxQLineEdit edit(nullptr, "edit", 10);
  const QFontMetrics metrics(edit.font());
  const int charWidth = qMax(metrics.horizontalAdvance("A"), metrics.horizontalAdvance("0"));
  EXPECT_EQ(int(10.5 * charWidth), edit.minimumWidth());
  EXPECT_EQ(edit.minimumWidth(), edit.maximumWidth());
  QFont big = edit.font();
  big.setPointSize(big.pointSize() * 2);
  edit.setFont(big);
  const QFontMetrics bigMetrics(big);
  EXPECT_EQ(int(10.5 * qMax(bigMetrics.horizontalAdvance("A"), bigMetrics.horizontalAdvance("0"))),
            edit.minimumWidth());

  // In pass-arrows mode Up goes to the parent.
  struct Parent : QWidget
  {
    int ups = 0;
    void keyPressEvent(QKeyEvent *event) override
    {
      if (event->key() == Qt::Key_Up)
        ++ups;
    }
  } parent;
  KxQPushButton passing(QString("pass"), &parent, nullptr, true);
  KxQPushButton normal(QString("normal"), &parent, nullptr, false);
  QTest::keyClick(&passing, Qt::Key_Up);
  EXPECT_EQ(1, parent.ups);
  QTest::keyClick(&normal, Qt::Key_Up);
  EXPECT_EQ(1, parent.ups);
}

namespace
{
class Subject : public KxQDataSubject
{
public:
  Subject() : KxQDataSubject(nullptr, "subject") {}
  int receiverCount() { return receivers(SIGNAL(subjectChanged())); }
};

class Viewer : public QWidget
{
  Q_OBJECT

public:
  int changes = 0;

public slots:
  void handleSubjectChanged() { ++changes; }
};

class WidgetPartsCounter : public KxQHasAnimation
{
public:
  explicit WidgetPartsCounter(std::function<void()> step = nullptr) : myStep(std::move(step)) {}
  void animate() override
  {
    ++steps;
    if (myStep)
      myStep();
  }
  int steps = 0;

private:
  std::function<void()> myStep;
};
} // namespace

TEST(EventFilters, DataVisibleFilterConnectsOncePerShowAndSurvivesItsSubject)
{
  Viewer viewer;
  Subject *subject = new Subject;
  KxQDataVisibleEventFilter *filter =
      new KxQDataVisibleEventFilter(&viewer, subject, SLOT(handleSubjectChanged()), false);
  viewer.installEventFilter(filter);
  EXPECT_EQ(0, subject->receiverCount());
  // Each show connects once and catches up with one change.
  for (int i = 1; i <= 2; ++i)
  {
    viewer.show();
    EXPECT_EQ(1, subject->receiverCount());
    flushEvents();
    EXPECT_EQ(i, viewer.changes);
    viewer.hide();
    EXPECT_EQ(0, subject->receiverCount());
  }
  delete subject;
  MessageCapture capture;
  viewer.show();
  EXPECT_TRUE(capture.contains("ASSERT: \"myDataSubjectPtr\""));
  EXPECT_EQ(nullptr, filter->dataSubject());
}

TEST(EventFilters, ContextMenuOpensOnReleaseOverTheWatchedWidget)
{
  QWidget watched;
  QWidget other;
  QMenu *menu = new QMenu;
  KxQContextMenuEventFilter filter(menu, &watched);
  watched.installEventFilter(&filter);
  other.installEventFilter(&filter);
  watched.show();
  other.show();
  QObject *sourceWhileOpen = nullptr;
  int opened = 0;
  QObject::connect(menu, &QMenu::aboutToShow,
                   [&]
                   {
                     ++opened;
                     sourceWhileOpen = filter.menuSource();
                     QTimer::singleShot(0, menu, &QMenu::close);
                   });
  QTest::mousePress(&watched, Qt::RightButton);
  EXPECT_EQ(0, opened);
  QTest::mouseRelease(&watched, Qt::RightButton);
  EXPECT_EQ(1, opened);
  EXPECT_EQ(&watched, sourceWhileOpen);
  EXPECT_EQ(nullptr, filter.menuSource());
  QTest::mouseRelease(&other, Qt::RightButton);
  EXPECT_EQ(1, opened);

  // Without its menu the release is still taken and opens nothing.
  delete menu;
  EXPECT_TRUE(
      filter.eventFilter(&watched, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(),
                                                   Qt::RightButton, Qt::NoButton, Qt::NoModifier)));
}

TEST(Animator, TimerRunsExactlyWhileAnimatingWithAPositiveInterval)
{
  KxQAnimator *animator = KxQAnimator::getIt();
  EXPECT_EQ(animator, KxQAnimator::getIt());
  EXPECT_EQ(100, animator->animationTimeout());
  WidgetPartsCounter a;
  WidgetPartsCounter b;
  EXPECT_FALSE(animator->isTimerActive());
  animator->addAnimation(&a);
  animator->addAnimation(&a);
  EXPECT_TRUE(animator->isTimerActive());
  animator->removeAnimation(&b);
  EXPECT_TRUE(animator->isTimerActive());
  animator->setAnimationTimeout(0);
  EXPECT_FALSE(animator->isTimerActive());
  animator->addAnimation(&b);
  EXPECT_FALSE(animator->isTimerActive());
  animator->setAnimationTimeout(5);
  EXPECT_TRUE(animator->isTimerActive());
  EXPECT_TRUE(waitFor([&] { return a.steps >= 3 && b.steps >= 3; }));
  // Registered twice, stepped once per tick.
  EXPECT_LE(std::abs(a.steps - b.steps), 1);
  animator->removeAnimation(&a);
  EXPECT_TRUE(animator->isTimerActive());
  animator->removeAnimation(&b);
  EXPECT_FALSE(animator->isTimerActive());
  MessageCapture capture;
  animator->addAnimation(nullptr);
  EXPECT_TRUE(capture.contains("ASSERT: \"animation != NULL\""));
  EXPECT_FALSE(animator->isTimerActive());
  animator->setAnimationTimeout(100);
}

TEST(Animator, AnimationsMayComeAndGoInsideAStep)
{
  KxQAnimator *animator = KxQAnimator::getIt();
  animator->setAnimationTimeout(5);
  WidgetPartsCounter *removed = new WidgetPartsCounter;
  WidgetPartsCounter added;
  WidgetPartsCounter mover(
      [&]
      {
        if (removed != nullptr)
        {
          animator->removeAnimation(removed);
          delete removed;
          removed = nullptr;
          animator->addAnimation(&added);
        }
      });
  animator->addAnimation(&mover);
  animator->addAnimation(removed);
  EXPECT_TRUE(waitFor([&] { return added.steps >= 2; }));
  EXPECT_EQ(nullptr, removed);
  animator->removeAnimation(&mover);
  animator->removeAnimation(&added);
  EXPECT_FALSE(animator->isTimerActive());
  animator->setAnimationTimeout(100);
}

#include "test_widget_parts.moc"
