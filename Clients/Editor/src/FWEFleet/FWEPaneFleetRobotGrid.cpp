#include "FWEFleet/FWEPaneFleetRobotGrid.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEWidgets/FWEFilterEditors.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEFleet/FWEPaneFleetUserPrefs.h"
#include "FWEWidgets/FWERobotStatusComm.h"
#include "FWEWidgets/FWESizeHintDelegate.h"
#include "FWEWidgets/FWEStatusRobotTemperature.h"
#include "FWEWidgets/FWEStatusRobotVoltage.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAnimator.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
const char *const UNIT = "FWEGui/FWEPaneFleetRobotGrid";
/// Tiles are made for at most this long in one turn of the event loop; the
/// turn then lays the view out again and paints what the new tiles changed.
const int MAKE_SLICE_MSEC = 10;
/// The next slice starts from a timer: slices posted one after another
/// kept the loop's timers waiting, two slices running back to back.
const int NEXT_SLICE_MSEC = 1;
/// The items' least size, before any tile is measured.
const int LEAST_TILE_WIDTH = 100;
const int LEAST_TILE_HEIGHT = 30;
/// Tiles are deleted for at most this long in one turn.
const int RELEASE_SLICE_MSEC = 10;

/// Deleted widgets leave many small blocks on the allocator's fast lists,
/// which it merges all at once at its next large request: a thousand
/// tiles' worth held the GUI thread for 60 ms. A large request after each
/// slice merges one slice's worth.
void mergeFreedBlocks()
{
  void *volatile block = std::malloc(4096);
  std::free(block);
}
} // namespace

namespace fwe_robot_grid
{
const int DISPLAY_NAME_ROLE = 257;
const int IDLE_PICTURE_COUNT = 12;

QVector<QPixmap> &idlePictures()
{
  static QVector<QPixmap> pictures;
  return pictures;
}

QColor statusNameColor(int status)
{
  switch (status)
  {
  case 1:
    return QColor("#39b149");
  case 2:
  case 3:
  case 4:
    return QColor("#17699B").lighter(125);
  case 5:
  case 6:
    return QColor("#ef8c2a");
  case 7:
    return QColor("#ed1c24");
  case 8:
    return QColor(Qt::darkGray);
  default:
    return QColor(Qt::black);
  }
}

void setElided(QLabel *label, const QString &text)
{
  const QString elided = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
  if (label->text() != elided)
    label->setText(elided);
}
} // namespace fwe_robot_grid

using namespace fwe_robot_grid;

// ---------------------------------------------------------------- tile

FWEPaneFleetRobotWidget::FWEPaneFleetRobotWidget(KxQSubRobotListData *robotList, int centralRobotId,
                                                 int detailBits, const QModelIndex &index,
                                                 QWidget *parent)
    : QWidget(parent), myCommIcon(nullptr), myTemperatureIcon(nullptr), myVoltageIcon(nullptr),
      myRobotListDataPtr(robotList), myCentralRobotId(centralRobotId), mySubRobotId(0),
      myIndex(index), myShowDetailsBitFields(detailBits), myAnimationStep(0), myHasTemp(true),
      myIsAnimating(false)
{
  setObjectName(QStringLiteral("FWEPaneFleetRobotWidget"));
  resize(180, 82);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  layout->setContentsMargins(0, 0, 0, 0);
  myNameContainer = new QWidget(this);
  myNameContainer->setObjectName(QStringLiteral("nameContainer"));
  auto *nameLayout = new QHBoxLayout(myNameContainer);
  nameLayout->setSpacing(3);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  myNameLabel = new QLabel(QStringLiteral("[Name]"), myNameContainer);
  myNameLabel->setObjectName(QStringLiteral("nameLabel"));
  // Names, statuses and modes are the robots' own texts.
  KxQ::showAsPlainText(myNameLabel);
  myNameLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  myNameLabel->setMinimumSize(35, 24);
  QFont font = myNameLabel->font();
  font.setPointSize(9);
  myNameLabel->setFont(font);
  nameLayout->addWidget(myNameLabel);
  nameLayout->addStretch();
  myIdleLabel = new QLabel(myNameContainer);
  myIdleLabel->setObjectName(QStringLiteral("idleProcessingPendingLabel"));
  myIdleLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  myIdleLabel->setMinimumSize(24, 24);
  nameLayout->addWidget(myIdleLabel);
  layout->addWidget(myNameContainer);
  myIconsContainer = new QWidget(this);
  myIconsContainer->setObjectName(QStringLiteral("iconsContainer"));
  auto *iconsLayout = new QHBoxLayout(myIconsContainer);
  iconsLayout->setObjectName(QStringLiteral("horizontalLayoutIcons"));
  iconsLayout->setSpacing(4);
  iconsLayout->setContentsMargins(0, 0, 1, 0);
  layout->addWidget(myIconsContainer);
  myStatusLabel = new QLabel(QStringLiteral("[status]"), this);
  myStatusLabel->setObjectName(QStringLiteral("statusLabel"));
  KxQ::showAsPlainText(myStatusLabel);
  myModeLabel = new QLabel(QStringLiteral("[mode]"), this);
  myModeLabel->setObjectName(QStringLiteral("modeLabel"));
  KxQ::showAsPlainText(myModeLabel);
  QFont small = myStatusLabel->font();
  small.setPointSize(9);
  myStatusLabel->setFont(small);
  myModeLabel->setFont(small);
  layout->addWidget(myStatusLabel);
  layout->addWidget(myModeLabel);
  layout->addStretch();
  init();
}

FWEPaneFleetRobotWidget::~FWEPaneFleetRobotWidget()
{
  if (KxQAnimator *animator = KxQAnimator::getIt())
    animator->removeAnimation(this);
}

void FWEPaneFleetRobotWidget::init()
{
  setFont(myNameLabel->font());
  if (idlePictures().isEmpty())
    for (int i = 1; i <= IDLE_PICTURE_COUNT; ++i)
      idlePictures() << KxQEnv::getIt()->pixmap(QString("robot_idle_process%1.png").arg(i),
                                                QStringLiteral("status/"));
  if (!KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT))
    return;
  myRobotListDataPtr->setFirstColumnEmpty(true);
  connect(myRobotListDataPtr.data(), &QAbstractItemModel::dataChanged, this,
          &FWEPaneFleetRobotWidget::onRowsChanged);
  onDataChanged();
  QFont bold = myNameLabel->font();
  bold.setWeight(75);
  myNameLabel->setFont(bold);
  createRobotShowDetails();
}

void FWEPaneFleetRobotWidget::setShowDetails(int bits)
{
  myShowDetailsBitFields = bits;
  updateDetailsVisibility();
}

void FWEPaneFleetRobotWidget::onRowsChanged(const QModelIndex &first, const QModelIndex &last)
{
  // Every tile hears of every row: only its own is looked at (a thousand
  // tiles each looking at a thousand robots per change held the GUI
  // thread for seconds).
  if (myIndex.isValid() && first.isValid() && last.isValid() &&
      (myIndex.row() < first.row() || myIndex.row() > last.row()))
    return;
  onDataChanged();
}

void FWEPaneFleetRobotWidget::onDataChanged()
{
  if (!myIndex.isValid())
    return;
  const QVariant name = myIndex.data(DISPLAY_NAME_ROLE);
  if (!name.isValid())
    return;
  if (name.toString() != myRobotName)
  {
    myRobotName = name.toString();
    updateName();
  }
  updateStatus();
}

void FWEPaneFleetRobotWidget::updateName()
{
  setElided(myNameLabel, myRobotName);
}

void FWEPaneFleetRobotWidget::updateStatusText()
{
  if (myRobotDataPtr.isNull())
    return;
  const QString text = myRobotDataPtr->status();
  // Every update of the robot comes here: the text is elided again only
  // when it, the label's width or its font changed (a thousand tiles
  // eliding a status of their robot's each time held the GUI thread).
  if (text == myStatusText && myStatusLabel->width() == myStatusWidth &&
      myStatusLabel->font() == myStatusFont)
    return;
  myStatusText = text;
  myStatusWidth = myStatusLabel->width();
  myStatusFont = myStatusLabel->font();
  setElided(myStatusLabel, text);
  myStatusLabel->setToolTip(myStatusLabel->text() == text ? QString() : KxQ::plainToolTip(text));
}

void FWEPaneFleetRobotWidget::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  updateName();
  updateStatusText();
}

void FWEPaneFleetRobotWidget::createRobotShowDetails()
{
  KxQEnv *env = KxQEnv::getIt();
  mySubRobotId = env->subRobotId(myRobotName, myCentralRobotId);
  if (mySubRobotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(mySubRobotId);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
      return;
    if (toolkit->connectInitialized(this, SLOT(handleRobotToolkitInitialized()), nullptr))
      doRobotToolkitInitialized(toolkit);
    return;
  }
  qDebug() << "FWEPaneFleetRobotWidget::createRobotShowDetails widget toolkit is not yet "
              "initialized for "
           << myRobotName << " mySubRobotId = " << mySubRobotId;
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          QOverload<int, QString>::of(&FWEPaneFleetRobotWidget::handleRobotToolkitInitialized),
          Qt::UniqueConnection);
}

void FWEPaneFleetRobotWidget::handleRobotToolkitInitialized(int robotId, QString robotName)
{
  if (robotName != myRobotName)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->parentRobotId() != myCentralRobotId)
    return;
  disconnect(KxQEnv::getIt(), &KxQEnv::robotToolkitInitialized, this,
             QOverload<int, QString>::of(&FWEPaneFleetRobotWidget::handleRobotToolkitInitialized));
  createRobotShowDetails();
}

void FWEPaneFleetRobotWidget::handleRobotToolkitInitialized()
{
  auto *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    doRobotToolkitInitialized(toolkit);
}

void FWEPaneFleetRobotWidget::doRobotToolkitInitialized(KxQRobotToolkit *toolkit)
{
  if (myCommIcon != nullptr)
    return;
  if (KxQRobotData *data = toolkit->getRobotData())
  {
    myRobotDataPtr = data;
    myHasTemp = data->hasTemperature();
    connect(data, &KxQDataSubject::subjectChanged, this,
            &FWEPaneFleetRobotWidget::handleSubjectChanged, Qt::UniqueConnection);
  }
  const bool details = (myShowDetailsBitFields & 8) != 0;
  // Made in their container: a widget moved to another parent under a
  // style sheet is styled again with all its children.
  myCommIcon = new FWERobotStatusComm(mySubRobotId, myIconsContainer, false);
  myVoltageIcon = new FWEStatusRobotVoltage(mySubRobotId, myIconsContainer, false, details);
  myTemperatureIcon = new FWEStatusRobotTemperature(mySubRobotId, myIconsContainer, false, details);
  for (QWidget *icon : {static_cast<QWidget *>(myCommIcon), static_cast<QWidget *>(myVoltageIcon),
                        static_cast<QWidget *>(myTemperatureIcon)})
  {
    icon->hide();
    myIconsContainer->layout()->addWidget(icon);
  }
  handleSubjectChanged();
  updateDetailsVisibility();
}

void FWEPaneFleetRobotWidget::handleSubjectChanged()
{
  if (myRobotDataPtr.isNull())
    return;
  const QString mode = myRobotDataPtr->mode();
  if (myModeLabel->text() != mode)
    myModeLabel->setText(mode);
  updateStatusText();
}

void FWEPaneFleetRobotWidget::connectMainStatus()
{
  myMainStatusPtr = nullptr;
  if (!KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myIndex.isValid(), "myIndex.isValid() == true", UNIT))
    return;
  // The robot's toolkit by the id it is known by; by its name (a walk over
  // every toolkit) only when that toolkit is gone or another robot's.
  const QString name = myIndex.data(DISPLAY_NAME_ROLE).toString();
  KxQRobotToolkit *toolkit = mySubRobotId != 0 ? KxQRobotToolkit::getIt(mySubRobotId) : nullptr;
  if (toolkit == nullptr || toolkit->robotName() != name ||
      toolkit->centralServerId() != myCentralRobotId)
  {
    const int id = KxQEnv::getIt()->subRobotId(name, myCentralRobotId);
    toolkit = id != 0 ? KxQRobotToolkit::getIt(id) : nullptr;
  }
  if (toolkit == nullptr)
    return;
  myMainStatusPtr = toolkit->getMainStatus();
  if (myMainStatusPtr.isNull())
    return;
  connect(myMainStatusPtr.data(), &KxQMainStatus::statusChanged, this,
          &FWEPaneFleetRobotWidget::onMainStatusChanged, Qt::UniqueConnection);
  connect(myMainStatusPtr.data(), &KxQMainStatus::subStatusChanged, this,
          &FWEPaneFleetRobotWidget::onMainStatusChanged, Qt::UniqueConnection);
  connect(myMainStatusPtr.data(), &KxQMainStatus::idleProcessingPendingChanged, this,
          &FWEPaneFleetRobotWidget::onMainStatusChanged, Qt::UniqueConnection);
}

void FWEPaneFleetRobotWidget::onMainStatusChanged()
{
  updateStatus();
}

void FWEPaneFleetRobotWidget::updateStatus()
{
  if (!myIndex.isValid() || !myIndex.data(DISPLAY_NAME_ROLE).isValid())
    return;
  connectMainStatus();
  QColor color(Qt::black);
  QString statusText = tr("No Status Information");
  QString subStatusText;
  bool isIdle = false;
  if (!myMainStatusPtr.isNull())
  {
    color = statusNameColor(myMainStatusPtr->status());
    statusText = KxQMainStatus::statusText(myMainStatusPtr->status());
    subStatusText = KxQMainStatus::subStatusText(myMainStatusPtr->subStatus());
    isIdle = myMainStatusPtr->isIdleProcessingPending();
  }
  QPalette palette = myNameLabel->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
  {
    palette.setBrush(group, QPalette::Text, QBrush(color));
    palette.setBrush(group, QPalette::WindowText, QBrush(color));
  }
  myNameLabel->setPalette(palette);
  KxQAnimator *animator = KxQAnimator::getIt();
  if (isIdle)
  {
    if (animator != nullptr)
      animator->addAnimation(this);
    if (!myIsAnimating)
    {
      updateGeometry();
      adjustSize();
      update();
    }
    myIsAnimating = true;
  }
  else
  {
    if (animator != nullptr)
      animator->removeAnimation(this);
    myIdleLabel->setPixmap(QPixmap());
    if (myIsAnimating)
    {
      updateGeometry();
      adjustSize();
      update();
    }
    myIsAnimating = false;
  }
  QString toolTip = myRobotName;
  if (!statusText.isEmpty())
  {
    toolTip += QStringLiteral("\n") + statusText;
    if (!subStatusText.isEmpty())
      toolTip += QStringLiteral(" ") + subStatusText;
  }
  if (isIdle)
    toolTip += QStringLiteral("\n") + tr("Robot will update when idle");
  myNameContainer->setToolTip(KxQ::plainToolTip(toolTip));
}

void FWEPaneFleetRobotWidget::nextAnimationStep()
{
  myAnimationStep = myAnimationStep >= IDLE_PICTURE_COUNT - 1 ? 0 : myAnimationStep + 1;
  if (myAnimationStep < idlePictures().size())
    myIdleLabel->setPixmap(idlePictures()[myAnimationStep]);
  update();
}

void FWEPaneFleetRobotWidget::updateDetailsVisibility()
{
  if (mySubRobotId == 0)
    return;
  const bool details = (myShowDetailsBitFields & 8) != 0;
  const bool icons = (myShowDetailsBitFields & 4) != 0;
  if (myCommIcon != nullptr)
  {
    myTemperatureIcon->setShowDetails(details && myHasTemp);
    myVoltageIcon->setShowDetails(details);
    myCommIcon->setVisible(icons);
    myVoltageIcon->setVisible(icons);
    myTemperatureIcon->setVisible(icons && myHasTemp);
    myIconsContainer->updateGeometry();
    myIconsContainer->adjustSize();
  }
  myStatusLabel->setVisible((myShowDetailsBitFields & 1) != 0);
  myModeLabel->setVisible((myShowDetailsBitFields & 2) != 0);
  updateGeometry();
  adjustSize();
  update();
}

// ---------------------------------------------------------------- grid

FWEPaneFleetRobotGrid::FWEPaneFleetRobotGrid(FWEPaneFleetUserPrefs *prefs, QWidget *parent)
    : QWidget(parent), myUserPrefsPtr(prefs), myRobotId(0), myIsRobotChanged(false), myTileCount(0),
      myRebuildCount(0), myIsRebuildPending(false), myIsProxyChanging(false), myProxyModel(nullptr),
      myGridPopupMenu(nullptr), myResetFilteringAction(nullptr), myShowDetailsBitFields(0)
{
  setObjectName(QStringLiteral("FWEPaneFleetRobotGrid"));
  resize(400, 104);
  setWindowTitle(tr("Form"));
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  myGridContainer = new QWidget(this);
  myGridContainer->setObjectName(QStringLiteral("containerRobotGrid"));
  auto *gridLayout = new QVBoxLayout(myGridContainer);
  gridLayout->setObjectName(QStringLiteral("verticalLayout_2"));
  gridLayout->setContentsMargins(0, 0, 0, 0);
  myListView = new QListView(myGridContainer);
  myListView->setObjectName(QStringLiteral("robotListView"));
  myListView->setFocusPolicy(Qt::StrongFocus);
  myListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  myListView->setFlow(QListView::LeftToRight);
  myListView->setWrapping(true);
  myListView->setResizeMode(QListView::Adjust);
  myListView->setSelectionRectVisible(true);
  gridLayout->addWidget(myListView);
  layout->addWidget(myGridContainer);
  myFilterContainer = new QWidget(this);
  myFilterContainer->setObjectName(QStringLiteral("containerFilter"));
  auto *filterLayout = new QHBoxLayout(myFilterContainer);
  filterLayout->setObjectName(QStringLiteral("horizontalLayout"));
  filterLayout->setSpacing(3);
  filterLayout->setContentsMargins(0, 3, 0, 0);
  myFilterIconLabel = new QLabel(myFilterContainer);
  myFilterIconLabel->setObjectName(QStringLiteral("filterIconLabel"));
  myFilterIconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  myFilterIconLabel->setMinimumSize(20, 0);
  myFilterLabel = new QLabel(myFilterContainer);
  KxQ::showAsPlainText(myFilterLabel);
  myFilterLabel->setObjectName(QStringLiteral("filterLabel"));
  myFilterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  myFilterLabel->setWordWrap(true);
  myFilterIconLabel->setBuddy(myFilterLabel);
  filterLayout->addWidget(myFilterIconLabel);
  filterLayout->addWidget(myFilterLabel, 1);
  layout->addWidget(myFilterContainer);
  init();
}

FWEPaneFleetRobotGrid::~FWEPaneFleetRobotGrid()
{
  qDeleteAll(myFilterEditors);
}

void FWEPaneFleetRobotGrid::init()
{
  myFilterIconLabel->setPixmap(
      KxQEnv::getIt()->pixmap(QStringLiteral("funnel.png"), QStringLiteral("base/")));
  myListView->setMinimumHeight(2 * myListView->frameWidth() + 30);
  myListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  myListView->setSelectionMode(QAbstractItemView::SingleSelection);
  myListView->setContextMenuPolicy(Qt::CustomContextMenu);
  myGridPopupMenu = new QMenu(this);
  createFilterActions();
  createShowDetailsActions();
  createWindowActions();
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT);
  setItemFields(myUserPrefsPtr.isNull() ? QStringList() : myUserPrefsPtr->detailFields(), false);
  connect(myListView, &QWidget::customContextMenuRequested, this,
          &FWEPaneFleetRobotGrid::onGridCustomContextMenuRequested);
  connect(myListView, &QAbstractItemView::doubleClicked, this,
          &FWEPaneFleetRobotGrid::onGridDoubleClicked);
  myFilterContainer->hide();
}

void FWEPaneFleetRobotGrid::createFilterActions()
{
  const char *const texts[] = {QT_TR_NOOP("Robot Name"), QT_TR_NOOP("Robot State"),
                               QT_TR_NOOP("Robot Substate")};
  for (int column = 1; column <= 3; ++column)
  {
    auto *action = new QAction(tr(texts[column - 1]), this);
    action->setProperty("Column", column);
    action->setIconVisibleInMenu(true);
    connect(action, &QAction::triggered, this, &FWEPaneFleetRobotGrid::onFilterAction);
    myFilterActions.insert(column, action);
  }
  myResetFilteringAction = new QAction(tr("Clear All Filters"), this);
  connect(myResetFilteringAction, &QAction::triggered, this,
          &FWEPaneFleetRobotGrid::onResetFilteringAction);
}

void FWEPaneFleetRobotGrid::createShowDetailsActions()
{
  struct Detail
  {
    int bit;
    const char *text;
    const char *field;
  };
  static const Detail details[] = {{1, QT_TR_NOOP("Status"), "Status"},
                                   {2, QT_TR_NOOP("Mode"), "Mode"},
                                   {4, QT_TR_NOOP("Icons"), "Icons"},
                                   {8, QT_TR_NOOP("Icon Details"), "Details"}};
  for (const Detail &detail : details)
  {
    auto *action = new QAction(tr(detail.text), this);
    action->setCheckable(true);
    action->setProperty("Field", detail.bit);
    action->setProperty("FieldName", QString::fromLatin1(detail.field));
    connect(action, &QAction::triggered, this, &FWEPaneFleetRobotGrid::onShowDetailsAction);
    myShowDetailsActions.insert(detail.bit, action);
  }
}

void FWEPaneFleetRobotGrid::createWindowActions()
{
  struct Window
  {
    QString format;
    const char *text;
    const char *icon;
  };
  const Window windows[] = {{FWEFileFormats::CONFIG_FORMAT, QT_TR_NOOP("Config"), "config.png"},
                            {FWEFileFormats::PORTALIS_FORMAT, QT_TR_NOOP("Portalis"), "zpq.png"}};
  for (const Window &window : windows)
  {
    auto *action = new QAction(
        KxQEnv::getIt()->icon(QString::fromLatin1(window.icon), QStringLiteral("connect/")),
        tr(window.text), this);
    action->setData(window.format);
    connect(action, &QAction::triggered, this, &FWEPaneFleetRobotGrid::onOpenFWEWindow);
    myWindowActions << action;
  }
}

void FWEPaneFleetRobotGrid::setRobotListData(int robotId, KxQSubRobotListData *robotList)
{
  if (myListView->selectionModel() != nullptr)
    disconnect(myListView->selectionModel(), nullptr, this, nullptr);
  if (robotId != myRobotId)
    myIsRobotChanged = true;
  myRobotId = robotId;
  myRobotListDataPtr = robotList;
  KxQSortFilterProxyModel *previous = myProxyModel;
  myProxyModel = new KxQSortFilterProxyModel(
      myUserPrefsPtr.isNull() ? nullptr
                              : static_cast<KxQHasSortFilterUserPrefs *>(myUserPrefsPtr.data()),
      this);
  myProxyModel->setDynamicSortFilter(true);
  myProxyModel->setSourceModel(robotList);
  // Rows a filter takes away deselect their tile: that is no choice of the
  // user. These run before the selection model's own handling.
  connect(myProxyModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this]() { myIsProxyChanging = true; });
  connect(myProxyModel, &QAbstractItemModel::rowsRemoved, this,
          [this]() { myIsProxyChanging = false; });
  connect(myProxyModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
          [this]() { myIsProxyChanging = true; });
  connect(myProxyModel, &QAbstractItemModel::layoutChanged, this,
          [this]() { myIsProxyChanging = false; });
  myListView->setModel(myProxyModel);
  if (previous != nullptr)
  {
    // The tiles of the old proxy go with it.
    myTileCount = 0;
    myIsRobotChanged = true;
    delete previous;
  }
  myProxyModel->sort(1, Qt::AscendingOrder);
  setInitialItemSize();
  connect(myProxyModel, &QAbstractItemModel::dataChanged, this,
          &FWEPaneFleetRobotGrid::onRobotListDataChanged);
  connect(myProxyModel, &QAbstractItemModel::rowsInserted, this,
          &FWEPaneFleetRobotGrid::onRobotsInserted);
  connect(myProxyModel, &QAbstractItemModel::rowsRemoved, this,
          &FWEPaneFleetRobotGrid::onRobotsRemoved);
  onRobotListDataChanged();
  createFilterEditors();
  connect(myListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FWEPaneFleetRobotGrid::onSelectionChanged);
  connect(myProxyModel, &KxQSortFilterProxyModel::filterChanged, this,
          &FWEPaneFleetRobotGrid::onFilterChanged);
  // A later binding with a list shows the grid again.
  myGridContainer->setVisible(robotList != nullptr && !myIsReleasing);
  updateFilterLabel();
  // The first slice in a turn of its own: the window that binds the list
  // as it opens has made and shown its panes in this one.
  scheduleNextSlice();
}

void FWEPaneFleetRobotGrid::scheduleRebuild()
{
  if (myIsRebuildPending)
    return;
  myIsRebuildPending = true;
  QTimer::singleShot(0, this,
                     [this]()
                     {
                       myIsRebuildPending = false;
                       rebuildTiles();
                     });
}

FWEPaneFleetRobotWidget *FWEPaneFleetRobotGrid::tileAt(int row) const
{
  if (myProxyModel == nullptr)
    return nullptr;
  return qobject_cast<FWEPaneFleetRobotWidget *>(
      myListView->indexWidget(myProxyModel->index(row, 0)));
}

bool FWEPaneFleetRobotGrid::releaseTiles()
{
  QElapsedTimer slice;
  slice.start();
  if (!myIsReleasing)
  {
    myIsReleasing = true;
    myGridContainer->hide();
  }
  const int rows = myProxyModel != nullptr ? myProxyModel->rowCount() : 0;
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex index = myProxyModel->index(row, 0);
    QWidget *tile = myListView->indexWidget(index);
    if (tile == nullptr)
      continue;
    if (slice.elapsed() >= RELEASE_SLICE_MSEC)
    {
      mergeFreedBlocks();
      return false;
    }
    // Out of the view's record first (it keeps a deleted index widget), and
    // deleted now, not with the rest later.
    myListView->setIndexWidget(index, nullptr);
    delete tile;
    myTileCount = std::max(0, myTileCount - 1);
  }
  mergeFreedBlocks();
  myTileCount = 0;
  return true;
}

void FWEPaneFleetRobotGrid::keepTiles()
{
  if (!myIsReleasing)
    return;
  myIsReleasing = false;
  myGridContainer->setVisible(!myRobotListDataPtr.isNull());
  scheduleRebuild();
}

void FWEPaneFleetRobotGrid::setSliceHook(int tilesPerSlice, std::function<void()> afterSlice)
{
  mySliceTiles = tilesPerSlice;
  myAfterSlice = std::move(afterSlice);
}

void FWEPaneFleetRobotGrid::rebuildTiles()
{
  // Tiles going with their window are not made again.
  if (myIsReleasing)
    return;
  if (myRobotListDataPtr.isNull())
  {
    myGridContainer->hide();
    return;
  }
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  ++myRebuildCount;
  const bool listBlocked = myListView->blockSignals(true);
  const bool selectionBlocked = myListView->selectionModel()->blockSignals(true);
  bool isPartial = false;
  if (myIsRobotChanged || myProxyModel->rowCount() != myTileCount)
  {
    // A tile already showing the robot of its row under the same central
    // server stays: a new one would be the same. Only the others are
    // remade.
    const bool keepTiles = !myIsRobotChanged;
    myIsRobotChanged = false;
    std::vector<bool> kept(size_t(myProxyModel->rowCount()), false);
    for (int row = 0; row < myProxyModel->rowCount(); ++row)
    {
      const QModelIndex index = myProxyModel->index(row, 0);
      QWidget *old = myListView->indexWidget(index);
      if (old == nullptr)
        continue;
      auto *tile = qobject_cast<FWEPaneFleetRobotWidget *>(old);
      if (keepTiles && tile != nullptr && index.isValid() &&
          tile->sourceIndex() == myProxyModel->mapToSource(index) && tile->sourceIndex().isValid())
      {
        kept[size_t(row)] = true;
        continue;
      }
      myListView->setIndexWidget(index, nullptr);
      old->deleteLater();
    }
    myTileCount = 0;
    // A large fleet's tiles are made a slice at a time, the event loop
    // turning between: a thousand at once held the GUI thread for seconds.
    QElapsedTimer slice;
    slice.start();
    QSize made = myTileSize;
    int madeInSlice = 0;
    for (int row = 0; row < myProxyModel->rowCount(); ++row)
    {
      const QModelIndex index = myProxyModel->index(row, 0);
      const QModelIndex source = myProxyModel->mapToSource(index);
      if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid() == true", UNIT) ||
          !KXQ_ASSERT_TEXT(source.isValid(), "modelIndex.isValid() == true", UNIT))
        continue;
      if (!kept[size_t(row)])
      {
        // A test's count replaces the time: a slow machine makes as many.
        const bool isSliceFull =
            mySliceTiles > 0 ? madeInSlice >= mySliceTiles : slice.elapsed() >= MAKE_SLICE_MSEC;
        if (isSliceFull)
        {
          isPartial = true;
          continue;
        }
        ++madeInSlice;
        // Made in the view's viewport, where the view puts its index
        // widgets: not moved there, and so not styled twice.
        auto *tile =
            new FWEPaneFleetRobotWidget(myRobotListDataPtr.data(), myRobotId,
                                        myShowDetailsBitFields, source, myListView->viewport());
        myListView->setIndexWidget(index, tile);
        made = made.expandedTo(tile->sizeHint());
      }
      ++myTileCount;
    }
    if (isPartial)
      // The items grow with the tiles of each slice: laid out at their
      // size as they come, they are not all resized once the last is made.
      setTileSize(made, false);
  }
  myListView->setCurrentIndex(QModelIndex());
  myListView->selectionModel()->blockSignals(selectionBlocked);
  myListView->blockSignals(listBlocked);
  if (isPartial)
  {
    scheduleNextSlice();
    if (myAfterSlice)
      myAfterSlice();
    return;
  }
  const QString selected = mySelectedRobotName;
  mySelectedRobotName.clear();
  setSelectedRobot(selected);
  mySelectedRobotName = selected;
  // Every tile is made with the details shown now, and takes a change of
  // them at once (updateTileDetails): only the size is checked.
  setTileSize(fittingTileSize(), false);
}

void FWEPaneFleetRobotGrid::scheduleNextSlice()
{
  if (myIsRebuildPending)
    return;
  myIsRebuildPending = true;
  QTimer::singleShot(NEXT_SLICE_MSEC, this,
                     [this]()
                     {
                       myIsRebuildPending = false;
                       rebuildTiles();
                     });
}

QSize FWEPaneFleetRobotGrid::fittingTileSize() const
{
  // The widest tile, and the height of the last.
  int width = LEAST_TILE_WIDTH;
  int height = LEAST_TILE_HEIGHT;
  const int rows = myProxyModel != nullptr ? myProxyModel->rowCount() : 0;
  for (int i = 0; i < rows; ++i)
  {
    // A row whose tile is still to be made (a large fleet's come a slice
    // at a time) is measured once it is.
    FWEPaneFleetRobotWidget *tile = tileAt(i);
    if (tile == nullptr)
      continue;
    const QSize hint = tile->sizeHint();
    width = qMax(width, hint.width());
    height = hint.height();
  }
  return QSize(width, height);
}

void FWEPaneFleetRobotGrid::setTileSize(const QSize &size, bool isLaidOutNow)
{
  if (size == myTileSize && !isLaidOutNow)
    return;
  myTileSize = size;
  QAbstractItemDelegate *old = myListView->itemDelegate();
  myListView->setItemDelegate(new FWESizeHintDelegate(size.width(), size.height(), myListView));
  if (old != nullptr && old->parent() == myListView)
    old->deleteLater();
  if (!isLaidOutNow)
    return;
  myListView->updateGeometry();
  myListView->doItemsLayout();
}

void FWEPaneFleetRobotGrid::updateTileDetails(int row)
{
  if (myProxyModel == nullptr)
    return;
  if (row >= 0)
  {
    FWEPaneFleetRobotWidget *tile = tileAt(row);
    if (KXQ_ASSERT_TEXT(tile != nullptr, "index.isValid() == true", UNIT))
      tile->setShowDetails(myShowDetailsBitFields);
    return;
  }
  const int rows = myProxyModel->rowCount();
  for (int i = 0; i < rows; ++i)
    if (FWEPaneFleetRobotWidget *tile = tileAt(i))
      tile->setShowDetails(myShowDetailsBitFields);
  setTileSize(fittingTileSize(), true);
}

void FWEPaneFleetRobotGrid::setInitialItemSize()
{
  myTileSize = QSize();
  setTileSize(QSize(LEAST_TILE_WIDTH, LEAST_TILE_HEIGHT), false);
}

QString FWEPaneFleetRobotGrid::displayNameOfSourceRow(int row) const
{
  if (myRobotListDataPtr.isNull() || row < 0)
    return QString();
  return myRobotListDataPtr->index(row, 0).data(DISPLAY_NAME_ROLE).toString();
}

void FWEPaneFleetRobotGrid::onSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT(myListView->selectionModel() != nullptr,
                       "ui->robotListView->selectionModel() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  if (myIsProxyChanging)
    return;
  const QModelIndexList selected = myListView->selectionModel()->selectedIndexes();
  QString name;
  if (!selected.isEmpty())
    name = displayNameOfSourceRow(myProxyModel->mapToSource(selected.first()).row());
  else if (!mySelectedRobotName.isEmpty())
  {
    // A filter that hides the selected robot keeps it selected: its tile is
    // selected again when it shows.
    const int row = myRobotListDataPtr->findIndex(mySelectedRobotName);
    if (row >= 0 && !myProxyModel->mapFromSource(myRobotListDataPtr->index(row, 0)).isValid())
      return;
  }
  if (name == mySelectedRobotName)
    return;
  mySelectedRobotName = name;
  emit selectedRobotChanged(name);
  KxQEnv *env = KxQEnv::getIt();
  const int id = name.isEmpty() ? 0 : env->subRobotId(name, myRobotId);
  env->setCurrentRobotId(id != 0 ? id : myRobotId);
}

void FWEPaneFleetRobotGrid::setSelectedRobot(const QString &robotName)
{
  QItemSelectionModel *selection = myListView->selectionModel();
  if (!KXQ_ASSERT_TEXT(selection != nullptr, "ui->robotListView->selectionModel() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  if (selection->hasSelection() && robotName == mySelectedRobotName)
    return;
  for (int row = 0; row < myRobotListDataPtr->rowCount(); ++row)
  {
    if (displayNameOfSourceRow(row) != robotName)
      continue;
    const QModelIndex indexToSelect =
        myProxyModel->mapFromSource(myRobotListDataPtr->index(row, 0));
    if (!indexToSelect.isValid())
    {
      // Hidden by a filter: the name stays, the tile is selected again
      // when it shows.
      return;
    }
    mySelectedRobotName = robotName;
    myListView->setCurrentIndex(indexToSelect);
    return;
  }
  myListView->setCurrentIndex(QModelIndex());
  selection->clearSelection();
}

void FWEPaneFleetRobotGrid::onGridDoubleClicked(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  emit robotDoubleClicked(displayNameOfSourceRow(myProxyModel->mapToSource(index).row()));
}

void FWEPaneFleetRobotGrid::buildGridPopupMenu(const QPoint &pos)
{
  if (!KXQ_ASSERT_TEXT(myGridPopupMenu != nullptr, "myGridPopupMenu != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  myGridPopupMenu->clear();
  for (QAction *action : myWindowActions)
    myGridPopupMenu->addAction(action);
  myGridPopupMenu->addSeparator();
  updateShowDetailsActions();
  QMenu *details = myGridPopupMenu->addMenu(tr("Show Details"));
  details->setObjectName(QStringLiteral("ShowDetailsPopupMenu"));
  for (int bit : {4, 1, 2, 8})
    details->addAction(myShowDetailsActions.value(bit));
  QMenu *filters = myGridPopupMenu->addMenu(tr("Filter By"));
  const QIcon funnel = KxQEnv::getIt()->icon(QStringLiteral("funnel.png"), QStringLiteral("base/"));
  for (QAction *action : myFilterActions)
  {
    action->setProperty("Position", pos);
    action->setIcon(myProxyModel->isColumnFiltered(action->property("Column").toInt()) ? funnel
                                                                                       : QIcon());
    filters->addAction(action);
  }
  if (myProxyModel->isFilterActive())
  {
    myGridPopupMenu->addSeparator();
    myGridPopupMenu->addAction(myResetFilteringAction);
  }
}

void FWEPaneFleetRobotGrid::onGridCustomContextMenuRequested(const QPoint &pos)
{
  buildGridPopupMenu(pos);
  myGridPopupMenu->popup(myListView->mapToGlobal(pos));
}

void FWEPaneFleetRobotGrid::createFilterEditors()
{
  qDeleteAll(myFilterEditors);
  myFilterEditors.clear();
  if (myProxyModel == nullptr)
    return;
  QStringList states;
  for (int status = 1; status <= 8; ++status)
    states << KxQMainStatus::statusText(status);
  QStringList substates;
  for (int status = 1; status <= 11; ++status)
    substates << KxQMainStatus::subStatusText(status);
  myFilterEditors.insert(
      1, new FWETextFilterEditor(myProxyModel, 1, tr("Robot Names To Display"), QRegExp::Wildcard));
  myFilterEditors.insert(2,
                         new FWEListFilterEditor(myProxyModel, 2, tr("States To Display"), states));
  myFilterEditors.insert(
      3, new FWEListFilterEditor(myProxyModel, 3, tr("Substates To Display"), substates));
}

void FWEPaneFleetRobotGrid::onFilterAction()
{
  auto *action = qobject_cast<QAction *>(sender());
  if (action == nullptr)
    return;
  FWEFilterEditorBase *editor = myFilterEditors.value(action->property("Column").toInt(), nullptr);
  if (editor == nullptr)
    return;
  QMenu *menu = editor->createMenu(this);
  menu->popup(myListView->viewport()->mapToGlobal(action->property("Position").toPoint()));
}

void FWEPaneFleetRobotGrid::updateFilterLabel()
{
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  myFilterLabel->setText(myProxyModel->filterDescription());
  myFilterContainer->setVisible(myProxyModel->isFilterActive());
}

void FWEPaneFleetRobotGrid::onFilterChanged()
{
  updateFilterLabel();
  scheduleRebuild();
}

void FWEPaneFleetRobotGrid::resetFiltering()
{
  if (KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    myProxyModel->clearAllFilters();
}

void FWEPaneFleetRobotGrid::onResetFilteringAction()
{
  resetFiltering();
}

void FWEPaneFleetRobotGrid::onRobotListDataChanged(const QModelIndex &first, const QModelIndex &)
{
  if (myProxyModel != nullptr && first.isValid() && myProxyModel->isFilterActive())
  {
    myProxyModel->invalidate();
    if (myProxyModel->rowCount() != myTileCount)
      scheduleRebuild();
  }
  myListView->viewport()->update();
}

void FWEPaneFleetRobotGrid::onRobotsInserted()
{
  scheduleRebuild();
}
void FWEPaneFleetRobotGrid::onRobotsRemoved()
{
  scheduleRebuild();
}

void FWEPaneFleetRobotGrid::onOpenFWEWindow()
{
  auto *action = qobject_cast<QAction *>(sender());
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(mySelectedRobotName),
                       "!KxQ::isStringEmpty(mySelectedRobotName)", UNIT) ||
      !KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  const int row = myRobotListDataPtr->findIndex(mySelectedRobotName);
  if (row < 0)
    return;
  const QString server = myRobotListDataPtr->robotServerInfo(row).fullServerHostName();
  if (server.isEmpty())
    return;
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    main->addRemoteEditSpecialWindow(server, action->data().toString());
}

void FWEPaneFleetRobotGrid::setItemFields(const QStringList &fields, bool isRefresh)
{
  myShowDetailsBitFields = 0;
  if (!fields.isEmpty())
  {
    for (QAction *action : myShowDetailsActions)
      if (fields.contains(action->property("FieldName").toString()))
        myShowDetailsBitFields |= action->property("Field").toInt();
    qDebug() << "FWEPaneFleetRobotGrid::setItemFields myShowDetailsBitFields ="
             << myShowDetailsBitFields;
  }
  if (isRefresh)
  {
    updateShowDetailsActions();
    updateTileDetails(-1);
  }
}

QStringList FWEPaneFleetRobotGrid::selectedDetailFields() const
{
  QStringList fields;
  for (QAction *action : myShowDetailsActions)
    if ((myShowDetailsBitFields & action->property("Field").toInt()) != 0)
      fields << action->property("FieldName").toString();
  return fields;
}

void FWEPaneFleetRobotGrid::onShowDetailsAction()
{
  auto *action = qobject_cast<QAction *>(sender());
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  const int bit = action->property("Field").toInt();
  if (action->isChecked())
    myShowDetailsBitFields |= bit;
  else
    myShowDetailsBitFields &= ~bit;
  if (!myUserPrefsPtr.isNull())
    myUserPrefsPtr->setDetailFields(selectedDetailFields());
  updateTileDetails(-1);
}

void FWEPaneFleetRobotGrid::updateShowDetailsActions()
{
  for (QAction *action : myShowDetailsActions)
    action->setChecked((myShowDetailsBitFields & action->property("Field").toInt()) != 0);
  QAction *iconDetails = myShowDetailsActions.value(8);
  const bool hasIcons = (myShowDetailsBitFields & 4) != 0;
  iconDetails->setEnabled(hasIcons);
  if (!hasIcons)
    iconDetails->setChecked(false);
}
