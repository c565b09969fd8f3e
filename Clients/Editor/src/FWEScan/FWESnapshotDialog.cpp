#include "FWEScan/FWESnapshotDialog.h"

#include "FWEScan/FWEEditScanWindow.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapView.h"
#include "KxVideoEx/KxCorrected2dProcessor.h"
#include "KxVideoEx/KxVideoAnalyzer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace
{
const char *UNIT = "src/FWEGui/FWESnapshotDialog";
}

FWESnapshotDialog::FWESnapshotDialog(const QString &title, FWEEditScanWindow *scanWindow)
    : QDialog(scanWindow), myScanWindow(scanWindow), myIsStepping(false)
{
  setObjectName(QStringLiteral("FWESnapshotDialog"));
  setWindowTitle(title);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  myLabel = new QLabel(tr("Snapshot"), this);
  // The map object's tag and the picture's file name.
  KxQ::showAsPlainText(myLabel);
  myLabel->setObjectName(QStringLiteral("SnapshotCaption"));
  myLabel->setFixedHeight(myLabel->sizeHint().height());
  grid->addWidget(myLabel, 0, 1, 1, 2, Qt::AlignLeft);
  myPrevButton = new QToolButton(this);
  myPrevButton->setObjectName(QStringLiteral("SnapshotPrevButton"));
  myPrevButton->setArrowType(Qt::LeftArrow);
  myNextButton = new QToolButton(this);
  myNextButton->setObjectName(QStringLiteral("SnapshotNextButton"));
  myNextButton->setArrowType(Qt::RightArrow);
  for (int kind = 0; kind < 2; ++kind)
  {
    myPixmapLabels[kind] = new QLabel(this);
    myPixmapLabels[kind]->setObjectName(kind == 0 ? QStringLiteral("SnapshotRawImage")
                                                  : QStringLiteral("SnapshotAnalyzedImage"));
    myPixmapLabels[kind]->setSizePolicy(QSizePolicy::MinimumExpanding,
                                        QSizePolicy::MinimumExpanding);
  }
  grid->addWidget(myPrevButton, 1, 0, Qt::AlignVCenter);
  grid->addWidget(myPixmapLabels[KxVideoAnalyzer::RAW_DATA_SNAPSHOT], 1, 1);
  grid->addWidget(myNextButton, 1, 2, Qt::AlignVCenter);
  grid->addWidget(myPixmapLabels[KxVideoAnalyzer::ANALYZED_SNAPSHOT], 2, 1);
  grid->addItem(new QSpacerItem(6, 0), 3, 0);
  auto *buttons = new QWidget(this);
  auto *row = new QHBoxLayout(buttons);
  row->setContentsMargins(2, 2, 2, 2);
  auto *ok = new QPushButton(tr("OK"), buttons);
  ok->setFixedWidth(80);
  row->addWidget(ok);
  grid->addWidget(buttons, 4, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(myPrevButton, &QToolButton::pressed, this, &FWESnapshotDialog::handlePrevButtonClicked);
  connect(myNextButton, &QToolButton::pressed, this, &FWESnapshotDialog::handleNextButtonClicked);
  resize(240, 320);
  myRepeatTimer = new QTimer(this);
  myRepeatTimer->setObjectName(QStringLiteral("repeatTimer"));
  connect(myRepeatTimer, &QTimer::timeout, this, &FWESnapshotDialog::handleRepeatTimeout);
  myPrevButton->setEnabled(false);
  myNextButton->setEnabled(false);
}

FWESnapshotDialog::~FWESnapshotDialog() = default;

void FWESnapshotDialog::setText(const QString &text)
{
  myText = text;
}

KxQmPruvRobotReadingsData *FWESnapshotDialog::robotReadings() const
{
  return myCurrentRobotReadings.data();
}

QLabel *FWESnapshotDialog::pixmapLabel(int kind) const
{
  return kind == 0 || kind == 1 ? myPixmapLabels[kind] : nullptr;
}

QString FWESnapshotDialog::imagePath(int kind) const
{
  return kind == 0 || kind == 1 ? myImagePaths[kind] : QString();
}

void FWESnapshotDialog::setRobotReadings(KxQmPruvRobotReadingsData *readings)
{
  if (!KXQ_ASSERT_TEXT((myScanWindow != nullptr) && (myLabel != nullptr) &&
                           (myPixmapLabels[KxVideoAnalyzer::RAW_DATA_SNAPSHOT] != nullptr),
                       "(myScanWindow != NULL) && (myLabel != NULL) && "
                       "(myPixmapLabels[KxVideoAnalyzer::RAW_DATA_SNAPSHOT] != NULL)",
                       UNIT))
    return;
  if (myCurrentRobotReadings)
    disconnect(myCurrentRobotReadings, &QObject::destroyed, this,
               &FWESnapshotDialog::handleRobotReadingsDestroyed);
  QString names[2];
  for (QString &path : myImagePaths)
    path.clear();
  if (readings != nullptr && !readings->description().isEmpty())
  {
    names[0] = readings->description();
    names[1] = QString(names[0]).replace(QLatin1String("snapshot"), QLatin1String("analyzed"));
    // Both images are read from the folders the scan window names: the
    // analysed one where the analyser wrote it, never the working folder.
    for (int kind = 0; kind < 2; ++kind)
      myImagePaths[kind] = KxQ::joinPath(myScanWindow->snapshotDir(kind), names[kind]);
  }
  if (myImagePaths[0].isEmpty())
    myLabel->setText(readings != nullptr ? tr("%1 : No Snapshot").arg(readings->tag())
                                         : tr("mPRUV Readings item not found"));
  else
    myLabel->setText(tr("%1 : %2").arg(readings->tag(), names[0]));
  bool loaded = false;
  for (int kind = 0; kind < 2; ++kind)
  {
    QLabel *label = myPixmapLabels[kind];
    if (label == nullptr)
      continue;
    QImage image;
    if (!myImagePaths[kind].isEmpty())
      image.load(myImagePaths[kind]);
    if (image.isNull())
    {
      QSize size = myImageSizes[kind].isValid() ? myImageSizes[kind] : QSize(1, 1);
      QPixmap blank(size);
      blank.fill(palette().color(QPalette::Window));
      label->setPixmap(blank);
    }
    else
    {
      label->setPixmap(QPixmap::fromImage(image));
      myImageSizes[kind] = image.size();
      loaded = true;
    }
  }
  if (loaded)
  {
    adjustSize();
    setFixedSize(size());
  }
  myCurrentRobotReadings = readings;
  if (readings != nullptr)
    connect(readings, &QObject::destroyed, this, &FWESnapshotDialog::handleRobotReadingsDestroyed);
  myPrevButton->setEnabled(readings != nullptr);
  myNextButton->setEnabled(readings != nullptr);
}

void FWESnapshotDialog::handleRobotReadingsDestroyed(QObject *)
{
  myCurrentRobotReadings = nullptr;
  setRobotReadings(nullptr);
}

void FWESnapshotDialog::handlePrevButtonClicked()
{
  stepReadings(false);
  if (!myRepeatTimer->isActive())
  {
    myRepeatTimer->setSingleShot(false);
    myRepeatTimer->start(250);
  }
}

void FWESnapshotDialog::handleNextButtonClicked()
{
  stepReadings(true);
  if (!myRepeatTimer->isActive())
  {
    myRepeatTimer->setSingleShot(false);
    myRepeatTimer->start(250);
  }
}

void FWESnapshotDialog::handleRepeatTimeout()
{
  if (myIsStepping)
    return;
  if (myNextButton->isDown())
    handleNextButtonClicked();
  else if (myPrevButton->isDown())
    handlePrevButtonClicked();
  else
    myRepeatTimer->stop();
}

void FWESnapshotDialog::stepReadings(bool isNext)
{
  KxQMapView *view = myScanWindow ? myScanWindow->mapView() : nullptr;
  if (!KXQ_ASSERT_TEXT((myCurrentRobotReadings != nullptr) && (myScanWindow != nullptr) &&
                           (view != nullptr) && (view->map() != nullptr),
                       "(myCurrentRobotReadings != NULL) && (myScanWindow != NULL) && "
                       "(myScanWindow->mapView() != NULL) && (myScanWindow->mapView()->map() != "
                       "NULL)",
                       UNIT))
  {
    myPrevButton->setEnabled(false);
    myNextButton->setEnabled(false);
    return;
  }
  myIsStepping = true;
  KxQMap *map = view->map();
  KxQmPruvRobotReadingsData *current = myCurrentRobotReadings;
  int number = current->readingNumber();
  const QByteArray type = current->type().toUtf8();
  for (int tries = 0; tries < 1000; ++tries)
  {
    number += isNext ? 1 : -1;
    char name[512];
    if (!KxCorrected2dProcessor::makeObjectName(
            KxCorrected2dProcessor::findReadingsTypeName(type.constData(), current->isExcluded()),
            number, name, sizeof(name)))
      break;
    KxQMapCoordItem *item =
        map->findItemByTag(QString::fromUtf8(name), QStringLiteral("mPruvReadings"), 0, -100);
    if (item == nullptr)
      continue;
    auto *next = qobject_cast<KxQmPruvRobotReadingsData *>(item->subject());
    if (next != nullptr)
    {
      map->selectOnly(item, true);
      const double dx = next->pose().getX() - current->pose().getX();
      const double dy = next->pose().getY() - current->pose().getY();
      const QPointF start = view->center();
      const QPointF target = start + QPointF(dx, dy);
      if (view->scaleByZoom(std::fabs(dx + dy)) > 10)
        for (int i = 1; i <= 5; ++i)
        {
          view->setCenter(start + QPointF(dx * i / 5, dy * i / 5));
          QCoreApplication::processEvents();
        }
      view->setCenter(target);
      item->setVisible(true);
      map->repaintAllViews();
    }
    setRobotReadings(next);
    break;
  }
  myIsStepping = false;
}
