// Pictures named by file follow the icon folder: two temporary icon folders
// hold a red and a blue version of each test picture.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQListBoxRefreshablePixmap.h"
#include "KxQGui/KxQListDefnBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRadioButton.h"
#include "KxQGui/KxQToolButton.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

using kxqtest::flushEvents;

namespace
{
const QColor RED(255, 0, 0);
const QColor BLUE(0, 0, 255);
const QColor GREEN(0, 255, 0);
const char *const SUB_DIR = "test/";

QColor colorOf(const QPixmap &pixmap)
{
  return pixmap.isNull() ? QColor()
                         : pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

QColor colorOf(const QIcon &icon)
{
  return colorOf(icon.pixmap(16, 16));
}

QPixmap filled(const QColor &color)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return pixmap;
}

// A widget class whose reloads are counted.
template <class W>
class Counting : public W
{
public:
  using W::W;
  void refreshPixmaps() override
  {
    ++myRefreshCount;
    W::refreshPixmaps();
  }
  int myRefreshCount = 0;
};

class PictureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    ASSERT_TRUE(myRedFolder.isValid() && myBlueFolder.isValid());
    writePictures(myRedFolder.path(), RED);
    writePictures(myBlueFolder.path(), BLUE);
    KxQEnv::getIt()->setIconPath(myRedFolder.path() + "/");
  }
  void TearDown() override { kxqtest::resetEnv(); }

  static void writePictures(const QString &folder, const QColor &color)
  {
    QDir(folder).mkpath(SUB_DIR);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    for (const char *name : {"a.png", "b.png", "c.png"})
      ASSERT_TRUE(image.save(folder + "/" + SUB_DIR + name));
  }

  void switchToBlue()
  {
    KxQEnv::getIt()->setIconPath(myBlueFolder.path() + "/");
    flushEvents();
  }

  QTemporaryDir myRedFolder;
  QTemporaryDir myBlueFolder;
};

// One widget kind: make it, load its pictures by name twice, read the colour
// of the named picture and of a ready-made one (invalid when it has none).
struct PictureCase
{
  const char *name;
  std::function<std::shared_ptr<QWidget>()> make;
  std::function<void(QWidget *)> load;
  std::function<QColor(QWidget *)> named;
  std::function<QColor(QWidget *)> readyMade;
  std::function<int(QWidget *)> refreshCount;
};

template <class W>
PictureCase pictureCase(const char *name, std::function<void(W *)> load,
                        std::function<QColor(W *)> named,
                        std::function<QColor(W *)> readyMade = nullptr)
{
  PictureCase c;
  c.name = name;
  c.make = []
  {
    if constexpr (std::is_constructible<W>::value)
      return std::shared_ptr<QWidget>(new Counting<W>());
    else
      return std::shared_ptr<QWidget>(new Counting<W>(QString("text")));
  };
  c.load = [load](QWidget *w) { load(static_cast<W *>(w)); };
  c.named = [named](QWidget *w) { return named(static_cast<W *>(w)); };
  c.readyMade = [readyMade](QWidget *w)
  { return readyMade ? readyMade(static_cast<W *>(w)) : QColor(); };
  c.refreshCount = [](QWidget *w) { return static_cast<Counting<W> *>(w)->myRefreshCount; };
  return c;
}
} // namespace

TEST_F(PictureTest, IconFolderChangeReloadsEveryNamedPictureOnce)
{
  const PictureCase cases[] = {
      pictureCase<KxQPushButton>(
          "push button",
          [](KxQPushButton *b)
          {
            b->setIcon("c.png", SUB_DIR, false);
            b->setIcon("a.png", SUB_DIR, false);
          },
          [](KxQPushButton *b) { return colorOf(b->icon()); }),
      pictureCase<KxQToolButton>(
          "tool button",
          [](KxQToolButton *b)
          {
            b->setPixmap("c.png", SUB_DIR);
            b->setIconSet("a.png", SUB_DIR, true);
          },
          [](KxQToolButton *b) { return colorOf(b->icon()); }),
      pictureCase<KxQCheckBox>(
          "check box",
          [](KxQCheckBox *b)
          {
            b->setPixmap("c.png", SUB_DIR);
            b->setPixmap("a.png", SUB_DIR);
          },
          [](KxQCheckBox *b) { return colorOf(b->icon()); }),
      pictureCase<KxQRadioButton>(
          "radio button",
          [](KxQRadioButton *b)
          {
            b->setPixmap("c.png", SUB_DIR);
            b->setPixmap("a.png", SUB_DIR);
          },
          [](KxQRadioButton *b) { return colorOf(b->icon()); }),
      pictureCase<KxQLabel>(
          "label",
          [](KxQLabel *l)
          {
            l->setPixmap("c.png", SUB_DIR);
            l->setPixmap("a.png", SUB_DIR);
          },
          [](KxQLabel *l) { return colorOf(l->pixmap(Qt::ReturnByValue)); }),
      pictureCase<KxQListBox>(
          "list box",
          [](KxQListBox *l)
          {
            l->insertPixmapItem("a.png", SUB_DIR, "a", 0);
            l->insertPixmapItem("b.png", SUB_DIR, "b", 1);
            l->addItem(new QListWidgetItem(QIcon(filled(GREEN)), "ready"));
            l->setCurrentRow(1);
          },
          [](KxQListBox *l)
          {
            EXPECT_EQ(1, l->currentRow());
            return colorOf(l->item(0)->icon());
          },
          [](KxQListBox *l) { return colorOf(l->item(2)->icon()); }),
      pictureCase<KxQComboBox>(
          "combo box",
          [](KxQComboBox *c)
          {
            c->insertPixmapItem("a.png", SUB_DIR, "a");
            c->insertPixmapItem("b.png", SUB_DIR);
            c->addItem(QIcon(filled(GREEN)), "ready");
          },
          [](KxQComboBox *c) { return colorOf(c->itemIcon(1)); },
          [](KxQComboBox *c) { return colorOf(c->itemIcon(2)); }),
  };
  for (const PictureCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    KxQEnv::getIt()->setIconPath(myRedFolder.path() + "/");
    std::shared_ptr<QWidget> widget = c.make();
    c.load(widget.get());
    EXPECT_EQ(RED, c.named(widget.get()));
    switchToBlue();
    EXPECT_EQ(BLUE, c.named(widget.get()));
    EXPECT_EQ(1, c.refreshCount(widget.get()));
    if (c.readyMade(widget.get()).isValid())
    {
      EXPECT_EQ(GREEN, c.readyMade(widget.get()));
    }
  }
}

TEST_F(PictureTest, ReadyMadePicturesAreNotReloaded)
{
  Counting<KxQPushButton> button;
  button.setPixmap(filled(GREEN));
  Counting<KxQLabel> label;
  label.setPixmap(filled(GREEN));
  switchToBlue();
  EXPECT_EQ(GREEN, colorOf(button.icon()));
  EXPECT_EQ(GREEN, colorOf(label.pixmap(Qt::ReturnByValue)));
  EXPECT_EQ(0, button.myRefreshCount);
  EXPECT_EQ(0, label.myRefreshCount);
}

TEST_F(PictureTest, ListDefinitionBoxReloadsNamedItemsOnly)
{
  Counting<KxQListDefnBox> box("Hidden", "Shown");
  box.insertPixmapItem(0, "a.png", SUB_DIR, 0);
  box.insertPixmapItem(1, "b.png", SUB_DIR, 0);
  box.insertItem(0, filled(GREEN), "ready", 1);
  EXPECT_EQ(RED, colorOf(box.item(0, 0)->icon()));
  switchToBlue();
  EXPECT_EQ(1, box.myRefreshCount);
  EXPECT_EQ(BLUE, colorOf(box.item(0, 0)->icon()));
  EXPECT_EQ(BLUE, colorOf(box.item(1, 0)->icon()));
  EXPECT_EQ(GREEN, colorOf(box.item(0, 1)->icon()));
}

TEST_F(PictureTest, ComboBoxRefreshNeverGivesAnItemAnotherItemsPicture)
{
  KxQComboBox combo;
  combo.insertPixmapItem("a.png", SUB_DIR, "first");
  combo.insertPixmapItem("b.png", SUB_DIR, "second");
  // The last item goes; a plain item takes its row.
  combo.removeItem(1);
  combo.addItem(QIcon(filled(GREEN)), "plain");
  combo.setItemText(0, "renamed");
  switchToBlue();
  EXPECT_EQ(QString("plain"), combo.itemText(1));
  EXPECT_EQ(GREEN, colorOf(combo.itemIcon(1)));
  EXPECT_EQ(BLUE, colorOf(combo.itemIcon(0)));
  // Items with text get their recorded text back.
  EXPECT_EQ(QString("first"), combo.itemText(0));
}

TEST_F(PictureTest, ListBoxChangeInsertsAboveTheOldItem)
{
  KxQListBox list;
  list.insertPixmapItem("a.png", SUB_DIR, "old", 0);
  list.changePixmapItem("b.png", SUB_DIR, "new", 0);
  ASSERT_EQ(2, list.count());
  EXPECT_EQ(QString("new"), list.item(0)->text());
  EXPECT_EQ(QString("old"), list.item(1)->text());
  kxqtest::MessageCapture capture;
  list.changePixmapItem("b.png", SUB_DIR, 7);
  EXPECT_TRUE(capture.contains("ASSERT: \"pixmapItem != NULL\" in KxQGui/KxQListBox"));
  EXPECT_EQ(2, list.count());
}

// An icon asked for again is the same picture, read once; a file replaced on
// disk (a newer time) is read again, and the folder still counts.
TEST_F(PictureTest, AnIconIsReadOnceUntilItsFileChanges)
{
  KxQEnv *env = KxQEnv::getIt();
  const QIcon first = env->icon("a.png", SUB_DIR);
  const QIcon again = env->icon("a.png", SUB_DIR);
  EXPECT_EQ(RED, colorOf(again));
  EXPECT_EQ(first.cacheKey(), again.cacheKey());
  EXPECT_EQ(RED, colorOf(env->icon("a.png", SUB_DIR, true)));

  const QString path = myRedFolder.path() + "/" + SUB_DIR + "a.png";
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(GREEN);
  ASSERT_TRUE(image.save(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                               QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(GREEN, colorOf(env->icon("a.png", SUB_DIR)));

  switchToBlue();
  EXPECT_EQ(BLUE, colorOf(env->icon("a.png", SUB_DIR)));
}
