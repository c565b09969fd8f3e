#include "FWEGui/FWEStatusMapItem.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEStableLabel.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQUserPrefs.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "base/KxMath.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

namespace
{
const char *UNIT = "FWEGui/FWEStatusMapItem";

KxQMap *statusSceneOf(QWidget *view)
{
  auto *widget = qobject_cast<KxQMapViewWidget *>(view);
  return widget != nullptr ? widget->map() : nullptr;
}
} // namespace

FWEStatusMapItem::FWEStatusMapItem(QWidget *parent)
    : QWidget(parent), myBoxLayout(nullptr), myTitleLabel(nullptr), myIsPermanent(false)
{
  myBoxLayout = new QHBoxLayout(this);
  myBoxLayout->setContentsMargins(2, 2, 2, 2);
  myBoxLayout->setSpacing(2);
  myBoxLayout->addSpacing(4);

  // Only the base's own binding runs here: nothing is bound yet.
  FWEStatusMapItem::setMapView(nullptr);

  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEStatusMapItem::handleEditWindowActivated);
    KxQUserPrefs *prefs = KxQEnv::getIt()->coordDisplayPrefs();
    if (prefs != nullptr)
      connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEStatusMapItem::handleSubjectChanged);
  }
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
    statusBar->addWidget(this, 0);
}

FWEStatusMapItem::~FWEStatusMapItem()
{
  qDeleteAll(mySimpleLabels);
  qDeleteAll(myPointLabels);
}

KxQCoordDataSubject *FWEStatusMapItem::subject() const
{
  return mySubject.data();
}

QString FWEStatusMapItem::titleText() const
{
  return myTitleLabel != nullptr ? myTitleLabel->text() : QString();
}

QString FWEStatusMapItem::valueText(int index) const
{
  if (index >= 100 && index - 100 < myPointLabels.size())
  {
    const PointInfo *info = myPointLabels.at(index - 100);
    return info->xValue->text() + info->yValue->text();
  }
  if (index >= 0 && index < mySimpleLabels.size())
    return mySimpleLabels.at(index)->value->text();
  return QString();
}

QString FWEStatusMapItem::captionText(int index) const
{
  if (index >= 100 && index - 100 < myPointLabels.size())
    return myPointLabels.at(index - 100)->caption->text();
  if (index >= 0 && index < mySimpleLabels.size())
    return mySimpleLabels.at(index)->caption->text();
  return QString();
}

void FWEStatusMapItem::handleEditWindowActivated(QWidget *w)
{
  auto *mapWindow = qobject_cast<FWEEditMapWindow *>(w);
  if (mapWindow == nullptr)
  {
    setMapView(nullptr);
    return;
  }
  KxQMapViewWidget *view = mapWindow->mapViewWidget();
  if (view != nullptr)
  {
    setMapView(view);
    return;
  }
  setMapView(nullptr);
  // Bind as soon as the window has built its view.
  disconnect(mapWindow, &FWEEditMapWindow::mapViewCreated, this,
             &FWEStatusMapItem::handleMapViewCreated);
  connect(mapWindow, &FWEEditMapWindow::mapViewCreated, this,
          &FWEStatusMapItem::handleMapViewCreated);
}

void FWEStatusMapItem::handleMapViewCreated()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  handleEditWindowActivated(mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
}

void FWEStatusMapItem::setMapView(QWidget *view)
{
  if (view == myMapView.data())
    return;
  if (!myMapView.isNull())
  {
    KxQMap *scene = statusSceneOf(myMapView.data());
    if (scene != nullptr)
      disconnect(scene, nullptr, this, nullptr);
    if (!mySubject.isNull())
    {
      disconnect(mySubject.data(), nullptr, this, nullptr);
      mySubject.clear();
    }
  }
  myMapView = view;
  if (myMapView.isNull())
  {
    clearValues();
    hide();
    return;
  }
  KxQMap *scene = statusSceneOf(view);
  if (scene == nullptr)
    return;
  connect(scene, &KxQMap::selectionChanged, this, &FWEStatusMapItem::handleMapSelectionChanged);
  handleMapSelectionChanged();
}

void FWEStatusMapItem::handleMapSelectionChanged()
{
  KxQMap *scene = statusSceneOf(myMapView.data());
  if (scene == nullptr)
    return;
  if (!mySubject.isNull())
    disconnect(mySubject.data(), nullptr, this, nullptr);
  const QList<KxQCoordDataSubject *> selected = scene->selectedSubjects();
  if (selected.size() == 1 && selected.first() != nullptr && acceptsSubject(selected.first()))
  {
    mySubject = selected.first();
    updateTitle(mySubject.data());
  }
  else
  {
    mySubject.clear();
  }
  if (!mySubject.isNull())
  {
    connect(mySubject.data(), &KxQCoordDataSubject::subjectChanged, this,
            &FWEStatusMapItem::handleSubjectChanged);
    handleSubjectChanged();
    FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
    if (mainWindow != nullptr)
      mainWindow->statusBar()->clearMessage();
    show();
  }
  else
  {
    clearValues();
    hide();
  }
}

void FWEStatusMapItem::updateTitle(KxQCoordDataSubject *subject)
{
  KxQMap *scene = statusSceneOf(myMapView.data());
  KxQMapData *mapData = scene != nullptr ? scene->mapData() : nullptr;
  if (subject == nullptr || mapData == nullptr || mapData->prototypeMgr() == nullptr)
  {
    setTitle(myDefaultTitle);
    return;
  }
  const QString display = mapData->prototypeMgr()->toDisplay(subject->type()).toUpper();
  const QString tag = subject->tag();
  if (KxQ::isStringEmpty(tag))
    setTitle(tr("%1:").arg(display));
  else
    setTitle(tr("%1 %2:").arg(display, tag));
}

void FWEStatusMapItem::clearValues()
{
  for (FieldInfo *info : mySimpleLabels)
  {
    info->value->setMinimumWidth(0);
    info->value->clear();
  }
  for (PointInfo *info : myPointLabels)
  {
    info->xValue->setMinimumWidth(0);
    info->xValue->clear();
    info->yValue->setMinimumWidth(0);
    info->yValue->clear();
  }
}

bool FWEStatusMapItem::isPermanent()
{
  return myIsPermanent;
}

void FWEStatusMapItem::paintEvent(QPaintEvent *event)
{
  // A temporary message would cover the readout: the readout wins.
  if (!isPermanent())
  {
    auto *statusBar = qobject_cast<QStatusBar *>(parentWidget());
    if (statusBar != nullptr && !statusBar->currentMessage().isEmpty())
      statusBar->clearMessage();
  }
  QWidget::paintEvent(event);
}

void FWEStatusMapItem::setTitle(const QString &text)
{
  if (myTitleLabel == nullptr)
  {
    myDefaultTitle = text;
    myTitleLabel = new QLabel(this);
    // The title names the map object.
    KxQ::showAsPlainText(myTitleLabel);
    myBoxLayout->addWidget(myTitleLabel);
    myBoxLayout->addSpacing(6);
  }
  myTitleLabel->setText(text);
}

int FWEStatusMapItem::addSimpleField(const QString &caption, const QString &sample, int spacing)
{
  auto *info = new FieldInfo;
  info->caption = new QLabel(caption, this);
  myBoxLayout->addWidget(info->caption);
  info->value = new FWEStableLabel(this);
  info->value->setText(sample);
  info->value->adjustSize();
  const int width = info->value->width();
  info->value->clear();
  info->value->setMinimumWidth(width);
  myBoxLayout->addWidget(info->value);
  myBoxLayout->addSpacing(spacing);
  const int index = mySimpleLabels.size();
  mySimpleLabels.append(info);
  return index;
}

int FWEStatusMapItem::addCoordField(const QString &caption)
{
  return addSimpleField(caption, KxQ::toCoordText(-99999.0), 5);
}

int FWEStatusMapItem::addLengthField(const QString &caption, int spacing)
{
  return addSimpleField(caption, KxQ::toLengthText(9999.0), spacing);
}

int FWEStatusMapItem::addAngleField(const QString &caption)
{
  return addSimpleField(caption, tr("-999.999%1").arg(QChar(0x00B0)), 5);
}

int FWEStatusMapItem::addPointField(const QString &caption)
{
  auto *info = new PointInfo;
  info->caption = new QLabel(caption, this);
  myBoxLayout->addWidget(info->caption);
  info->xValue = new FWEStableLabel(this);
  info->xValue->setText(KxQ::toCoordText(-99999.0));
  info->xValue->adjustSize();
  const int width = info->xValue->width();
  info->xValue->clear();
  info->xValue->setMinimumWidth(width);
  myBoxLayout->addWidget(info->xValue);
  info->yValue = new FWEStableLabel(this);
  info->yValue->setMinimumWidth(width);
  myBoxLayout->addWidget(info->yValue);
  myBoxLayout->addSpacing(5);
  const int index = 100 + myPointLabels.size();
  myPointLabels.append(info);
  return index;
}

FWEStatusMapItem::FieldInfo *FWEStatusMapItem::simpleField(int index)
{
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < (int)mySimpleLabels.count()),
                       "(index >= 0) && (index < (int) mySimpleLabels.count())", UNIT))
    return nullptr;
  FieldInfo *info = mySimpleLabels.at(index);
  KXQ_ASSERT_TEXT(info != nullptr, "info != NULL", UNIT);
  return info;
}

FWEStatusMapItem::PointInfo *FWEStatusMapItem::pointField(int index)
{
  const int position = index - 100;
  if (!KXQ_ASSERT_TEXT((position >= 0) && (position < (int)myPointLabels.count()),
                       "(index >= 0) && (index < (int) myPointLabels.count())", UNIT))
    return nullptr;
  PointInfo *info = myPointLabels.at(position);
  KXQ_ASSERT_TEXT(info != nullptr, "info != NULL", UNIT);
  return info;
}

void FWEStatusMapItem::setCoordValue(int index, double millimetres)
{
  FieldInfo *info = simpleField(index);
  if (info != nullptr && info->value != nullptr)
    info->value->setText(KxQ::toCoordText(millimetres));
}

void FWEStatusMapItem::setLengthValue(int index, double millimetres)
{
  FieldInfo *info = simpleField(index);
  if (info != nullptr && info->value != nullptr)
    info->value->setText(KxQ::toLengthText(millimetres));
}

void FWEStatusMapItem::setAngleValue(int index, double degrees)
{
  FieldInfo *info = simpleField(index);
  if (info == nullptr || info->value == nullptr)
    return;
  const QString text = KxQ::toDoubleString(KxMath::wrapDegrees(degrees), 'g', 6);
  info->value->setText(tr("%1%2").arg(text).arg(QChar(0x00B0)));
}

void FWEStatusMapItem::setPointValue(int index, const QPoint &p)
{
  PointInfo *info = pointField(index);
  if (info == nullptr)
    return;
  if (info->xValue != nullptr)
    info->xValue->setText(tr("(%1,").arg(KxQ::toCoordText(p.x())));
  if (info->yValue != nullptr)
    info->yValue->setText(tr("%1)").arg(KxQ::toCoordText(p.y())));
}

void FWEStatusMapItem::setPermanent(bool isPermanent)
{
  myIsPermanent = isPermanent;
}
