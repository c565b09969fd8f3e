#include "KxQGui/KxQCameraBox.h"

#include "KxQGui/KxQDataVisibleEventFilter.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQRobot/KxQCameraData.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QtDebug>

KxQCameraBox::KxQCameraBox(KxQCameraData *cameraData, QWidget *parent, const char *name,
                           Qt::WindowFlags flags, Qt::Orientation orientation)
    : QWidget(parent, flags), myCameraData(nullptr), myVisibleFilter(nullptr),
      myOrientation(orientation), myPanEdit(nullptr), myTiltEdit(nullptr), myZoomEdit(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  buildLayout(cameraData);
}

KxQCameraBox::~KxQCameraBox() = default;

void KxQCameraBox::buildLayout(KxQCameraData *cameraData)
{
  setEnabled(false);
  setSizePolicy(myOrientation == Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                QSizePolicy::Fixed);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setSpacing(0);
  // (row, column) of each label; its field is in the next column.
  int cells[3][2] = {{0, 0}, {1, 3}, {2, 6}};
  if (myOrientation == Qt::Horizontal)
  {
    cells[1][0] = 0;
    cells[2][0] = 0;
    cells[1][1] = 3;
    cells[2][1] = 6;
    grid->addItem(new QSpacerItem(5, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 2);
    grid->addItem(new QSpacerItem(5, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 5);
  }
  else if (myOrientation == Qt::Vertical)
  {
    cells[1][1] = 0;
    cells[2][1] = 0;
  }
  const QString labels[3] = {tr("Pan:"), tr("Tilt:"), tr("Zoom:")};
  KxQLineEdit **edits[3] = {&myPanEdit, &myTiltEdit, &myZoomEdit};
  for (int i = 0; i < 3; ++i)
  {
    KxQLabel *label = new KxQLabel(labels[i], this);
    label->resize(label->sizeHint());
    grid->addWidget(label, cells[i][0], cells[i][1]);
    KxQLineEdit *edit = new KxQLineEdit(this, nullptr, 7);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(edit, cells[i][0], cells[i][1] + 1);
    *edits[i] = edit;
  }
  adjustSize();
  setCameraData(cameraData);
}

KxQCameraData *KxQCameraBox::cameraData()
{
  return myCameraData;
}

void KxQCameraBox::setCameraData(KxQCameraData *cameraData)
{
  if (cameraData == myCameraData && myVisibleFilter != nullptr)
    return;
  if (myCameraData != nullptr)
    disconnect(myCameraData, nullptr, this, nullptr);
  myCameraData = cameraData;
  if (myVisibleFilter != nullptr)
  {
    myVisibleFilter->setDataSubject(cameraData, SLOT(handleSubjectChanged()));
  }
  else
  {
    myVisibleFilter =
        new KxQDataVisibleEventFilter(this, cameraData, SLOT(handleSubjectChanged()), isVisible());
    installEventFilter(myVisibleFilter);
  }
  if (cameraData == nullptr)
  {
    clear();
    setEnabled(false);
    return;
  }
  if (cameraData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    handleInitialized();
}

void KxQCameraBox::handleInitialized()
{
  handleSubjectChanged();
  setEnabled(true);
}

void KxQCameraBox::handleSubjectChanged()
{
  if (myCameraData == nullptr)
    return;
  auto show = [](KxQLineEdit *edit, double value)
  { edit->setText(QString("%1").arg(value, 0, 'f', 1)); };
  show(myPanEdit, myCameraData->getPan());
  show(myTiltEdit, myCameraData->getTilt());
  show(myZoomEdit, myCameraData->getZoom());
}

void KxQCameraBox::handleDataDestroyed()
{
  if (myCameraData == nullptr)
    return;
  qDebug("KxQCameraBox::handleDataDestroyed() about to clear box");
  myCameraData = nullptr;
  clear();
  setEnabled(false);
}

void KxQCameraBox::clear()
{
  myPanEdit->clear();
  myTiltEdit->clear();
  myZoomEdit->clear();
}
