#include "KxQArgView/KxQConfigTabBox.h"

#include "KxQArgModel/KxQArgDisplay.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQGui/KxQWidgetTurns.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQAbstractIdentityProxyModel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQConfigTabBox";
const QString DEBUG_CATEGORY = QStringLiteral("Debug");

KxQRobotStatusData *statusDataOf(KxQConfigData *data)
{
  if (data == nullptr || data->robotId() == 0)
    return nullptr;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(data->robotId());
  return toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
}
} // namespace

KxQConfigTabBox::KxQConfigTabBox(int priorityLevel, KxQConfigData *configData,
                                 KxQConfigUserPrefs *prefs,
                                 KxQAbstractIdentityProxyModel *undoProxyModel, QWidget *parent)
    : QWidget(parent), myPriorityLevel(priorityLevel), myPrefs(prefs),
      myIsExtraPrioritySelected(false), myCurrentTabIndex(-1), myUndoProxyModel(undoProxyModel),
      myCurrentConfigBox2(nullptr)
{
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  myTabWidget = new KxQTabWidget(this, nullptr, Qt::WindowFlags());
  layout->addWidget(myTabWidget);
  connect(myTabWidget, &QTabWidget::currentChanged, this,
          &KxQConfigTabBox::handleCurrentTabChanged);

  const QString level = KxQArgDisplay::getIt()->priorityText(priorityLevel) +
                        (priorityLevel < 5 ? QStringLiteral("+") : QString());
  myPriorityCheckBox = new KxQCheckBox(tr("Show %1 Parameters").arg(level), myTabWidget);
  myPriorityCheckBox->setObjectName(QStringLiteral("PriorityCheckBox"));
  connect(myPriorityCheckBox, &QCheckBox::toggled, this,
          &KxQConfigTabBox::handlePriorityCheckBoxToggled);
  QVBoxLayout *overlay = new QVBoxLayout(myTabWidget);
  overlay->setContentsMargins(2, 2, 2, 2);
  QHBoxLayout *row = new QHBoxLayout();
  row->setContentsMargins(2, 2, 2, 2);
  row->addStretch();
  row->addWidget(myPriorityCheckBox);
  overlay->addLayout(row);
  overlay->addStretch();

  myCurrentTabIcon =
      QIcon(KxQEnv::getIt()->pixmap(QStringLiteral("currentTab.png"), QStringLiteral("config/")));
  setConfigData(configData);
}

KxQConfigTabBox::~KxQConfigTabBox()
{
  // The tab widget outlives this part of the tab box.
  disconnect(myTabWidget, nullptr, this, nullptr);
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
    disconnect(box, nullptr, this, nullptr);
}

KxQConfigBox2 *KxQConfigTabBox::boxOf(const QString &categoryName) const
{
  return myCategoryToConfigBoxMap.value(categoryName, nullptr);
}

void KxQConfigTabBox::findText(const QString &subString, int flags)
{
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
    box->findText(subString, flags);
}

int KxQConfigTabBox::maxShownPriorityOf(const QString &categoryName) const
{
  KxQConfigBox2 *box = boxOf(categoryName.isEmpty() ? DEBUG_CATEGORY : categoryName);
  return box != nullptr ? box->maxShownPriority() : -1;
}

KxQAbstractIdentityProxyModel *KxQConfigTabBox::newUndoProxyModel()
{
  if (myUndoProxyModel == nullptr)
    return nullptr;
  KxQAbstractIdentityProxyModel *copy = myUndoProxyModel->clone();
  if (copy != nullptr)
    copy->setParent(myTabWidget);
  return copy;
}

void KxQConfigTabBox::setConfigData(KxQConfigData *data)
{
  if (data == myConfigDataPtr.data())
    return;
  if (myConfigDataPtr != nullptr)
  {
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
    if (KxQRobotStatusData *status = statusDataOf(myConfigDataPtr))
      disconnect(status, nullptr, this, nullptr);
  }
  myConfigDataPtr = data;
  const bool wasSelected = myIsExtraPrioritySelected;
  if (data != nullptr)
  {
    if (data->connectInitialized(this, SLOT(handleInitialized()), nullptr))
      handleInitialized();
    if (KxQRobotStatusData *status = statusDataOf(data))
    {
      disconnect(status, nullptr, this, nullptr);
      connect(status, &KxQRobotStatusData::configAboutToRestart, this,
              &KxQConfigTabBox::handleConfigAboutToRestart);
      connect(status, &KxQRobotStatusData::startupChanged, this,
              &KxQConfigTabBox::handleStartupChanged);
    }
  }
  int widest = 0;
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
  {
    box->setConfigData(data);
    widest = qMax(widest, box->sectionListWidth());
  }
  if (widest > 0)
    for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
      box->setSectionListMinimumWidth(widest);
  myPriorityCheckBox->setChecked(wasSelected);
  myIsExtraPrioritySelected = wasSelected;
}

void KxQConfigTabBox::handleInitialized()
{
  if (!KXQ_ASSERT((myConfigDataPtr) && (myTabWidget != NULL), UNIT))
    return;
  KxQConfigData *data = myConfigDataPtr;
  connect(data, &KxQConfigData::configChanged, this, &KxQConfigTabBox::handleConfigChanged,
          Qt::UniqueConnection);
  QStringList tabNames;
  {
    std::lock_guard<KxQDataSubject> guard(*data);
    const QStringList names = data->categoryNames();
    // A new box measures all rows of its category: for a large
    // configuration one box is made a loop turn, and the tabs follow.
    const bool isInTurns = KxQConfigBox2::isBuiltInTurns(data);
    for (QString category : names)
    {
      if (category.isEmpty())
        category = DEBUG_CATEGORY;
      if (KxQConfigBox2 *box = boxOf(category))
      {
        box->setConfigData(data);
        continue;
      }
      KxQConfigBox2 *box = new KxQConfigBox2(category, 3, false, data, myPrefs, newUndoProxyModel(),
                                             myTabWidget, nullptr);
      myCategoryToConfigBoxMap.insert(category, box);
      box->setConfigData(data);
      if (isInTurns)
      {
        QPointer<KxQConfigData> guarded(data);
        KxQWidgetTurns::add(this,
                            [this, guarded]
                            {
                              if (guarded != nullptr && guarded == myConfigDataPtr &&
                                  guarded->isInitialized())
                                handleInitialized();
                            });
        return;
      }
    }
    if (!myCategoryToConfigBoxMap.isEmpty())
    {
      if (KxQConfigBox2 *all = boxOf(QString()))
        all->setConfigData(data);
    }
    else
    {
      KxQConfigBox2 *all =
          new KxQConfigBox2(QString(), 3, true, data, myPrefs, nullptr, myTabWidget, nullptr);
      myCategoryToConfigBoxMap.insert(QString(), all);
      all->setConfigData(data);
    }
    tabNames = data->categoryNames();
    if (!tabNames.contains(DEBUG_CATEGORY) && boxOf(DEBUG_CATEGORY) != nullptr)
      tabNames << DEBUG_CATEGORY;
  }
  const bool wasBlocked = myTabWidget->blockSignals(true);
  KxQ::sortNatural(tabNames);
  static const char *const known[] = {QT_TR_NOOP("Robot Interface"), QT_TR_NOOP("Robot Operation"),
                                      QT_TR_NOOP("Robot Physical"),  QT_TR_NOOP("Dominor"),
                                      QT_TR_NOOP("Security"),        QT_TR_NOOP("Debug")};
  for (const QString &name : tabNames)
  {
    KxQConfigBox2 *box = boxOf(name);
    if (box == nullptr)
      continue;
    QString title;
    for (const char *k : known)
      if (name == QLatin1String(k))
        title = tr(k);
    if (title.isEmpty())
    {
      qDebug() << "KxQConfigTabBox::handleInitialized()"
               << "unexpected config category =" << name;
      // A tab without text cannot be told from the others: the robot's own
      // name of the category.
      title = name;
    }
    const int existing = myTabWidget->indexOf(box);
    if (existing >= 0)
      myTabWidget->removeTab(existing);
    myTabWidget->addTab(box, title);
  }
  if (myTabWidget->count() == 0)
  {
    if (KxQConfigBox2 *all = boxOf(QString()))
      myTabWidget->addTab(all, tr("All"));
  }
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
  {
    connect(box, &KxQConfigBox2::splitterMoved, this, &KxQConfigTabBox::handleSplitterMoved,
            Qt::UniqueConnection);
    connect(box, &KxQConfigBox2::priorityChanged, this, &KxQConfigTabBox::handlePriorityChanged,
            Qt::UniqueConnection);
    connect(box, &KxQConfigBox2::parameterErrorHighlighted, this,
            &KxQConfigTabBox::onParameterErrorHighlighted, Qt::UniqueConnection);
    connect(box, &KxQConfigBox2::searchResultsSelectedChanged, this,
            &KxQConfigTabBox::onSearchResultsSelectedChanged, Qt::UniqueConnection);
  }
  if (myRememberedTabTitle.isEmpty())
  {
    if (myPrefs != nullptr && myPrefs->isRestoreDialogSettings())
    {
      const QString category = myPrefs->getCategory();
      if (category.isEmpty())
      {
        selectTabOfCategory(QStringLiteral("Robot Interface"));
      }
      else if (KxQConfigBox2 *box = boxOf(category))
      {
        const int i = myTabWidget->indexOf(box);
        if (i >= 0)
        {
          myTabWidget->setCurrentIndex(i);
          activateBox(i, box);
        }
      }
    }
    else
    {
      selectTabOfCategory(QStringLiteral("Robot Interface"));
    }
  }
  else
  {
    KxQConfigBox2 *box = boxOf(myRememberedTabTitle);
    const int i = box != nullptr ? myTabWidget->indexOf(box) : -1;
    if (box == nullptr)
      qDebug() << "KxQConfigTabBox::setConfigData() cannot find tab for" << myRememberedTabTitle;
    if (i >= 0)
    {
      myTabWidget->setCurrentWidget(box);
      box->setActive(true);
      myTabWidget->setCurrentIndex(i);
      setCurrentTabIcon(i);
      myCurrentConfigBox2 = box;
    }
  }
  myTabWidget->blockSignals(wasBlocked);
  handleConfigChanged();
  setEnabled(true);
}

void KxQConfigTabBox::handleConfigChanged()
{
  qDebug() << "KxQConfigTabBox::handleConfigChanged()";
}

void KxQConfigTabBox::setCurrentTabIcon(int tabIndex)
{
  if (myCurrentTabIndex >= 0 && myCurrentTabIndex < myTabWidget->count())
    myTabWidget->setTabIcon(myCurrentTabIndex, myEmptyIcon);
  myCurrentTabIndex = tabIndex;
  myTabWidget->setTabIcon(tabIndex, myCurrentTabIcon);
}

void KxQConfigTabBox::selectTabOfCategory(const QString &categoryName)
{
  KxQConfigBox2 *box = boxOf(categoryName);
  if (box == nullptr && !myCategoryToConfigBoxMap.isEmpty())
    box = myCategoryToConfigBoxMap.first();
  if (box == nullptr)
    return;
  box->setActive(true);
  myTabWidget->setCurrentWidget(box);
  setCurrentTabIcon(myTabWidget->indexOf(box));
  myCurrentConfigBox2 = box;
}

void KxQConfigTabBox::activateBox(int tabIndex, KxQConfigBox2 *box)
{
  box->setActive(true);
  setCurrentTabIcon(tabIndex);
  myCurrentConfigBox2 = box;
}

void KxQConfigTabBox::handleCurrentTabChanged(int index)
{
  if (myTabWidget == nullptr)
    return;
  if (myCurrentTabIndex >= 0 && myCurrentTabIndex < myTabWidget->count())
    myTabWidget->setTabIcon(myCurrentTabIndex, myEmptyIcon);
  myCurrentTabIndex = -1;
  KxQConfigBox2 *configBox = qobject_cast<KxQConfigBox2 *>(myTabWidget->widget(index));
  if (!KXQ_ASSERT(configBox != NULL, UNIT))
  {
    qDebug() << "KxQConfigTabBox::handleCurrentTabChanged()"
             << "null box for index =" << index
             << "robot =" << (myConfigDataPtr != nullptr ? myConfigDataPtr->robotId() : 0);
    return;
  }
  if (myPrefs != nullptr)
    myPrefs->setCategory(configBox->categoryName());
  activateBox(index, configBox);
}

void KxQConfigTabBox::handlePriorityCheckBoxToggled(bool isOn)
{
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
  {
    const bool wasBlocked = box->priorityCheckBox()->blockSignals(true);
    box->priorityCheckBox()->setChecked(isOn);
    box->priorityCheckBox()->blockSignals(wasBlocked);
    box->handlePriorityCheckBoxToggled(isOn);
  }
  myIsExtraPrioritySelected = isOn;
  emit priorityChanged(isOn);
}

void KxQConfigTabBox::handlePriorityChanged(bool isOn)
{
  emit priorityChanged(isOn);
}

void KxQConfigTabBox::handleSplitterMoved(int, int)
{
  KxQConfigBox2 *source = qobject_cast<KxQConfigBox2 *>(sender());
  if (source == nullptr)
    return;
  const QList<int> sizes = source->splitterSizes();
  for (KxQConfigBox2 *box : myCategoryToConfigBoxMap)
  {
    if (box == source)
      continue;
    const bool wasBlocked = box->blockSignals(true);
    box->setSplitterSizes(sizes);
    box->blockSignals(wasBlocked);
  }
}

void KxQConfigTabBox::onParameterErrorHighlighted(QString categoryName)
{
  if (!KXQ_ASSERT((myTabWidget != NULL) && !KxQ::isStringEmpty(categoryName), UNIT))
    return;
  auto iter = myCategoryToConfigBoxMap.find(categoryName);
  if (!KXQ_ASSERT(iter != myCategoryToConfigBoxMap.end(), UNIT))
    return;
  KxQConfigBox2 *configBox = iter.value();
  if (!KXQ_ASSERT(configBox != NULL, UNIT))
    return;
  myTabWidget->setCurrentWidget(configBox);
}

void KxQConfigTabBox::onSearchResultsSelectedChanged(QModelIndex index, QString categoryName,
                                                     QString sectionName)
{
  if (categoryName.isEmpty())
    return;
  KxQConfigBox2 *box = boxOf(categoryName);
  const int i = box != nullptr ? myTabWidget->indexOf(box) : -1;
  if (i < 0)
    return;
  myTabWidget->setCurrentIndex(i);
  activateBox(i, box);
  box->selectIndex(index, sectionName);
}

void KxQConfigTabBox::selectParameter(const QString &name, const QString &userText,
                                      const QString &paramPathText)
{
  KxQConfigData *data = myConfigDataPtr;
  if (data == nullptr || myTabWidget == nullptr)
    return;
  QString category;
  {
    std::lock_guard<KxQDataSubject> guard(*data);
    if (!data->findArgIndex(userText, QString()).isValid())
      return;
    const QStringList path = paramPathText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!KXQ_ASSERT_TEXT(path.length() > 0, "pathList.length() > 0", UNIT))
      return;
    const QModelIndex first = data->findArgIndex(path.first(), QString());
    if (!first.isValid())
      return;
    category = first.sibling(first.row(), 0).data().toString();
  }
  if (KxQConfigBox2 *box = boxOf(category))
  {
    myTabWidget->setCurrentWidget(box);
    box->selectParameter(name, userText, paramPathText);
  }
}

bool KxQConfigTabBox::setDataAtIndex(const QModelIndex &index, const QVariant &value, int role)
{
  QModelIndex top = index;
  while (top.parent().isValid())
    top = top.parent();
  const QString category = top.sibling(top.row(), 0).data().toString();
  bool isApplied = false;
  for (auto it = myCategoryToConfigBoxMap.begin(); it != myCategoryToConfigBoxMap.end(); ++it)
  {
    if (it.key().compare(category, Qt::CaseInsensitive) == 0)
      isApplied = it.value()->setDataAtIndex(index, value, role) || isApplied;
  }
  return isApplied;
}

void KxQConfigTabBox::refreshSearchResults()
{
  if (!KXQ_ASSERT(myCurrentConfigBox2 != NULL, UNIT))
    return;
  myCurrentConfigBox2->refreshSearchResults();
}

void KxQConfigTabBox::handleConfigAboutToRestart(int)
{
  rememberCurrentTab();
}

void KxQConfigTabBox::handleStartupChanged(int state, QString, int)
{
  if (state == KxQRobotStatusData::ABOUT_TO_RESTART)
    rememberCurrentTab();
}

void KxQConfigTabBox::rememberCurrentTab()
{
  if (!KXQ_ASSERT(myTabWidget != NULL, UNIT) || !KXQ_ASSERT(myConfigDataPtr, UNIT))
    return;
  const int index = myTabWidget->currentIndex();
  if (!KXQ_ASSERT(index >= 0, UNIT))
    return;
  KxQConfigBox2 *configBox = qobject_cast<KxQConfigBox2 *>(myTabWidget->widget(index));
  if (!KXQ_ASSERT(configBox != NULL, UNIT))
    return;
  // The box's category, not the (translated) tab title, is what the next
  // initialisation looks up.
  myRememberedTabTitle = myCategoryToConfigBoxMap.key(configBox);
}
