#include "FWERobot/FWETeskTelnetDialog.h"

#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWERobot/FWETeskTelnetDialogUserPrefs.h"
#include "FWERobot/FWETeskTelnetModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCheckBox>
#include <QDebug>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
const char *const UNIT = "FWEGui/FWETeskTelnetDialog";
} // namespace

FWETeskTelnetDialog::FWETeskTelnetDialog(QWidget *parent)
    : KxQDialogWithRobotId(parent), myReceivedPrefix(QStringLiteral("   ")),
      mySentPrefix(QStringLiteral("> ")), myReceivedBackground(220, 226, 240)
{
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
  buildForm();
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWETeskTelnetDialogUserPrefs *>(mainWindow->userPrefsOfType(21));
  KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr", UNIT);

  myFavorites->hide();
  myTreeHistory->setColumnCount(COLUMN_COUNT);
  myTreeHistory->setColumnWidth(LINE_COLUMN, 80);
  myTreeHistory->setColumnWidth(TIME_COLUMN, 160);
  QHeaderView *header = myTreeHistory->header();
  header->setSectionsMovable(false);
  header->setSectionResizeMode(MESSAGE_COLUMN, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(LINE_COLUMN, QHeaderView::Fixed);
  header->setSectionResizeMode(TIME_COLUMN, QHeaderView::Fixed);
  myTreeHistory->setHeaderLabels({tr("Line"), tr("Time"), tr("Message")});
  myReceivedFont.setWeight(2);
  mySentFont.setWeight(4);
  myIsAutoScroll = myAutoScrollBox->isChecked();
  myTreeHistory->installEventFilter(this);
  myFavorites->installEventFilter(this);
  loadDialogState();
}

FWETeskTelnetDialog::~FWETeskTelnetDialog()
{
  // The model's end reports the disconnection to the form, still intact.
  delete myModel;
  myModel = nullptr;
  saveDialogState();
}

KxQDialogWithRobotId *FWETeskTelnetDialog::create(QWidget *parent)
{
  return new FWETeskTelnetDialog(parent);
}

void FWETeskTelnetDialog::buildForm()
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWETeskTelnetDialog"));
  resize(660, 474);
  setWindowTitle(tr("Dialog"));
  myLayout = new QGridLayout(this);
  myLayout->setObjectName(QStringLiteral("gridLayout"));
  QMargins margins = myLayout->contentsMargins();
  margins.setRight(11);
  myLayout->setContentsMargins(margins);
  KxQEnv *env = KxQEnv::getIt();

  auto toolButton = [this](const char *name, const QString &text, int minWidth)
  {
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setMinimumSize(minWidth, 50);
    return button;
  };
  myConnectButton = toolButton("tbConnect", tr("Connect"), 80);
  myConnectButton->setIcon(env->icon(QStringLiteral("connect.png"), QStringLiteral("connect/")));
  myConnectButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myLayout->addWidget(myConnectButton, 0, 0, 1, 1);
  myAutoScrollBox = new QCheckBox(tr("Autoscroll"), this);
  myAutoScrollBox->setObjectName(QStringLiteral("cb_autoScroll"));
  myAutoScrollBox->setLayoutDirection(Qt::LeftToRight);
  myAutoScrollBox->setChecked(true);
  myLayout->addWidget(myAutoScrollBox, 0, 1, 1, 1);
  myNextButton = toolButton("tbNext", QStringLiteral("..."), 40);
  myNextButton->setToolTip(tr("Next Message"));
  myNextButton->setArrowType(Qt::DownArrow);
  myLayout->addWidget(myNextButton, 0, 4, 1, 1);
  myPriorButton = toolButton("tbPrior", QStringLiteral("..."), 40);
  myPriorButton->setToolTip(tr("Previous Message"));
  myPriorButton->setArrowType(Qt::UpArrow);
  myLayout->addWidget(myPriorButton, 0, 5, 1, 1);
  myExecuteButton = toolButton("tbExecute", tr("Exec Script"), 80);
  myExecuteButton->setArrowType(Qt::RightArrow);
  myExecuteButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myLayout->addWidget(myExecuteButton, 0, 10, 1, 1);
  mySaveAsButton = toolButton("tbSaveAs", tr("Save As..."), 80);
  mySaveAsButton->setIcon(env->icon(QStringLiteral("save_as.png"), QStringLiteral("file/")));
  mySaveAsButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myLayout->addWidget(mySaveAsButton, 0, 11, 1, 1);

  myTreeHistory = new QTreeWidget(this);
  myTreeHistory->setObjectName(QStringLiteral("treeHistory"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHorizontalStretch(1);
  policy.setVerticalStretch(100);
  myTreeHistory->setSizePolicy(policy);
  myTreeHistory->setMinimumSize(0, 0);
  QPalette palette = myTreeHistory->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, QPalette::Base, QBrush(QColor(240, 240, 240)));
  myTreeHistory->setPalette(palette);
  myTreeHistory->setIndentation(0);
  myTreeHistory->setWordWrap(true);
  myTreeHistory->setColumnCount(3);
  myTreeHistory->setHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  myTreeHistory->header()->setMinimumSectionSize(100);
  myTreeHistory->header()->setStretchLastSection(true);
  myLayout->addWidget(myTreeHistory, 1, 0, 1, 12);

  mySendLabel = new QLabel(tr("Send:"), this);
  mySendLabel->setObjectName(QStringLiteral("label"));
  mySendLabel->setMaximumWidth(60);
  mySendLabel->setMargin(5);
  myLayout->addWidget(mySendLabel, 2, 0, 1, 1);
  myClientText = new QLineEdit(this);
  myClientText->setObjectName(QStringLiteral("clientText"));
  myClientText->setMinimumSize(150, 25);
  myLayout->addWidget(myClientText, 2, 1, 1, 11);

  myFavoritesExpander = new QToolButton(this);
  myFavoritesExpander->setObjectName(QStringLiteral("clientFavoritesExpander"));
  myFavoritesExpander->setText(QStringLiteral("..."));
  myFavoritesExpander->setMaximumSize(20, 20);
  myFavoritesExpander->setCheckable(true);
  myFavoritesExpander->setChecked(false);
  myFavoritesExpander->setArrowType(Qt::RightArrow);
  myLayout->addWidget(myFavoritesExpander, 3, 0, 1, 1);
  myFavoritesLabel = new QLabel(tr("Favorites"), this);
  myFavoritesLabel->setObjectName(QStringLiteral("label_2"));
  QFont bold = myFavoritesLabel->font();
  bold.setWeight(75);
  bold.setUnderline(false);
  myFavoritesLabel->setFont(bold);
  myFavoritesLabel->setAlignment(Qt::AlignCenter);
  myLayout->addWidget(myFavoritesLabel, 3, 5, 1, 1);
  auto pushButton = [this](const char *name, const QString &text)
  {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
  };
  myClearFavorites = pushButton("btnClearFavorites", tr("Clear Favorites"));
  myLayout->addWidget(myClearFavorites, 3, 7, 1, 1);
  myOpenFavorites = pushButton("btnOpenFavorites", tr("Load Favorites"));
  myLayout->addWidget(myOpenFavorites, 3, 10, 1, 1);
  mySaveFavorites = pushButton("btnSaveFavorites", tr("Save Favorites"));
  myLayout->addWidget(mySaveFavorites, 3, 11, 1, 1);

  myFavorites = new QListWidget(this);
  myFavorites->setObjectName(QStringLiteral("lbFavorites"));
  QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  listPolicy.setVerticalStretch(25);
  myFavorites->setSizePolicy(listPolicy);
  myFavorites->setSortingEnabled(true);
  myLayout->addWidget(myFavorites, 4, 0, 1, 12);

  QMetaObject::connectSlotsByName(this);
}

int FWETeskTelnetDialog::getPortNumber(KxQRobotToolkit *toolkit)
{
  const QVariant value = FWEActionsRobotTools::textServerSetting(toolkit, "PortNumber");
  bool ok = false;
  const int port = value.toInt(&ok);
  return value.isValid() && ok ? port : -1;
}

bool FWETeskTelnetDialog::isTextServerOpen(KxQRobotToolkit *toolkit)
{
  return FWEActionsRobotTools::isTextServerOpen(toolkit);
}

void FWETeskTelnetDialog::setRobotId(int id)
{
  if (id == robotId())
    return;
  KxQRobotToolkit *current = robotId() != 0 ? KxQRobotToolkit::getIt(robotId()) : nullptr;
  KxQRobotToolkit *next = id != 0 ? KxQRobotToolkit::getIt(id) : nullptr;
  // A robot's console never turns into a central server's, nor back.
  if (current != nullptr && next != nullptr &&
      current->isCentralServer() != next->isCentralServer())
    return;
  KxQDialogWithRobotId::setRobotId(id);
  handleRobotIdChanged(id);
  setEnabled(true);
}

void FWETeskTelnetDialog::handleRobotIdChanged(int id)
{
  updateWindowTitle();
  if (id != 0)
    on_tbConnect_clicked();
}

void FWETeskTelnetDialog::updateWindowTitle()
{
  KxQEnv *env = KxQEnv::getIt();
  if (robotId() != 0)
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(robotId())));
  else
    setWindowTitle(tr("%1").arg(env->appName()));
}

void FWETeskTelnetDialog::on_tbConnect_clicked()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId());
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  const int port = getPortNumber(toolkit);
  if (port < 1)
    return;
  QString host;
  if (toolkit->isSubRobot())
  {
    KxQRobotData *data = toolkit->getRobotData();
    host = data != nullptr ? data->wirelessIpAddressText() : QString();
  }
  else
    host = KxQRobotServerInfo::hostOfFullName(toolkit->fullServerHostName());
  if (!KXQ_ASSERT_TEXT(!host.isEmpty(), "!KxQ::isStringEmpty(strIP)", UNIT))
    return;
  if (myModel != nullptr)
    myModel->connectToServer(host, port);
  else
    myModel = new FWETeskTelnetModel(host, this, port);
}

bool FWETeskTelnetDialog::event(QEvent *e)
{
  switch (int(e->type()))
  {
  case FWETeskTelnetModelEvent::RECEIVED:
  case FWETeskTelnetModelEvent::SENT:
  {
    auto *modelEvent = static_cast<FWETeskTelnetModelEvent *>(e);
    addRows(int(e->type()), modelEvent->myText, modelEvent->myTime);
    break;
  }
  case FWETeskTelnetModelEvent::CONNECTED:
    myTreeHistory->setEnabled(true);
    myClientText->setEnabled(true);
    myConnectButton->setEnabled(false);
    myWidestMessage = 0;
    myTreeHistory->header()->setStretchLastSection(true);
    myTreeHistory->header()->setMinimumSectionSize(150);
    myClientText->setFocus();
    break;
  case FWETeskTelnetModelEvent::DISCONNECTED:
    myTreeHistory->setEnabled(false);
    myClientText->setEnabled(false);
    myConnectButton->setEnabled(true);
    break;
  default:
    break;
  }
  return KxQDialogWithRobotId::event(e);
}

void FWETeskTelnetDialog::addRows(int type, const QByteArray &bytes, const QDateTime &time)
{
  const QStringList pieces =
      QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
  const QString timeText = time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  const QFontMetrics metrics(myReceivedFont);
  for (const QString &raw : pieces)
  {
    const QString piece = raw.trimmed();
    auto *item = new QTreeWidgetItem;
    QString message;
    if (type == FWETeskTelnetModelEvent::RECEIVED)
    {
      for (int c = 0; c < COLUMN_COUNT; ++c)
        item->setBackground(c, myReceivedBackground);
      item->setFont(MESSAGE_COLUMN, myReceivedFont);
      message = myReceivedPrefix + piece;
    }
    else
    {
      addFavorite(piece);
      message = mySentPrefix + piece;
      item->setFont(MESSAGE_COLUMN, mySentFont);
    }
    ++myRowCount;
    item->setData(LINE_COLUMN, Qt::UserRole, type);
    item->setText(LINE_COLUMN, QString::number(myRowCount));
    item->setText(TIME_COLUMN, timeText);
    item->setText(MESSAGE_COLUMN, message);
    myTreeHistory->addTopLevelItem(item);
    myWidestMessage = qMax(myWidestMessage, metrics.horizontalAdvance(message));
  }
  // Bounded: the oldest rows go once the table is full.
  while (myMaxRows > 0 && myTreeHistory->topLevelItemCount() > myMaxRows)
  {
    if (!myIsRowDropLogged)
    {
      qWarning("FWETeskTelnetDialog: more than %i rows, the oldest are dropped", myMaxRows);
      myIsRowDropLogged = true;
    }
    delete myTreeHistory->takeTopLevelItem(0);
  }
  if (myIsAutoScroll)
    scrollToEnd();
}

void FWETeskTelnetDialog::setMaxRows(int maxRows)
{
  myMaxRows = maxRows;
}

void FWETeskTelnetDialog::scrollToEnd()
{
  const int count = myTreeHistory->topLevelItemCount();
  if (count > 0)
    myTreeHistory->scrollToItem(myTreeHistory->topLevelItem(count - 1));
  myTreeHistory->horizontalScrollBar()->setValue(0);
}

void FWETeskTelnetDialog::sendLineEdit()
{
  const QString text = myClientText->text();
  if (text.isEmpty())
    return;
  if (myModel != nullptr)
    myModel->sendLine(text);
  myClientText->clear();
}

bool FWETeskTelnetDialog::eventFilter(QObject *watched, QEvent *e)
{
  if ((watched == myTreeHistory || watched == myFavorites) && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(e)->key() == Qt::Key_Return)
  {
    sendLineEdit();
    return true;
  }
  return KxQDialogWithRobotId::eventFilter(watched, e);
}

void FWETeskTelnetDialog::on_clientText_returnPressed()
{
  sendLineEdit();
}

void FWETeskTelnetDialog::on_cb_autoScroll_clicked(bool checked)
{
  myIsAutoScroll = checked;
  if (checked)
    scrollToEnd();
}

void FWETeskTelnetDialog::on_treeHistory_itemClicked(QTreeWidgetItem *item, int)
{
  if (item == nullptr)
    return;
  const QString message = item->text(MESSAGE_COLUMN).trimmed();
  if (message.startsWith(mySentPrefix))
    myClientText->setText(message.mid(mySentPrefix.size()));
  else
  {
    const int space = message.indexOf(QLatin1Char(' '));
    myClientText->setText(space < 0 ? message : message.left(space));
  }
  myTreeHistory->horizontalScrollBar()->setValue(0);
}

void FWETeskTelnetDialog::on_treeHistory_currentItemChanged(QTreeWidgetItem *current,
                                                            QTreeWidgetItem *)
{
  on_treeHistory_itemClicked(current, 0);
}

void FWETeskTelnetDialog::on_treeHistory_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
  on_treeHistory_itemClicked(item, column);
  sendLineEdit();
}

void FWETeskTelnetDialog::stepHistory(bool isDown)
{
  const int count = myTreeHistory->topLevelItemCount();
  int start = -1;
  const QList<QTreeWidgetItem *> selected = myTreeHistory->selectedItems();
  if (!selected.isEmpty())
    start = myTreeHistory->indexOfTopLevelItem(selected.first());
  else if (count >= 2)
    start = isDown ? 0 : count - 1;
  if (start < 0)
    return;
  for (int row = isDown ? start + 1 : start - 1; row >= 0 && row < count; row += isDown ? 1 : -1)
  {
    QTreeWidgetItem *item = myTreeHistory->topLevelItem(row);
    if (item->data(LINE_COLUMN, Qt::UserRole).toInt() == FWETeskTelnetModelEvent::SENT)
    {
      myTreeHistory->setCurrentItem(item);
      myTreeHistory->scrollToItem(item);
      qDebug() << "Scrolling to Item: " << item->text(MESSAGE_COLUMN);
      return;
    }
  }
}

void FWETeskTelnetDialog::on_tbNext_clicked()
{
  stepHistory(true);
}

void FWETeskTelnetDialog::on_tbPrior_clicked()
{
  stepHistory(false);
}

void FWETeskTelnetDialog::addFavorite(const QString &text)
{
  if (text.isEmpty() || !myFavorites->findItems(text, Qt::MatchExactly).isEmpty())
    return;
  myFavorites->addItem(text);
  qDebug("Favorites contains %i", myFavorites->count());
}

void FWETeskTelnetDialog::loadFavoritesFile(const QString &path)
{
  QStringList lines;
  QString reason;
  if (!FWETeskTelnetModel::readLines(lines, path, MAX_LOADED_FAVORITES, &reason))
  {
    showReadError(path, reason);
    return;
  }
  for (const QString &line : lines)
    addFavorite(line);
}

bool FWETeskTelnetDialog::saveFavoritesFile(const QString &path)
{
  QStringList lines;
  for (int i = 0; i < myFavorites->count(); ++i)
    lines << myFavorites->item(i)->text();
  QString reason;
  if (FWETeskTelnetModel::writeLines(lines, path, &reason))
    return true;
  showSaveError(path, reason);
  return false;
}

bool FWETeskTelnetDialog::saveLogFile(const QString &path)
{
  if (myModel == nullptr)
    return false;
  QString reason;
  if (myModel->saveLog(path, &reason))
    return true;
  showSaveError(path, reason);
  return false;
}

void FWETeskTelnetDialog::showSaveError(const QString &path, const QString &reason)
{
  showFileError(QStringLiteral("FWETeskTelnetDialogSaveErrorBox"),
                tr("An error occurred while attempting to save %1.%2")
                    .arg(KxQ::pathFileName(path), QStringLiteral("\n\n") + reason));
}

void FWETeskTelnetDialog::showReadError(const QString &path, const QString &reason)
{
  // A file that could not be opened goes unreported, as it always did.
  if (reason.isEmpty())
    return;
  showFileError(QStringLiteral("FWETeskTelnetDialogReadErrorBox"),
                tr("An error occurred while attempting to read %1.%2")
                    .arg(KxQ::pathFileName(path), QStringLiteral("\n\n") + reason));
}

void FWETeskTelnetDialog::showFileError(const QString &objectName, const QString &text)
{
  // Not waited for: the console may go (its robot disconnected) while the
  // box is up, and the box with it.
  auto *box = new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), text,
                              QMessageBox::NoButton, this);
  box->setObjectName(objectName);
  box->setTextFormat(Qt::PlainText);
  box->addButton(tr("OK"), QMessageBox::AcceptRole);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void FWETeskTelnetDialog::executeScriptFile(const QString &path)
{
  QStringList lines;
  QString reason;
  // One line past the limit tells a script that is too long.
  if (!FWETeskTelnetModel::readLines(lines, path, MAX_SCRIPT_LINES + 1, &reason))
  {
    showReadError(path, reason);
    return;
  }
  if (lines.size() > MAX_SCRIPT_LINES)
    return;
  if (myModel != nullptr)
    myModel->executeScript(lines);
}

void FWETeskTelnetDialog::on_btnOpenFavorites_clicked()
{
  const QString path = QFileDialog::getOpenFileName(this, tr("Tesk Script file"), QString());
  if (!path.isEmpty())
    loadFavoritesFile(path);
}

void FWETeskTelnetDialog::on_btnSaveFavorites_clicked()
{
  const QString path = QFileDialog::getSaveFileName(this, tr("Tesk File"), QString());
  if (!path.isEmpty())
    saveFavoritesFile(path);
}

void FWETeskTelnetDialog::on_tbExecute_clicked()
{
  const QString path = QFileDialog::getOpenFileName(this, tr("Tesk Script file"), QString());
  if (!path.isEmpty())
    executeScriptFile(path);
}

void FWETeskTelnetDialog::on_tbSaveAs_clicked()
{
  const QString path = QFileDialog::getSaveFileName(this, tr("Log File"), QString());
  if (!path.isEmpty())
    saveLogFile(path);
}

void FWETeskTelnetDialog::on_clientFavoritesExpander_clicked(bool) {}

void FWETeskTelnetDialog::on_lbFavorites_itemSelectionChanged()
{
  const QList<QListWidgetItem *> selected = myFavorites->selectedItems();
  if (!selected.isEmpty())
    myClientText->setText(selected.first()->text());
}

void FWETeskTelnetDialog::on_lbFavorites_itemDoubleClicked(QListWidgetItem *)
{
  sendLineEdit();
}

void FWETeskTelnetDialog::on_btnClearFavorites_clicked()
{
  myFavorites->clear();
}

void FWETeskTelnetDialog::on_clientFavoritesExpander_toggled(bool checked)
{
  const int extra = myLayout->spacing() + myFavorites->height();
  if (checked)
  {
    myFavoritesExpander->setArrowType(Qt::DownArrow);
    qDebug("FWETeskTelnetDialog: height %i grows by %i", height(), extra);
    resize(width(), height() + extra);
    myFavorites->show();
  }
  else
  {
    myFavorites->hide();
    myFavoritesExpander->setArrowType(Qt::RightArrow);
    qDebug("FWETeskTelnetDialog: height %i shrinks by %i", height(), extra);
    resize(width(), height() - extra);
  }
}

void FWETeskTelnetDialog::resizeEvent(QResizeEvent *e)
{
  KxQDialogWithRobotId::resizeEvent(e);
  QHeaderView *header = myTreeHistory->header();
  const int messageWidth = myTreeHistory->columnWidth(MESSAGE_COLUMN);
  if (messageWidth < myWidestMessage && header->stretchLastSection())
    header->setStretchLastSection(false);
  else if (messageWidth > myWidestMessage && !header->stretchLastSection())
  {
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(myWidestMessage);
  }
  qDebug("FWETeskTelnetDialog: favourites height %i", myFavorites->height());
}

void FWETeskTelnetDialog::loadDialogState()
{
  if (myUserPrefsPtr.isNull())
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
  if (myUserPrefsPtr->isFavoritesVisible())
    myFavoritesExpander->setChecked(true);
}

void FWETeskTelnetDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->setFavoritesVisible(myFavoritesExpander->isChecked());
  myUserPrefsPtr->saveState();
}
