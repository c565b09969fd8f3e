#include "FWETransfer/FWEFileTransferStatusLogDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "FWEGui/FWEFileTransferStatusLogDialog";
const char *MGR_AND_TABLE = "(myTransferMgrPtr) && (myTable != NULL)";

/// Rows sort by their cells' text, locale-aware (ids and times as text).
class LogTableTextItem : public QTableWidgetItem
{
public:
  explicit LogTableTextItem(const QString &text) : QTableWidgetItem(text) {}
  bool operator<(const QTableWidgetItem &other) const override
  {
    return QString::localeAwareCompare(text(), other.text()) < 0;
  }
};
} // namespace

FWEFileTransferStatusLogDialog::FWEFileTransferStatusLogDialog(const QString &title, int robotId,
                                                               QWidget *parent, const char *name,
                                                               bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(robotId)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEFileTransferStatusLogDialog"));
  setModal(modal);
  setWindowTitle(title);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit != nullptr)
    myTransferMgrPtr = toolkit->getFileTransferMgr();
  KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout *row = new QHBoxLayout;
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  myTable = new QTableWidget(0, COLUMN_COUNT, this);
  myTable->setObjectName(QStringLiteral("logTable"));
  myTable->setSortingEnabled(false);
  myTable->setShowGrid(false);
  myTable->horizontalHeader()->setHighlightSections(false);
  myTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  myTable->setSelectionMode(QAbstractItemView::SingleSelection);
  myTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  myTable->verticalHeader()->hide();
  myTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  myTable->setHorizontalHeaderLabels({tr("#"), tr("Type"), tr("Robot File"), QString(),
                                      tr("Local File"), tr("Status"), tr("Time"), tr("Details")});
  row->addWidget(myTable);

  KxQPushButtonBar *bar = new KxQPushButtonBar(this);
  myOkButton = new KxQPushButton(tr("OK"), bar);
  myOkButton->setDefault(true);
  myOkButton->setFocus();
  connect(myOkButton, &QPushButton::clicked, this, &FWEFileTransferStatusLogDialog::accept);
  layout->addWidget(bar);

  if (myTransferMgrPtr)
  {
    connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferPending, this,
            &FWEFileTransferStatusLogDialog::handleTransferPending);
    connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferStarted, this,
            &FWEFileTransferStatusLogDialog::handleTransferStarted);
    connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferComplete, this,
            &FWEFileTransferStatusLogDialog::handleTransferComplete);
  }
  connect(myTable->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &FWEFileTransferStatusLogDialog::onSectionClicked);
  refresh();
  resize(500, 300);
}

FWEFileTransferStatusLogDialog::~FWEFileTransferStatusLogDialog() = default;

void FWEFileTransferStatusLogDialog::accept()
{
  QDialog::accept();
}

void FWEFileTransferStatusLogDialog::refresh()
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr && myTable != nullptr, MGR_AND_TABLE, UNIT))
    return;
  myTable->setRowCount(0);
  myTable->setUpdatesEnabled(false);
  const QList<int> ids = myTransferMgrPtr->transferIds();
  for (int id : ids)
    addRequestRow(id);
  for (const RefusedRow &refused : myRefusedRows)
    addRefusedRow(refused);
  myTable->setUpdatesEnabled(true);
  resizeColumns();
  myTable->viewport()->update();
}

void FWEFileTransferStatusLogDialog::onSectionClicked(int col)
{
  if (myTable == nullptr)
    return;
  const bool isDescending = mySortOrders.value(col, false);
  mySortOrders[col] = !isDescending;
  myTable->sortItems(col, isDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  myTable->viewport()->update();
}

void FWEFileTransferStatusLogDialog::setCell(int row, int col, const QString &text)
{
  QTableWidgetItem *item = new LogTableTextItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  myTable->setItem(row, col, item);
}

void FWEFileTransferStatusLogDialog::addRequestRow(int transferId)
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr && myTable != nullptr, MGR_AND_TABLE, UNIT))
    return;
  KxQFileTransferJob *request = myTransferMgrPtr->findRequest(transferId);
  if (!KXQ_ASSERT_TEXT(request != nullptr, "request != NULL", UNIT))
    return;
  const int row = myTable->rowCount();
  myTable->insertRow(row);
  QString type;
  QString robotFile;
  QString arrow;
  QString localFile;
  switch (request->kind())
  {
  case KxQFileTransferJob::GET_FILE:
    type = tr("Download");
    robotFile = request->robotPath();
    arrow = QStringLiteral("->");
    localFile = request->localPath();
    break;
  case KxQFileTransferJob::PUT_FILE:
    type = tr("Upload");
    robotFile = request->robotPath();
    arrow = QStringLiteral("<-");
    localFile = request->localPath();
    break;
  case KxQFileTransferJob::DELETE_FILE:
    type = tr("Delete");
    robotFile = request->robotPath();
    break;
  default:
    break;
  }
  setCell(row, ID_COLUMN, QString::number(request->id()));
  setCell(row, TYPE_COLUMN, type);
  setCell(row, ROBOT_FILE_COLUMN, robotFile);
  setCell(row, ARROW_COLUMN, arrow);
  setCell(row, LOCAL_FILE_COLUMN, localFile);
  updateRequestRow(row, request->id(), request->state(), request->time(), request->errorCode());
  if (myTable->rowCount() == 1)
    resizeColumns();
  myTable->viewport()->update();
}

int FWEFileTransferStatusLogDialog::findRequestRow(int transferId)
{
  if (!KXQ_ASSERT_TEXT(myTable != nullptr, "myTable != NULL", UNIT))
    return -1;
  for (int row = myTable->rowCount() - 1; row >= 0; --row)
  {
    QTableWidgetItem *item = myTable->item(row, ID_COLUMN);
    bool isNumber = false;
    if (item != nullptr && item->text().toInt(&isNumber, 10) == transferId && isNumber)
      return row;
  }
  return -1;
}

void FWEFileTransferStatusLogDialog::updateRequestRow(int row, int transferId, int state,
                                                      const QDateTime &time, int errorCode)
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr && myTable != nullptr, MGR_AND_TABLE, UNIT))
    return;
  QString status;
  switch (state)
  {
  case 0:
    status = tr("Unknown");
    break;
  case 1:
    status = tr("Pending");
    break;
  case 2:
    status = tr("In Progress");
    break;
  case 3:
    status = tr("Complete");
    break;
  case 4:
    status = tr("Failed");
    break;
  case 5:
    status = tr("Cancelled");
    break;
  default:
    break;
  }
  QString details;
  if (state == KxQFileTransferJob::FAILED)
    details = myTransferMgrPtr->errorText(transferId, errorCode);
  setCell(row, STATUS_COLUMN, status);
  setCell(row, TIME_COLUMN, time.toString(tr("d/M h:mm:ss AP")));
  setCell(row, DETAILS_COLUMN, details);
  if (!details.isNull())
    resizeColumns();
}

void FWEFileTransferStatusLogDialog::handleTransferPending(int transferId)
{
  addRequestRow(transferId);
}

void FWEFileTransferStatusLogDialog::handleTransferStarted(int transferId)
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  KxQFileTransferJob *request = myTransferMgrPtr->findRequest(transferId);
  if (!KXQ_ASSERT_TEXT(request != nullptr, "request != NULL", UNIT))
    return;
  const int row = findRequestRow(transferId);
  if (row < 0)
    return;
  updateRequestRow(row, transferId, KxQFileTransferJob::STARTED, request->time(), 0);
}

void FWEFileTransferStatusLogDialog::handleTransferComplete(int transferId, int /*status*/)
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  KxQFileTransferJob *request = myTransferMgrPtr->findRequest(transferId);
  if (!KXQ_ASSERT_TEXT(request != nullptr, "request != NULL", UNIT))
    return;
  const int row = findRequestRow(transferId);
  if (row < 0)
    return;
  updateRequestRow(row, transferId, request->state(), request->time(), request->errorCode());
}

void FWEFileTransferStatusLogDialog::resizeColumns()
{
  if (!KXQ_ASSERT_TEXT(myTable != nullptr, "myTable != NULL", UNIT))
    return;
  for (int col = 0; col < COLUMN_COUNT; ++col)
    myTable->resizeColumnToContents(col);
  myTable->setColumnWidth(ARROW_COLUMN, myTable->columnWidth(ARROW_COLUMN) - 3);
}

void FWEFileTransferStatusLogDialog::addRefusedDownload(const QString &robotPath,
                                                        const QString &localFolder,
                                                        const QString &details)
{
  const RefusedRow refused{robotPath, localFolder, details, QDateTime::currentDateTime()};
  myRefusedRows.append(refused);
  addRefusedRow(refused);
}

void FWEFileTransferStatusLogDialog::addRefusedRow(const RefusedRow &refused)
{
  if (!KXQ_ASSERT_TEXT(myTable != nullptr, "myTable != NULL", UNIT))
    return;
  const int row = myTable->rowCount();
  myTable->insertRow(row);
  setCell(row, ID_COLUMN, QString());
  setCell(row, TYPE_COLUMN, tr("Download"));
  setCell(row, ROBOT_FILE_COLUMN, refused.robotPath);
  setCell(row, ARROW_COLUMN, QStringLiteral("->"));
  setCell(row, LOCAL_FILE_COLUMN, refused.localFolder);
  setCell(row, STATUS_COLUMN, tr("Refused"));
  setCell(row, TIME_COLUMN, refused.time.toString(tr("d/M h:mm:ss AP")));
  setCell(row, DETAILS_COLUMN, refused.details);
  resizeColumns();
}
