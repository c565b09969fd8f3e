#include "FWEFleet/FWEPaneJobsAddDialog.h"

#include "FWEFleet/FWEJobColumnDelegates.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWEPaneJobsAddDialog";
}

bool KeyPressEater::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
    return true;
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- preferences

FWEPaneJobsAddDialogUserPrefs::FWEPaneJobsAddDialogUserPrefs(const QString &subGroup, bool isRead,
                                                             QObject *parent)
    : FWEDialogUserPrefs(subGroup, 500, 300, false, parent), myDoNotCloseOnSubmit(false)
{
  if (isRead)
    readState();
}

FWEPaneJobsAddDialogUserPrefs::~FWEPaneJobsAddDialogUserPrefs() = default;

bool FWEPaneJobsAddDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEPaneJobsAddDialogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  FWEDialogUserPrefs::setPrefs(other);
  myHistory = prefs->myHistory;
  myLastSelection = prefs->myLastSelection;
  myDoNotCloseOnSubmit = prefs->myDoNotCloseOnSubmit;
  myColumnWidths = prefs->myColumnWidths;
  return true;
}

KxQUserPrefs *FWEPaneJobsAddDialogUserPrefs::clone()
{
  auto *copy = new FWEPaneJobsAddDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEPaneJobsAddDialogUserPrefs::createDefault()
{
  return new FWEPaneJobsAddDialogUserPrefs(QString(), false);
}

void FWEPaneJobsAddDialogUserPrefs::doSaveState(QSettings *settings)
{
  FWEDialogUserPrefs::doSaveState(settings);
  settings->beginGroup("/JobsHistory");
  settings->setValue("/itemIndexCount", myHistory.size());
  for (int i = 0; i < myHistory.size(); ++i)
    settings->setValue(QString("/itemIndexString%1").arg(i), myHistory[i]);
  settings->setValue("lastSelection", myLastSelection);
  settings->endGroup();
  settings->setValue("doNotCloseOnSubmit", myDoNotCloseOnSubmit);
  settings->beginGroup("/JobsTable");
  settings->setValue("/jobsColumnsCount", myColumnWidths.size());
  for (auto it = myColumnWidths.constBegin(); it != myColumnWidths.constEnd(); ++it)
    settings->setValue(
        QString("/jobsColumnWidth%1").arg(KxQQueueData::columnToSettingsIndex(it.key())),
        it.value());
  settings->endGroup();
}

void FWEPaneJobsAddDialogUserPrefs::doReadState(QSettings *settings)
{
  FWEDialogUserPrefs::doReadState(settings);
  settings->beginGroup("/JobsHistory");
  const int count = settings->value("/itemIndexCount", 0).toInt();
  myHistory.clear();
  for (int i = 0; i < count; ++i)
    myHistory << settings->value(QString("/itemIndexString%1").arg(i)).toString();
  myLastSelection = settings->value("lastSelection", QString()).toString();
  settings->endGroup();
  myDoNotCloseOnSubmit = settings->value("doNotCloseOnSubmit", false).toBool();
  settings->beginGroup("/JobsTable");
  const int widths = settings->value("/jobsColumnsCount", 0).toInt();
  for (int i = 0; i < widths; ++i)
    myColumnWidths.insert(KxQQueueData::settingsIndexToColumn(i),
                          settings->value(QString("/jobsColumnWidth%1").arg(i), 0).toInt());
  settings->endGroup();
}

void FWEPaneJobsAddDialogUserPrefs::saveHistory(QComboBox *box)
{
  myHistory.clear();
  getComboBoxItems(box, &myHistory);
}

void FWEPaneJobsAddDialogUserPrefs::restoreHistory(QComboBox *box)
{
  setComboBoxItems(myHistory, box);
}

void FWEPaneJobsAddDialogUserPrefs::saveColumnWidths(QTableView *view)
{
  saveTableColumnWidths(view, &myColumnWidths);
}

void FWEPaneJobsAddDialogUserPrefs::restoreColumnWidths(QTableView *view)
{
  restoreTableColumnWidths(myColumnWidths, view);
}

QString FWEPaneJobsAddDialogUserPrefs::lastSelection() const
{
  return myLastSelection;
}
void FWEPaneJobsAddDialogUserPrefs::setLastSelection(const QString &text)
{
  myLastSelection = text;
}
bool FWEPaneJobsAddDialogUserPrefs::isDoNotCloseOnSubmit() const
{
  return myDoNotCloseOnSubmit;
}
void FWEPaneJobsAddDialogUserPrefs::setDoNotCloseOnSubmit(bool isOn)
{
  myDoNotCloseOnSubmit = isOn;
}

// ---------------------------------------------------------------- dialog

FWEPaneJobsAddDialog::FWEPaneJobsAddDialog(QObject *, QWidget *parent)
    : QDialog(parent), myQueueDataForJob(nullptr), myIconDelegate(nullptr),
      myPriorityDelegate(nullptr), myGoalDelegate(nullptr), myPickupPriority(10),
      myDropoffPriority(20), myNewEntryText(tr("<New>"))
{
  setObjectName(QStringLiteral("FWEPaneJobsAddDialog"));
  resize(400, 350);
  auto *layout = new QVBoxLayout(this);
  auto *top = new QFormLayout();
  top->setObjectName(QStringLiteral("formLayout_2"));
  top->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  myHistoryComboBox = new QComboBox(this);
  myHistoryComboBox->setObjectName(QStringLiteral("historyComboBox"));
  myHistoryComboBox->setEditable(false);
  myJobIdLineEdit = new QLineEdit(this);
  myJobIdLineEdit->setObjectName(QStringLiteral("jobIdLineEdit"));
  top->addRow(tr("Recent Jobs:"), myHistoryComboBox);
  top->addRow(tr("Job ID:"), myJobIdLineEdit);
  layout->addLayout(top);
  auto *middle = new QHBoxLayout();
  middle->setObjectName(QStringLiteral("horizontalLayout"));
  mySegmentsTableView = new QTableView(this);
  mySegmentsTableView->setObjectName(QStringLiteral("segmentsTableView"));
  middle->addWidget(mySegmentsTableView);
  auto *buttons = new QVBoxLayout();
  buttons->setObjectName(QStringLiteral("verticalLayout"));
  auto makeButton = [this, buttons](const char *name, const QString &text)
  {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    // Enter submits the job; it never edits the segments.
    button->setAutoDefault(false);
    buttons->addWidget(button);
    return button;
  };
  myAddDropoffButton = makeButton("addDropoffPushButton", tr("Add Dropoff"));
  myAddPickupButton = makeButton("addPickupPushButton", tr("Add Pickup"));
  buttons->addSpacing(6);
  myMoveUpButton = makeButton("moveUpPushButton", tr("Move Up"));
  myMoveDownButton = makeButton("moveDownPushButton", tr("Move Down"));
  buttons->addSpacing(6);
  myRemoveButton = makeButton("removeSegmentPushButton", tr("Remove Segment"));
  buttons->addStretch();
  middle->addLayout(buttons);
  layout->addLayout(middle);
  auto *current = new QFormLayout();
  current->setObjectName(QStringLiteral("formLayout"));
  current->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  myCommandLabel = new QLabel(this);
  // The command names the robot's goals.
  KxQ::showAsPlainText(myCommandLabel);
  myCommandLabel->setObjectName(QStringLiteral("TESKCommandLabel"));
  current->addRow(tr("Current Job:"), myCommandLabel);
  layout->addLayout(current);
  auto *bottom = new QHBoxLayout();
  bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
  myDoNotCloseCheckBox = new QCheckBox(tr("Do Not Close on Submit"), this);
  myDoNotCloseCheckBox->setObjectName(QStringLiteral("doNotCloseOnSubmitCheckBox"));
  bottom->addWidget(myDoNotCloseCheckBox);
  auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  mySubmitButton = buttonBox->addButton(tr("Submit"), QDialogButtonBox::ActionRole);
  mySubmitButton->setDefault(true);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttonBox);
  layout->addLayout(bottom);
  init();
}

FWEPaneJobsAddDialog::~FWEPaneJobsAddDialog()
{
  mySegmentsTableView->setModel(nullptr);
  delete myQueueDataForJob;
}

void FWEPaneJobsAddDialog::init()
{
  setWindowTitle(tr("%1 - %2").arg(KxQEnv::getIt()->appName(), tr("Add Job")));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  myQueueDataForJob = new KxQQueueData(0, nullptr, false);
  myQueueDataForJob->setTreeMode(false);
  mySegmentsTableView->setModel(myQueueDataForJob);
  myIconDelegate = new FWEJobIconColumnDelegate(nullptr, this);
  myPriorityDelegate = new FWEJobPriorityColumnDelegate(nullptr, 0, this);
  myGoalDelegate = new FWEJobGoalColumnDelegate(nullptr, false, true, this);
  myIconDelegate->setQueueData(myQueueDataForJob);
  myPriorityDelegate->setQueueData(myQueueDataForJob);
  myGoalDelegate->setQueueData(myQueueDataForJob);
  mySegmentsTableView->setItemDelegateForColumn(KxQQueueData::ICON_COLUMN, myIconDelegate);
  mySegmentsTableView->setItemDelegateForColumn(KxQQueueData::PRIORITY_COLUMN, myPriorityDelegate);
  mySegmentsTableView->setItemDelegateForColumn(KxQQueueData::GOAL_NAME_COLUMN, myGoalDelegate);
  mySegmentsTableView->verticalHeader()->hide();
  for (int column : {0, 1, 6, 7, 8, 9, 10, 11, 12})
    mySegmentsTableView->setColumnHidden(column, true);
  mySegmentsTableView->setColumnWidth(3, 80);
  mySegmentsTableView->setColumnWidth(5, 40);
  mySegmentsTableView->setColumnWidth(4, 80);
  mySegmentsTableView->setColumnWidth(2, 30);
  mySegmentsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  myCommandLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    myUserPrefsPtr = qobject_cast<FWEPaneJobsAddDialogUserPrefs *>(main->userPrefsOfType(4));
  if (KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
  {
    myUserPrefsPtr->setPosition(this);
    myUserPrefsPtr->setSize(this);
    myUserPrefsPtr->restoreHistory(myHistoryComboBox);
    while (myHistoryComboBox->count() > MAX_HISTORY - 1)
      myHistoryComboBox->removeItem(myHistoryComboBox->count() - 1);
    myHistoryComboBox->insertItem(0, myNewEntryText);
    const QString last = myUserPrefsPtr->lastSelection();
    const int index = myHistoryComboBox->findText(last.isEmpty() ? myNewEntryText : last);
    myHistoryComboBox->setCurrentIndex(index >= 0 ? index : 0);
    myUserPrefsPtr->restoreColumnWidths(mySegmentsTableView);
    myDoNotCloseCheckBox->setChecked(myUserPrefsPtr->isDoNotCloseOnSubmit());
  }
  else
    myHistoryComboBox->insertItem(0, myNewEntryText);
  myHistoryComboBox->setMaxCount(MAX_HISTORY);
  myJobIdLineEdit->installEventFilter(new KeyPressEater(this));

  connect(myHistoryComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &FWEPaneJobsAddDialog::onHistoryActivated);
  connect(myJobIdLineEdit, &QLineEdit::textChanged, this, &FWEPaneJobsAddDialog::onJobIdChanged);
  connect(myAddPickupButton, &QPushButton::clicked, this, &FWEPaneJobsAddDialog::addPickup);
  connect(myAddDropoffButton, &QPushButton::clicked, this, &FWEPaneJobsAddDialog::addDropoff);
  connect(myRemoveButton, &QPushButton::clicked, this,
          &FWEPaneJobsAddDialog::removeSelectedSegment);
  connect(myMoveUpButton, &QPushButton::clicked, this, &FWEPaneJobsAddDialog::moveSegmentUp);
  connect(myMoveDownButton, &QPushButton::clicked, this, &FWEPaneJobsAddDialog::moveSegmentDown);
  connect(myQueueDataForJob, &QAbstractItemModel::dataChanged, this,
          &FWEPaneJobsAddDialog::onJobModelChanged);
  connect(mySegmentsTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FWEPaneJobsAddDialog::onSelectionChanged);
  connect(mySubmitButton, &QPushButton::clicked, this, &FWEPaneJobsAddDialog::onSubmitted);
  updateButtons();
}

void FWEPaneJobsAddDialog::setMapData(KxQMapData *mapData)
{
  if (!KXQ_ASSERT_TEXT(myGoalDelegate != nullptr, "myGoalDelegate != NULL", UNIT))
    return;
  myMapDataPtr = mapData;
  myGoalDelegate->setMapData(mapData);
  loadJobFromHistory();
}

void FWEPaneJobsAddDialog::setPickupPriority(int priority)
{
  myPickupPriority = priority;
}
void FWEPaneJobsAddDialog::setDropoffPriority(int priority)
{
  myDropoffPriority = priority;
}

KxQQueueDataJob *FWEPaneJobsAddDialog::job()
{
  if (myQueueDataForJob == nullptr)
    return nullptr;
  const QList<KxQQueueDataJob *> jobs = myQueueDataForJob->jobList();
  return jobs.isEmpty() ? nullptr : jobs.first();
}

void FWEPaneJobsAddDialog::onHistoryActivated()
{
  loadJobFromHistory();
}

void FWEPaneJobsAddDialog::loadJobFromHistory()
{
  if (!KXQ_ASSERT_TEXT(myQueueDataForJob != nullptr, "myQueueDataForJob != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMapDataPtr.isNull(), "myMapDataPtr != NULL", UNIT))
    return;
  const QString text = myHistoryComboBox->currentText();
  if (text == myNewEntryText || text.isEmpty())
  {
    myJobIdLineEdit->clear();
    myQueueDataForJob->clear();
    addPickup();
  }
  else
  {
    myQueueDataForJob->clear();
    myQueueDataForJob->addJobFromCommand(text, myMapDataPtr.data(), 1);
    KxQQueueDataJob *parsed = job();
    if (!KXQ_ASSERT_TEXT(parsed != nullptr, "job != NULL", UNIT))
      return;
    const bool wasBlocked = myJobIdLineEdit->blockSignals(true);
    myJobIdLineEdit->setText(parsed->id());
    myJobIdLineEdit->blockSignals(wasBlocked);
  }
  updateJobId();
  updateJobType();
  updateButtons();
}

void FWEPaneJobsAddDialog::addPickup()
{
  addSegment(1, myPickupPriority);
}
void FWEPaneJobsAddDialog::addDropoff()
{
  addSegment(2, myDropoffPriority);
}

void FWEPaneJobsAddDialog::addSegment(int segmentType, int priority)
{
  if (!KXQ_ASSERT_TEXT(myQueueDataForJob != nullptr, "myQueueDataForJob != NULL", UNIT))
    return;
  if (myQueueDataForJob->rowCount() >= MAX_SEGMENTS)
    return;
  // A number no segment of the job holds: after a removal in the middle,
  // the row count alone could name a segment still in the job.
  QSet<int> used;
  static const QRegularExpression numberAtEnd(QStringLiteral("(\\d+)$"));
  if (KxQQueueDataJob *current = job())
    for (KxQQueueDataJobSegment *segment : current->jobSegmentList())
    {
      const QRegularExpressionMatch match = numberAtEnd.match(segment->id());
      if (match.hasMatch())
        used.insert(match.captured(1).toInt());
    }
  int number = myQueueDataForJob->rowCount() + 1;
  while (used.contains(number))
    ++number;
  const QString id = QString(segmentType == 1 ? "PICKUP%1" : "DROPOFF%1").arg(number);
  KxQQueueJobSegmentRecord record;
  record.segmentId = id;
  record.jobId = myJobIdLineEdit->text();
  record.priority = priority;
  record.segmentState = 1;
  record.segmentType = segmentType;
  myQueueDataForJob->applyJobUpdateFlat(record);
  if (KxQQueueDataJobSegment *segment = myQueueDataForJob->findJobSegment(id))
    segment->setJobSegmentType(segmentType);
  selectRow(myQueueDataForJob->jobSegmentIndex(id).row());
  updateJobType();
  updateButtons();
  updateCurrentJob();
  updateHistorySelection();
}

int FWEPaneJobsAddDialog::selectedRow()
{
  QItemSelectionModel *selection = mySegmentsTableView->selectionModel();
  if (!KXQ_ASSERT_TEXT(selection != nullptr, "ui->segmentsTableView->selectionModel() != NULL",
                       UNIT))
    return -1;
  const QModelIndexList rows = selection->selectedRows();
  if (rows.count() != 1)
    return -1;
  return rows.first().row();
}

void FWEPaneJobsAddDialog::selectRow(int row)
{
  if (row < 0)
    return;
  mySegmentsTableView->selectionModel()->select(myQueueDataForJob->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
}

void FWEPaneJobsAddDialog::moveSegmentUp()
{
  moveSelectedSegment(-1);
}

void FWEPaneJobsAddDialog::moveSegmentDown()
{
  moveSelectedSegment(1);
}

void FWEPaneJobsAddDialog::moveSelectedSegment(int step)
{
  if (!KXQ_ASSERT_TEXT(myQueueDataForJob != nullptr, "myQueueDataForJob != NULL", UNIT))
    return;
  const int row = selectedRow();
  if (!KXQ_ASSERT_TEXT(row >= 0, "selectedIndexes.count() == 1", UNIT))
    return;
  KxQQueueDataJobSegment *segment =
      myQueueDataForJob->jobSegmentForIndex(myQueueDataForJob->index(row, 0));
  const int target = row + step;
  if (segment != nullptr && target >= 0 && target < myQueueDataForJob->rowCount())
  {
    myQueueDataForJob->moveJobSegment(segment->id(), target);
    selectRow(target);
  }
  updateButtons();
  updateCurrentJob();
  updateHistorySelection();
}

void FWEPaneJobsAddDialog::removeSelectedSegment()
{
  if (!KXQ_ASSERT_TEXT(myQueueDataForJob != nullptr, "myQueueDataForJob != NULL", UNIT))
    return;
  const int row = selectedRow();
  if (!KXQ_ASSERT_TEXT(row >= 0, "selectedIndexes.count() == 1", UNIT))
    return;
  // The first segment heads the job and is never removed.
  KxQQueueDataJobSegment *segment =
      myQueueDataForJob->jobSegmentForIndex(myQueueDataForJob->index(row, 0));
  if (segment != nullptr && row > 0)
  {
    myQueueDataForJob->removeJobSegment(segment->id());
    selectRow(row - 1);
  }
  updateJobType();
  updateButtons();
  updateCurrentJob();
  updateHistorySelection();
}

void FWEPaneJobsAddDialog::updateJobType()
{
  KxQQueueDataJob *current = job();
  if (current == nullptr)
    return;
  current->setJobType(myQueueDataForJob->rowCount() == 1 ? 1 : 4);
}

void FWEPaneJobsAddDialog::updateButtons()
{
  if (!KXQ_ASSERT_TEXT(myQueueDataForJob != nullptr, "myQueueDataForJob != NULL", UNIT))
    return;
  const int n = myQueueDataForJob->rowCount();
  myAddPickupButton->setEnabled(n < MAX_SEGMENTS);
  myAddDropoffButton->setEnabled(n < MAX_SEGMENTS);
  const int row = selectedRow();
  bool isRowOnePickup = false;
  if (n > 1)
    if (KxQQueueDataJobSegment *second =
            myQueueDataForJob->jobSegmentForIndex(myQueueDataForJob->index(1, 0)))
      isRowOnePickup = second->jobSegmentType() == 1 || second->jobSegmentType() == 3;
  myRemoveButton->setEnabled(row > 0);
  myMoveUpButton->setEnabled(row > 1 || (row == 1 && isRowOnePickup));
  myMoveDownButton->setEnabled((row == 0 && isRowOnePickup) || (row > 0 && row < n - 1));
}

void FWEPaneJobsAddDialog::updateCurrentJob()
{
  KxQQueueDataJob *current = job();
  if (!KXQ_ASSERT_TEXT(current != nullptr, "job != NULL", UNIT))
    return;
  myCommandLabel->setText(current->commandText());
  mySubmitButton->setEnabled(current->isComplete());
}

void FWEPaneJobsAddDialog::updateHistorySelection()
{
  const bool wasBlocked = myHistoryComboBox->blockSignals(true);
  KxQQueueDataJob *current = job();
  int index = -1;
  if (current != nullptr && current->isComplete())
    index = myHistoryComboBox->findText(current->commandText());
  myHistoryComboBox->setCurrentIndex(index >= 0 ? index
                                                : myHistoryComboBox->findText(myNewEntryText));
  myHistoryComboBox->blockSignals(wasBlocked);
}

void FWEPaneJobsAddDialog::updateJobId()
{
  KxQQueueDataJob *current = job();
  if (current == nullptr)
    return;
  current->setId(myJobIdLineEdit->text());
  updateCurrentJob();
  updateHistorySelection();
}

void FWEPaneJobsAddDialog::onJobIdChanged()
{
  updateJobId();
}

void FWEPaneJobsAddDialog::onSelectionChanged()
{
  updateButtons();
}

void FWEPaneJobsAddDialog::onJobModelChanged()
{
  updateButtons();
  if (job() != nullptr)
    updateCurrentJob();
  updateHistorySelection();
}

void FWEPaneJobsAddDialog::onSubmitted()
{
  saveUserPrefs(true);
  emit submit();
  if (!myDoNotCloseCheckBox->isChecked())
    accept();
}

void FWEPaneJobsAddDialog::reject()
{
  onRejected();
  QDialog::reject();
}

void FWEPaneJobsAddDialog::onRejected()
{
  const QString last = myUserPrefsPtr.isNull() ? QString() : myUserPrefsPtr->lastSelection();
  const int index = myHistoryComboBox->findText(last.isEmpty() ? myNewEntryText : last);
  if (index >= 0)
    myHistoryComboBox->setCurrentIndex(index);
  saveUserPrefs(false);
}

void FWEPaneJobsAddDialog::saveUserPrefs(bool isSubmitted)
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  const bool wasBlocked = myHistoryComboBox->blockSignals(true);
  if (isSubmitted)
  {
    KxQQueueDataJob *current = job();
    const QString text = current != nullptr ? current->commandText() : QString();
    if (!text.isEmpty())
    {
      if (myHistoryComboBox->currentText() != myNewEntryText)
      {
        const int existing = myHistoryComboBox->findText(text);
        if (existing > 0)
          myHistoryComboBox->removeItem(existing);
      }
      else
      {
        const int existing = myHistoryComboBox->findText(text);
        if (existing > 0)
          myHistoryComboBox->removeItem(existing);
      }
      // A full box drops its last entry for the new one.
      if (myHistoryComboBox->count() >= MAX_HISTORY)
        myHistoryComboBox->removeItem(myHistoryComboBox->count() - 1);
      myHistoryComboBox->insertItem(1, text);
      myHistoryComboBox->setCurrentIndex(1);
    }
  }
  myUserPrefsPtr->setLastSelection(myHistoryComboBox->currentText() == myNewEntryText
                                       ? QString()
                                       : myHistoryComboBox->currentText());
  const QString current = myHistoryComboBox->currentText();
  myHistoryComboBox->removeItem(0);
  myUserPrefsPtr->saveHistory(myHistoryComboBox);
  myHistoryComboBox->insertItem(0, myNewEntryText);
  myHistoryComboBox->setCurrentIndex(myHistoryComboBox->findText(current));
  myHistoryComboBox->blockSignals(wasBlocked);
  myUserPrefsPtr->saveColumnWidths(mySegmentsTableView);
  myUserPrefsPtr->setDoNotCloseOnSubmit(myDoNotCloseCheckBox->isChecked());
  myUserPrefsPtr->saveState();
}

void FWEPaneJobsAddDialog::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Delete)
    removeSelectedSegment();
  QDialog::keyPressEvent(event);
}
