#include "KxQGui/KxQDirBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQFileData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDirBoxTableEventFilter.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQListBoxDirItem.h"
#include "KxQGui/KxQTableDateTimeItem.h"
#include "KxQGui/KxQTableFileItem.h"
#include "KxQGui/KxQTableFileSizeItem.h"
#include "KxQRobot/KxQDirData.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>

namespace
{
const char *UNIT = "KxQGui/KxQDirBox";
const int COL_NAME = 0;
const int COL_SIZE = 1;
const int COL_DATE = 2;
const int COL_IS_DIR = 3;

QToolButton *makeToolButton(QWidget *parent, const QString &iconName, const QString &tip)
{
  QToolButton *button = new QToolButton(parent);
  const QIcon icon = KxQEnv::getIt()->icon(iconName, "file/");
  button->setIcon(icon);
  const QList<QSize> sizes = icon.availableSizes();
  if (!sizes.isEmpty())
    button->setIconSize(sizes.first());
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(true);
  button->setToolTip(tip);
  return button;
}
} // namespace

KxQDirBox::KxQDirBox(KxQDirData *dirData, bool multiSelect, int parts, QWidget *parent,
                     const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags), myCurrentRoot(-1), myCurrentFilter(-1), myLayout(nullptr),
      myLookInLabel(nullptr), myLookInCombo(nullptr), myDirListBox(nullptr), myUpButton(nullptr),
      myDeleteButton(nullptr), myFileTable(nullptr), myFileNameLabel(nullptr),
      myFileNameEdit(nullptr), myFileTypeLabel(nullptr), myFileTypeCombo(nullptr),
      myIsFirstShow(true), mySelectEditedFile(1), myIsWaitCursor(false)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(0, 0, 0, 0);
  myLayout->setSpacing(6);

  if ((parts & PART_LOOK_IN) != 0)
  {
    myLookInLabel = new KxQLabel(tr("Look in:"), this);
    myLayout->addWidget(myLookInLabel, 0, 0);
    myLookInCombo = new KxQComboBox(this);
    myLookInCombo->setMinimumWidth(200);
    myLookInCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    myLookInCombo->setObjectName(
        (objectName().isEmpty() ? QStringLiteral("KxQDirBox") : objectName()) + "LookInComboBox");
    myDirListBox = new QListWidget(this);
    // The drop-down shows the list's own items (indents and pictures).
    myLookInCombo->setModel(myDirListBox->model());
    myLookInCombo->setView(myDirListBox);
    myLayout->addWidget(myLookInCombo, 0, 1);
    myLayout->setColumnStretch(1, 3);
    myLookInLabel->setBuddy(myLookInCombo);
    connect(myLookInCombo, SIGNAL(activated(int)), this, SLOT(handleDirComboBoxActivated(int)));
  }
  if ((parts & PART_UP_BUTTON) != 0)
  {
    myUpButton = makeToolButton(this, "cd_up.png", tr("Change directory up"));
    myLayout->addWidget(myUpButton, 0, 2);
    connect(myUpButton, SIGNAL(clicked()), this, SLOT(handleCdUp()));
  }
  if ((parts & PART_DELETE_BUTTON) != 0)
  {
    myDeleteButton = makeToolButton(this, "delete.png", tr("Delete selected files"));
    myDeleteButton->setEnabled(false);
    myLayout->addWidget(myDeleteButton, 0, 3);
    connect(myDeleteButton, SIGNAL(clicked()), this, SIGNAL(deleteButtonClicked()));
  }
  int row = 1;
  if ((parts & PART_FILE_TABLE) != 0)
  {
    QWidget *holder = new QWidget(this);
    QHBoxLayout *holderLayout = new QHBoxLayout(holder);
    holderLayout->setSpacing(0);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    myFileTable = new QTableWidget(1, 4, holder);
    holderLayout->addWidget(myFileTable);
    myFileTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    myFileTable->setSortingEnabled(true);
    myFileTable->setShowGrid(false);
    myFileTable->setFocusPolicy(Qt::StrongFocus);
    myFileTable->setColumnHidden(COL_IS_DIR, true);
    myFileTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    myFileTable->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    myFileTable->installEventFilter(new KxQDirBoxTableEventFilter(this, myFileTable));
    myFileTable->verticalHeader()->hide();
    myFileTable->verticalHeader()->setMinimumSectionSize(18);
    myFileTable->verticalHeader()->setDefaultSectionSize(18);
    myFileTable->setFont(QApplication::font(myFileTable));
    myFileTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    myFileTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    myFileTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    myFileTable->setHorizontalHeaderLabels(QStringList() << tr("Name") << tr("Size")
                                                         << tr("Date Modified") << QString());
    myFileTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    myFileTable->resize(400, 400);
    myLayout->addWidget(holder, 1, 0, 1, 5);
    myLayout->setRowStretch(1, 3);
    connect(myFileTable, SIGNAL(cellDoubleClicked(int, int)), this,
            SLOT(handleTableCellDoubleClicked(int, int)));
    connect(myFileTable, SIGNAL(itemSelectionChanged()), this, SLOT(handleTableSelectionChanged()));
    row = 2;
  }
  if ((parts & PART_FILE_NAME) != 0)
  {
    myFileNameLabel = new KxQLabel(tr("File Name:"), this);
    myFileNameEdit = new KxQLineEdit(this);
    myFileNameEdit->setMinimumWidth(200);
    myFileNameLabel->setBuddy(myFileNameEdit);
    myLayout->addWidget(myFileNameLabel, row, 0);
    myLayout->addWidget(myFileNameEdit, row, 1);
    connect(myFileNameEdit, SIGNAL(textChanged(QString)), this,
            SIGNAL(editedFileNameChanged(QString)));
    connect(myFileNameEdit, SIGNAL(returnPressed()), this, SLOT(handleFileNameEditReturnPressed()));
    ++row;
  }
  if ((parts & PART_FILE_TYPE) != 0)
  {
    myFileTypeLabel = new KxQLabel(tr("Files of Type:"), this);
    myFileTypeCombo = new KxQComboBox(this);
    myFileTypeCombo->setMinimumWidth(200);
    myFileTypeLabel->setBuddy(myFileTypeCombo);
    myLayout->addWidget(myFileTypeLabel, row, 0);
    myLayout->addWidget(myFileTypeCombo, row, 1);
    connect(myFileTypeCombo, SIGNAL(activated(int)), this,
            SLOT(handleFilterComboBoxActivated(int)));
  }
  setDirData(dirData, true);
}

KxQDirBox::~KxQDirBox()
{
  setWaitCursor(false);
}

KxQDirData *KxQDirBox::dirData()
{
  return myDirData.data();
}

QChar KxQDirBox::separator() const
{
  if (!myDirData.isNull() && myDirData->robotId() != KxQ::NULL_ROBOT_ID)
    return QLatin1Char('\\');
  return QDir::separator();
}

QString KxQDirBox::joinPath(const QString &path, const QString &name) const
{
  const QChar sep = separator();
  if (name.isEmpty())
    return path;
  if (!path.isEmpty() && !path.endsWith(sep))
    return path + sep + name;
  return path + name;
}

void KxQDirBox::setDirData(KxQDirData *dirData, bool refresh)
{
  if (dirData == myDirData.data())
    return;
  if (!myDirData.isNull())
    disconnect(myDirData.data(), nullptr, this, nullptr);
  myDirData = dirData;
  if (dirData == nullptr)
    return;
  if (dirData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    attachDirData(refresh);
}

void KxQDirBox::handleInitialized()
{
  attachDirData(true);
}

void KxQDirBox::handleDataDestroyed()
{
  myDirData = nullptr;
  clear();
}

void KxQDirBox::attachDirData(bool refresh)
{
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  setEnabled(true);
  KxQDirData *data = myDirData.data();
  connect(data, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()), Qt::UniqueConnection);
  connect(data, SIGNAL(cdComplete(bool)), this, SLOT(handleCdComplete(bool)), Qt::UniqueConnection);
  connect(data, SIGNAL(refreshComplete()), this, SLOT(handleRefreshComplete()),
          Qt::UniqueConnection);
  // Emptied first: data attached again must not repeat its roots.
  myRoots.clear();
  for (KxQFileData *root : data->drives())
  {
    if (root != nullptr)
      myRoots.append(rootName(root->filePathName()));
  }
  handleSubjectChanged();
  updatePathList();
  if (refresh)
    data->refresh();
}

int KxQDirBox::selectEditedFileMode()
{
  return mySelectEditedFile;
}

void KxQDirBox::setSelectEditedFileMode(int mode)
{
  mySelectEditedFile = mode;
}

int KxQDirBox::selectedItemCount()
{
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return 0;
  return myFileTable->selectedItems().size();
}

QList<KxQFileData *> KxQDirBox::selectedEntries()
{
  QList<KxQFileData *> entries;
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return entries;
  for (const QModelIndex &index : myFileTable->selectionModel()->selectedRows(COL_NAME))
  {
    KxQTableFileItem *item =
        dynamic_cast<KxQTableFileItem *>(myFileTable->item(index.row(), COL_NAME));
    // A robot's listing can go before the table is refilled.
    KxQFileData *fd = item != nullptr ? item->fileData() : nullptr;
    if (fd != nullptr)
      entries.append(fd);
  }
  return entries;
}

bool KxQDirBox::isFileSelected()
{
  for (KxQFileData *fd : selectedEntries())
    if (fd->isFile())
      return true;
  return false;
}

bool KxQDirBox::isDirSelected()
{
  for (KxQFileData *fd : selectedEntries())
    if (fd->isDir())
      return true;
  return false;
}

QList<KxQFileData *> KxQDirBox::selectedFiles()
{
  QList<KxQFileData *> files;
  for (KxQFileData *fd : selectedEntries())
    files.append(fd->clone());
  return files;
}

QString KxQDirBox::editedFileName()
{
  return myFileNameEdit != nullptr ? myFileNameEdit->text() : QString();
}

QString KxQDirBox::rootName(const QString &path)
{
  const QChar sep = separator();
  const int colon = path.indexOf(QLatin1Char(':'));
  if (colon >= 0 && !path.startsWith(sep))
    return path.left(colon + 1).toUpper() + sep;
  return QString(sep);
}

void KxQDirBox::clear()
{
  if (myLookInCombo != nullptr)
    myLookInCombo->clear();
  clearFileTable();
  if (myFileNameEdit != nullptr)
    myFileNameEdit->clear();
}

void KxQDirBox::setFilters(const QString &filters, const QString &strippedFilters)
{
  myCurrentFilter = -1;
  // No filter text is no filter, not one that matches nothing.
  myFilterList = filters.isEmpty() ? QStringList() : filters.split(QStringLiteral(";;"));
  myStrippedFilterList =
      strippedFilters.isEmpty() ? QStringList() : strippedFilters.split(QStringLiteral(";;"));
  if (!myStrippedFilterList.isEmpty() && myFilterList.size() != myStrippedFilterList.size())
  {
    KxQ::assertWarning("myFilterList.count() == myStrippedFilterList.count()", UNIT, __LINE__);
    myStrippedFilterList.clear();
  }
  if (!myFilterList.isEmpty())
    myCurrentFilter = 0;
  if (myFileTypeCombo != nullptr)
  {
    myFileTypeCombo->clear();
    myFileTypeCombo->addItems(myFilterList);
    myFileTypeCombo->setCurrentIndex(0);
  }
}

void KxQDirBox::setSelectedFilter(const QString &filter)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(filter), "!KxQ::isStringEmpty(filter)", UNIT))
  {
    myCurrentFilter = -1;
    return;
  }
  myCurrentFilter = myFilterList.indexOf(filter);
  KXQ_ASSERT_TEXT(myCurrentFilter >= 0, "myCurrentFilter >= 0", UNIT);
  if (myFileTypeCombo != nullptr)
    myFileTypeCombo->setCurrentIndex(myCurrentFilter);
}

void KxQDirBox::setLookInLabel(const QString &text)
{
  if (myLookInLabel != nullptr)
    myLookInLabel->setText(text);
}

void KxQDirBox::setFileNameLabel(const QString &text)
{
  if (myFileNameLabel != nullptr)
    myFileNameLabel->setText(text);
}

void KxQDirBox::setFileNameEdit(const QString &fileName)
{
  if (myFileNameEdit != nullptr)
    myFileNameEdit->setText(fileName);
}

void KxQDirBox::setAllSelected(bool isSelected, bool isIncludeDirs)
{
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return;
  if (!isSelected)
  {
    myFileTable->clearSelection();
    return;
  }
  const QAbstractItemView::SelectionMode mode = myFileTable->selectionMode();
  // Row by row needs a mode that adds to the selection.
  myFileTable->setSelectionMode(QAbstractItemView::MultiSelection);
  myFileTable->clearSelection();
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    QTableWidgetItem *isDir = myFileTable->item(row, COL_IS_DIR);
    if (isIncludeDirs || isDir == nullptr || isDir->text().isEmpty())
      myFileTable->selectRow(row);
  }
  myFileTable->setSelectionMode(mode);
  myFileTable->setFocus();
}

void KxQDirBox::activateTableRow(int row)
{
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return;
  KxQTableFileItem *item = dynamic_cast<KxQTableFileItem *>(myFileTable->item(row, COL_NAME));
  if (!KXQ_ASSERT_TEXT((item != nullptr) && (item->fileData() != nullptr),
                       "(item != NULL) && (item->fileData() != NULL)", UNIT))
    return;
  KxQFileData *fd = item->fileData();
  if (fd->isDir())
  {
    const QString name = fd->fileName();
    myChangeTarget = fd->filePathName();
    changeDir(name);
  }
  else
  {
    emit fileSelected(fd->filePathName());
  }
}

void KxQDirBox::changeDir(const QString &dirName)
{
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  setWaitCursor(true);
  clearFileTable();
  myChangeTarget = dirName;
  myDirData->cd(dirName);
}

void KxQDirBox::handleCdUp()
{
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  setWaitCursor(true);
  clearFileTable();
  myChangeTarget.clear();
  myDirData->cdUp();
}

void KxQDirBox::handleDirComboBoxActivated(int index)
{
  if (!KXQ_ASSERT_TEXT((!myDirData.isNull()) && (myDirListBox != nullptr),
                       "(myDirData != NULL) && (myDirListBox != NULL)", UNIT))
    return;
  KxQListBoxDirItem *currentItem = dynamic_cast<KxQListBoxDirItem *>(myDirListBox->item(index));
  if (!KXQ_ASSERT_TEXT(currentItem != nullptr, "currentItem != NULL", UNIT))
  {
    QApplication::beep();
    return;
  }
  myChangeTarget = currentItem->path();
  myDirData->setPath(currentItem->path());
}

void KxQDirBox::handleTableCellDoubleClicked(int row, int col)
{
  Q_UNUSED(col);
  activateTableRow(row);
}

void KxQDirBox::handleFileNameEditReturnPressed()
{
  if (!KXQ_ASSERT_TEXT(myFileNameEdit != nullptr, "myFileNameEdit != NULL", UNIT))
    return;
  const QString text = myFileNameEdit->text();
  if (!text.isEmpty())
    emit fileSelected(joinPath(myShownPath, text));
}

void KxQDirBox::handleSubjectChanged()
{
  myLastPath = myDirData.isNull() ? QString() : myDirData->path();
}

void KxQDirBox::handleCdComplete(bool isSuccess)
{
  if (isSuccess)
  {
    // The directory reached, in full: the change target of a table row is
    // only the folder's name.
    myLastPath = myDirData.isNull() ? myChangeTarget : myDirData->path();
    clearFileTable();
    if (!myDirData.isNull())
    {
      updatePathList();
      fillFileTable();
      if (myUpButton != nullptr)
        myUpButton->setEnabled(!myDirData->isRoot());
    }
  }
  else
  {
    if (!myChangeTarget.isEmpty())
    {
      setWaitCursor(false);
      QMessageBox box(QMessageBox::Information, KxQEnv::getIt()->appName(),
                      tr("Error changing to folder %1.  It may be unreadable.").arg(myChangeTarget),
                      QMessageBox::NoButton, KxQApplication::getMainWidget());
      // The folder name comes from the robot.
      KxQ::showAsPlainText(&box);
      box.addButton(tr("OK"), QMessageBox::AcceptRole);
      // The box's dialog may go while the box is up.
      if (!KxQModalGuard::exec(box, this))
        return;
    }
    if (!myLastPath.isEmpty() && !myDirData.isNull())
    {
      myChangeTarget = myLastPath;
      myLastPath.clear();
      myDirData->setPath(myChangeTarget);
    }
  }
  setWaitCursor(false);
}

void KxQDirBox::handleRefreshComplete()
{
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  setWaitCursor(true);
  updatePathList();
  clearFileTable();
  fillFileTable();
  if (myUpButton != nullptr)
    myUpButton->setEnabled(!myDirData->isRoot());
  setWaitCursor(false);
}

void KxQDirBox::handleFilterComboBoxActivated(int index)
{
  if (index == myCurrentFilter)
    return;
  myCurrentFilter = index;
  handleRefreshComplete();
}

void KxQDirBox::handleTableSelectionChanged()
{
  emit selectionChanged();
  if (myFileTable == nullptr)
    return;
  bool hasFile = false;
  for (KxQFileData *fd : selectedEntries())
  {
    if (!fd->isFile())
      continue;
    hasFile = true;
    if (myFileNameEdit != nullptr)
      myFileNameEdit->setText(fd->fileName());
  }
  if (myDeleteButton != nullptr)
    myDeleteButton->setEnabled(hasFile);
}

void KxQDirBox::clearFileTable()
{
  if (myFileTable == nullptr)
    return;
  myFileTable->clearContents();
  myFileTable->setRowCount(0);
}

bool KxQDirBox::isFileShown(KxQFileData *fileData)
{
  if (!KXQ_ASSERT_TEXT(fileData != nullptr, "fileData != NULL", UNIT))
    return false;
  if (myCurrentFilter < 0 || fileData->isDir())
    return true;
  const QStringList &patterns =
      myStrippedFilterList.isEmpty() ? myFilterList : myStrippedFilterList;
  if (myCurrentFilter >= patterns.size())
    return true;
  return QDir::match(patterns.at(myCurrentFilter), fileData->fileName());
}

void KxQDirBox::fillFileTable()
{
  if (!KXQ_ASSERT_TEXT(myFileTable != nullptr, "myFileTable != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  myFileTable->setUpdatesEnabled(false);
  myFileTable->setSortingEnabled(false);
  const QList<KxQFileData *> files = myDirData->fileList();
  myFileTable->setRowCount(files.size());
  int row = 0;
  for (KxQFileData *fd : files)
  {
    if (fd == nullptr || !isFileShown(fd))
      continue;
    myFileTable->setItem(row, COL_NAME, new KxQTableFileItem(fd));
    myFileTable->setItem(row, COL_SIZE, new KxQTableFileSizeItem(fd));
    myFileTable->setItem(row, COL_DATE, new KxQTableDateTimeItem(fd->lastModified()));
    myFileTable->setItem(row, COL_IS_DIR,
                         new QTableWidgetItem(fd->isDir() ? QStringLiteral("1") : QString()));
    ++row;
  }
  myFileTable->setRowCount(row);
  myFileTable->setUpdatesEnabled(true);
  myFileTable->setSortingEnabled(true);

  QHeaderView *header = myFileTable->horizontalHeader();
  const int w0 = myFileTable->columnWidth(COL_NAME);
  header->setSectionResizeMode(COL_NAME, QHeaderView::Interactive);
  myFileTable->resizeColumnToContents(COL_NAME);
  const int w = myFileTable->columnWidth(COL_NAME) + 15;
  // A little narrower than before keeps the old width (no jitter).
  myFileTable->setColumnWidth(COL_NAME, (w < w0 && w * 0.25 > w0 - w) ? w0 : w);
  const int sortColumn = header->sortIndicatorSection();
  if (sortColumn > 0 && sortColumn < COL_IS_DIR)
    myFileTable->sortItems(sortColumn, header->sortIndicatorOrder());
  else
    myFileTable->sortItems(COL_NAME, Qt::AscendingOrder);
  header->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
  header->setSectionResizeMode(COL_SIZE, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(COL_DATE, QHeaderView::ResizeToContents);
  myFileTable->update();

  if (mySelectEditedFile == 1 && myFileNameEdit != nullptr && !myFileNameEdit->text().isEmpty())
  {
    const QString edited = myFileNameEdit->text();
    const QAbstractItemView::SelectionMode mode = myFileTable->selectionMode();
    myFileTable->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 0; r < myFileTable->rowCount(); ++r)
    {
      QTableWidgetItem *item = myFileTable->item(r, COL_NAME);
      if (item != nullptr && item->text().compare(edited, Qt::CaseInsensitive) == 0)
        myFileTable->selectRow(r);
    }
    myFileTable->setSelectionMode(mode);
    if (myFileTable->selectedItems().isEmpty())
      myFileNameEdit->clear();
  }
}

void KxQDirBox::updatePathList()
{
  if (!KXQ_ASSERT_TEXT(!myDirData.isNull(), "myDirData != NULL", UNIT))
    return;
  const QChar sep = separator();
  const QString sepText(sep);
  myShownPath = myDirData->path();
  const bool isRoot = myDirData->isRoot();
  const int k = myPathList.indexOf(myShownPath);
  const QString root = rootName(myShownPath);
  myCurrentRoot = myRoots.indexOf(root);
  if (myCurrentRoot < 0)
    myCurrentRoot = myRoots.indexOf(root.toUpper());

  if (isRoot)
  {
    myPathList = QStringList(root);
  }
  else if (k < 0)
  {
    auto stripSep = [&](QString p)
    {
      if (p.endsWith(sep))
        p.chop(1);
      return p;
    };
    const QString stripped = stripSep(myShownPath);
    const int cut = stripped.lastIndexOf(sep);
    QString parent = stripSep(cut < 0 ? QString() : stripped.left(cut + 1));
    if (parent.isEmpty())
      parent = root;
    if (!myPathList.isEmpty() && parent == myPathList.last())
    {
      myPathList.append(myShownPath);
    }
    else
    {
      const QStringList parts = myShownPath.split(sep);
      myPathList.clear();
      bool isRootCounted = false;
      if (parts.size() == 1 &&
          (parts.first() == myShownPath || parts.first() + sep == myShownPath) && parent == sepText)
      {
        myPathList.append(sepText);
        isRootCounted = true;
      }
      else if (!parts.first().isEmpty() && parts.first().contains(QLatin1Char(':')))
      {
      }
      else
      {
        myPathList.append(root);
        isRootCounted = true;
      }
      for (int i = 0; i < parts.size(); ++i)
      {
        const QString &part = parts.at(i);
        if (myPathList.isEmpty())
          myPathList.append(part.toUpper() + sep);
        else if (isRootCounted && i == 0)
        {
          // An absolute path's empty first part is the root itself.
          if (!part.isEmpty())
            myPathList.append(part);
        }
        else if (!part.isEmpty())
          myPathList.append(joinPath(myPathList.last(), part));
      }
    }
  }
  const int shownAt = myPathList.indexOf(myShownPath);
  if (shownAt >= 0)
    myPathList = myPathList.mid(0, shownAt + 1);

  clearDirList();
  fillDirList();
  if (myLookInCombo != nullptr)
    myLookInCombo->update();
}

void KxQDirBox::clearDirList()
{
  if (myDirListBox != nullptr)
    myDirListBox->clear();
}

void KxQDirBox::fillDirList()
{
  if (myDirListBox == nullptr || myLookInCombo == nullptr)
    return;
  const QChar sep = separator();
  KxQListBoxDirItem *last = nullptr;
  for (int r = 0; r < myRoots.size(); ++r)
  {
    if (r != myCurrentRoot)
    {
      last = new KxQListBoxDirItem(myRoots.at(r), 0, myDirListBox, QListWidgetItem::UserType, sep);
      continue;
    }
    for (int j = 0; j < myPathList.size(); ++j)
      last =
          new KxQListBoxDirItem(myPathList.at(j), j, myDirListBox, QListWidgetItem::UserType, sep);
  }
  if (!myPathList.isEmpty())
  {
    myLookInCombo->setCurrentIndex(myCurrentRoot < 0 ? myPathList.size() - 1
                                                     : myCurrentRoot + myPathList.size() - 1);
    if (last != nullptr && last->sizeHint().height() > 0)
      myLookInCombo->setMinimumHeight(last->sizeHint().height());
  }
}

bool KxQDirBox::event(QEvent *event)
{
  if (event != nullptr && event->type() == QEvent::Polish && myFileTypeCombo != nullptr &&
      myCurrentFilter < 0)
    setFilters(QStringLiteral("All files (*.*)"), QStringLiteral("*"));
  return QWidget::event(event);
}

void KxQDirBox::showEvent(QShowEvent *event)
{
  if (myIsFirstShow)
    myIsFirstShow = false;
  else if (!myDirData.isNull())
    myDirData->refresh();
  QWidget::showEvent(event);
}

void KxQDirBox::setWaitCursor(bool isWaiting)
{
  if (isWaiting == myIsWaitCursor)
    return;
  myIsWaitCursor = isWaiting;
  if (isWaiting)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
