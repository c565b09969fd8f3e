#include "KxQGui/KxQClientRobotAdvancedPrefsBox.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>

namespace
{
const char *UNIT = "KxQGui/KxQClientRobotAdvancedPrefsBox";

QString intervalRangeText()
{
  return KxQClientRobotAdvancedPrefsBox::tr(
             "Each interval must be between %1 and %2 (msecs), or must be\nset to 0 (zero) to "
             "indicate that the data should not be sent.")
      .arg(KxQClientRobotAdvancedPrefsBox::MIN_INTERVAL)
      .arg(KxQClientRobotAdvancedPrefsBox::MAX_INTERVAL);
}
} // namespace

KxQClientRobotAdvancedPrefsBox::KxQClientRobotAdvancedPrefsBox(KxQClientRobotUserPrefs *prefs,
                                                               QWidget *parent, const char *name)
    : KxQUserPrefsBox(prefs, parent, name), myTable(nullptr)
{
  QBoxLayout *layout = static_cast<QBoxLayout *>(this->layout());
  layout->setContentsMargins(15, 15, 15, 15);
  layout->setSpacing(20);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setMinimumSize(450, 400);
  if (prefs == nullptr)
  {
    prefs = new KxQClientRobotUserPrefs(false, this);
    if (KxQUserPrefs *target = targetPrefs())
      prefs->setPrefs(target);
    KxQUserPrefsBox::setUserPrefs(prefs);
  }

  myTable = new QTableWidget(0, 3, this);
  myTable->setHorizontalHeaderLabels({tr("Data"), tr("Data"), tr("Refresh Rate (msecs)")});
  myTable->horizontalHeader()->setVisible(true);
  myTable->verticalHeader()->hide();
  myTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  myTable->setSelectionMode(QAbstractItemView::SingleSelection);
  myTable->setSortingEnabled(true);
  myTable->setColumnHidden(NAME_COL, true);
  QHeaderView *header = myTable->horizontalHeader();
  header->setSectionResizeMode(DISPLAY_NAME_COL, QHeaderView::ResizeToContents);
  header->setStretchLastSection(true);
  const int width = header->fontMetrics().horizontalAdvance(tr("Refresh Rate (msecs)")) + 30;
  myTable->setColumnWidth(INTERVAL_COL, width);
  header->setDefaultSectionSize(width);
  myTable->verticalHeader()->setDefaultSectionSize(header->fontMetrics().height());
  myTable->horizontalHeaderItem(INTERVAL_COL)->setToolTip(intervalRangeText());
  myTable->setItemDelegateForColumn(INTERVAL_COL,
                                    new MyIntDelegate(MIN_INTERVAL, MAX_INTERVAL, myTable));
  layout->addWidget(myTable);
  setClientRobotPrefs(prefs);
}

KxQClientRobotAdvancedPrefsBox::~KxQClientRobotAdvancedPrefsBox() = default;

QString KxQClientRobotAdvancedPrefsBox::title()
{
  return tr("&Advanced Comm");
}

KxQClientRobotUserPrefs *KxQClientRobotAdvancedPrefsBox::clientRobotPrefs()
{
  return qobject_cast<KxQClientRobotUserPrefs *>(userPrefs());
}

KxQUserPrefs *KxQClientRobotAdvancedPrefsBox::targetPrefs()
{
  KxQClientRobotToolkit *toolkit = qobject_cast<KxQClientRobotToolkit *>(
      KxQRobotToolkit::getIt(KxQEnv::getIt()->currentRobotId()));
  return toolkit != nullptr ? toolkit->connectRequestIntervalPrefs() : nullptr;
}

void KxQClientRobotAdvancedPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  setClientRobotPrefs(qobject_cast<KxQClientRobotUserPrefs *>(prefs));
}

void KxQClientRobotAdvancedPrefsBox::setClientRobotPrefs(KxQClientRobotUserPrefs *prefs)
{
  KxQUserPrefsBox::setUserPrefs(prefs);
  const int robotId = KxQEnv::getIt()->currentRobotId();
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  if (prefs == nullptr)
  {
    myTable->setRowCount(0);
    return;
  }
  myTable->setUpdatesEnabled(false);
  myTable->setSortingEnabled(false);
  myTable->setRowCount(0);
  KxQClientDataTypes *types = KxQClientDataTypes::getIt();
  const QStringList known = types->dataTypeNames();
  for (const QString &name : prefs->getRequestIntervalTypes())
  {
    if (!known.contains(name) && !toolkit->isDataAvailable(name))
      continue;
    addIntervalRow(myTable->rowCount(), name, types->displayName(name), prefs);
  }
  if (KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData())
  {
    for (const QString &camera : cameras->getCameraNames())
    {
      const QString display = cameras->getCameraDisplayName(camera);
      auto addKind = [&](const QString &command, bool isSlow, const QString &title)
      {
        const QString request = cameras->getDataKindName(camera, command, isSlow);
        if (!request.isEmpty())
          addIntervalRow(myTable->rowCount(), request, title.arg(display), prefs);
      };
      if (cameras->getCameraData(camera) != nullptr)
        addKind(QStringLiteral("getCameraData"), false, tr("%1 Data"));
      if (cameras->getVideoData(camera) != nullptr)
      {
        addKind(QStringLiteral("getPicture"), false, tr("%1 Video"));
        addKind(QStringLiteral("getPicture"), true, tr("%1 Slow Video"));
      }
    }
  }
  myTable->setSortingEnabled(true);
  myTable->sortByColumn(DISPLAY_NAME_COL, Qt::AscendingOrder);
  myTable->setUpdatesEnabled(true);
}

void KxQClientRobotAdvancedPrefsBox::addIntervalRow(int row, const QString &requestName,
                                                    const QString &displayName,
                                                    KxQClientRobotUserPrefs *prefs)
{
  myTable->insertRow(row);
  QTableWidgetItem *nameItem = new QTableWidgetItem(requestName);
  nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
  myTable->setItem(row, NAME_COL, nameItem);
  QTableWidgetItem *displayItem = new QTableWidgetItem(displayName);
  displayItem->setFlags(displayItem->flags() & ~Qt::ItemIsEditable);
  myTable->setItem(row, DISPLAY_NAME_COL, displayItem);
  const int interval = prefs != nullptr ? prefs->getRequestInterval(requestName) : 0;
  myTable->setItem(row, INTERVAL_COL, new QTableWidgetItem(QString::number(qMax(0, interval))));
}

int KxQClientRobotAdvancedPrefsBox::intervalOfText(const QString &text, bool *isValid)
{
  bool ok = false;
  const int value = text.toInt(&ok);
  ok = ok && (value == 0 || (value >= MIN_INTERVAL && value <= MAX_INTERVAL));
  if (isValid != nullptr)
    *isValid = text.isEmpty() || ok;
  return ok ? value : -1;
}

bool KxQClientRobotAdvancedPrefsBox::verifyInput(bool isShowError)
{
  QString lines;
  int invalidCount = 0;
  for (int row = 0; row < myTable->rowCount(); ++row)
  {
    QTableWidgetItem *item = myTable->item(row, INTERVAL_COL);
    if (!KXQ_ASSERT(myTable->item(row, INTERVAL_COL) != NULL, UNIT))
      continue;
    bool isValid = true;
    intervalOfText(item->text(), &isValid);
    if (isValid)
      continue;
    if (!isShowError)
      return false;
    ++invalidCount;
    if (clientRobotPrefs() != nullptr)
    {
      QTableWidgetItem *display = myTable->item(row, DISPLAY_NAME_COL);
      lines += QStringLiteral("\t%1\n").arg(display != nullptr ? display->text() : QString());
    }
  }
  if (invalidCount == 0)
    return true;
  const QString fields = invalidCount == 1 ? tr("Please correct the following field:\n%1")
                                           : tr("Please correct the following fields:\n%1");
  showInvalidIntervals(tr("Each interval must be between %1 and %2 (msecs), or must be\n       "
                          "                   set to 0 (zero) to indicate that the data should "
                          "not be sent.\n\n%3\n")
                           .arg(MIN_INTERVAL)
                           .arg(MAX_INTERVAL)
                           .arg(fields.arg(lines)));
  return false;
}

void KxQClientRobotAdvancedPrefsBox::showInvalidIntervals(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, tr("%1 - Invalid Interval").arg(KxQEnv::getIt()->appName()),
                  text, QMessageBox::NoButton, KxQApplication::getMainWidget());
  // The fields are named after the robot's data.
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void KxQClientRobotAdvancedPrefsBox::savePrefs()
{
  KxQClientRobotUserPrefs *prefs = clientRobotPrefs();
  if (prefs == nullptr)
    return;
  for (int row = 0; row < myTable->rowCount(); ++row)
  {
    QTableWidgetItem *name = myTable->item(row, NAME_COL);
    QTableWidgetItem *item = myTable->item(row, INTERVAL_COL);
    if (name == nullptr || item == nullptr)
      continue;
    prefs->setRequestInterval(name->text(), intervalOfText(item->text(), nullptr));
  }
  KxQUserPrefsBox::savePrefs();
}

void KxQClientRobotAdvancedPrefsBox::resetPrefs()
{
  setUserPrefs(userPrefs());
}

MyIntDelegate::MyIntDelegate(int bottom, int top, QObject *parent)
    : QStyledItemDelegate(parent), myBottom(bottom), myTop(top)
{
}

QWidget *MyIntDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &) const
{
  QLineEdit *editor = new QLineEdit(parent);
  editor->setValidator(new MyIntValidator(myBottom, myTop, editor));
  return editor;
}

MyIntValidator::MyIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State MyIntValidator::validate(QString &input, int &pos) const
{
  const QValidator::State state = QIntValidator::validate(input, pos);
  if (state == QValidator::Acceptable)
    return state;
  bool ok = false;
  if (input.toInt(&ok) == 0 && ok)
    return QValidator::Acceptable;
  return state;
}
