#include "FWEFleet/FWEPaneStatistics.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQArgModel/KxQArgSearchProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWEPaneStatistics";
}

// ---------------------------------------------------------------- preferences

FWEPaneStatisticsUserPrefs::FWEPaneStatisticsUserPrefs(bool isRead, QObject *parent,
                                                       const char *name)
    : KxQUserPrefs(parent, name)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEPaneStatisticsUserPrefs::~FWEPaneStatisticsUserPrefs() = default;
bool FWEPaneStatisticsUserPrefs::setPrefs(const KxQUserPrefs *)
{
  return false;
}

KxQUserPrefs *FWEPaneStatisticsUserPrefs::clone()
{
  auto *copy = new FWEPaneStatisticsUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEPaneStatisticsUserPrefs::createDefault()
{
  return new FWEPaneStatisticsUserPrefs(false);
}

QString FWEPaneStatisticsUserPrefs::settingsGroup()
{
  return QStringLiteral("Fleet/PaneStatistics");
}
void FWEPaneStatisticsUserPrefs::doSaveState(QSettings *) {}
void FWEPaneStatisticsUserPrefs::doReadState(QSettings *) {}

// ---------------------------------------------------------------- widget

FWEPaneStatisticsWidget::FWEPaneStatisticsWidget(QObject *, QWidget *parent)
    : QWidget(parent), myFindLineEdit(nullptr), myDataStoreTreeView(nullptr)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEPaneStatisticsWidget"));
  resize(400, 300);
  setWindowTitle(tr("Form"));
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(0, 0, 0, 0);
  myContainer = new QWidget(this);
  myContainer->setObjectName(QStringLiteral("statisticsContainerWidget"));
  layout->addWidget(myContainer);
  createWidgets();
}

FWEPaneStatisticsWidget::~FWEPaneStatisticsWidget() = default;

void FWEPaneStatisticsWidget::createWidgets()
{
  auto *layout = new QVBoxLayout(myContainer);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *row = new QWidget(myContainer);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto *label = new KxQLabel(tr("Find:"), this);
  QPalette palette = label->palette();
  palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::darkBlue));
  label->setPalette(palette);
  rowLayout->addWidget(label, 0, Qt::AlignLeft);
  myFindLineEdit = new KxQLineEdit(row, nullptr, 0);
  rowLayout->addWidget(myFindLineEdit);
  layout->addWidget(row);
  connect(this, &FWEPaneStatisticsWidget::findText, this, &FWEPaneStatisticsWidget::handleFindText);
  connect(myFindLineEdit, &QLineEdit::textChanged, this,
          &FWEPaneStatisticsWidget::handleSearchTextChanged);
  myDataStoreTreeView = new KxQArgTreeView(this);
  layout->addWidget(myDataStoreTreeView);
}

void FWEPaneStatisticsWidget::setRobotId(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myDataStoreTreeView != nullptr, "myDataStoreTreeView != NULL", UNIT))
    return;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQDataStoreData *data = toolkit != nullptr ? toolkit->getDataStoreData() : nullptr;
  // Each binding makes a new proxy; the previous one goes with it.
  KxQArgSearchProxyModel *previous = mySearchProxyModel.data();
  mySearchProxyModel = new KxQArgSearchProxyModel(this);
  mySearchProxyModel->setCategoryFilter(QStringList() << QStringLiteral("Queuing Statistics"),
                                        false);
  mySearchProxyModel->setSourceModel(data);
  myDataStoreTreeView->setModel(mySearchProxyModel.data());
  delete previous;
  QHeaderView *header = myDataStoreTreeView->header();
  if (data != nullptr && header != nullptr)
  {
    header->setStretchLastSection(false);
    for (int i = 0; i < header->count(); ++i)
      header->setSectionResizeMode(i, i == 8 ? QHeaderView::Stretch : QHeaderView::Interactive);
    header->setSectionsMovable(false);
    myDataStoreTreeView->setSortingEnabled(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionResized, myDataStoreTreeView,
            &KxQArgTreeView::onSectionResized, Qt::UniqueConnection);
  }
  if (data != nullptr)
    for (int column : {1, 2, 9, 3, 5, 6, 7})
      myDataStoreTreeView->hideColumn(column);
  mySearchProxyModel->setHeaderData(0, Qt::Horizontal, tr("Data"), Qt::EditRole);
  if (data != nullptr)
    expandTopLevel();
}

void FWEPaneStatisticsWidget::expandTopLevel()
{
  if (!KXQ_ASSERT_TEXT(myDataStoreTreeView != nullptr && myDataStoreTreeView->model() != nullptr,
                       "(myDataStoreTreeView != NULL) && (myDataStoreTreeView->model() != NULL)",
                       UNIT))
    return;
  QAbstractItemModel *model = myDataStoreTreeView->model();
  myDataStoreTreeView->collapseAll();
  for (int row = 0; row < model->rowCount(); ++row)
  {
    const QModelIndex index = model->index(row, 0);
    if (model->hasChildren(index))
      myDataStoreTreeView->expand(index);
  }
}

void FWEPaneStatisticsWidget::handleSearchTextChanged(const QString &text)
{
  repaint();
  emit findText(text, 1231, false);
}

void FWEPaneStatisticsWidget::handleFindText(const QString &subString, int, bool)
{
  if (myDataStoreTreeView == nullptr || mySearchProxyModel.isNull())
    return;
  mySearchProxyModel->setSearchText(subString);
  if (subString.isEmpty())
    expandTopLevel();
  else
    myDataStoreTreeView->expandAll();
}

// ---------------------------------------------------------------- pane

FWEPaneStatistics::FWEPaneStatistics(QWidget *fleetWindow, QWidget *parent)
    : FWEMainSplitterPane(fleetWindow, parent, nullptr), myPaneRobotId(0)
{
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    myUserPrefsPtr = qobject_cast<FWEPaneStatisticsUserPrefs *>(main->userPrefsOfType(15));
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  myStatisticsWidget = new FWEPaneStatisticsWidget(this, this);
  layout->addWidget(myStatisticsWidget);
}

FWEPaneStatistics::~FWEPaneStatistics() = default;
FWEPaneStatisticsUserPrefs *FWEPaneStatistics::userPrefs()
{
  return myUserPrefsPtr.data();
}
void FWEPaneStatistics::setInitialFocus() {}

void FWEPaneStatistics::setRobotId(int robotId)
{
  myPaneRobotId = robotId;
  myStatisticsWidget->setRobotId(robotId);
}
