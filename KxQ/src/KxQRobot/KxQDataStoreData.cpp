#include "KxQRobot/KxQDataStoreData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"

#include "config/KxConfigArg.h"

#include <QDateTime>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQRobot/KxQDataStoreData";
}

KxQDataStoreData::KxQDataStoreData(int robotId, QObject *producer, const QString &objectName)
    : KxQAbstractConfigArgData(robotId, producer, objectName)
{
  KXQ_ASSERT_TEXT(producer != nullptr, "producer != NULL", UNIT);
  argModel()->setData(QModelIndex(), true, KxQArgModel::LISTENER_TRACKING_ROLE);
}

KxQDataStoreData::~KxQDataStoreData() = default;

void KxQDataStoreData::setInitialized(bool value)
{
  if (value != isInitialized() && value)
    argModel()->collapseSingleParamSections();
  KxQAbstractConfigArgData::setInitialized(value);
}

bool KxQDataStoreData::updateExisting(const KxConfigArg &arg)
{
  return updateExistingArg(arg);
}

bool KxQDataStoreData::updateExistingArg(const KxConfigArg &arg)
{
  KxConfigArg *found = findParam(QString::fromUtf8(arg.getName()), int(arg.getType()));
  if (found == nullptr)
    return false;
  update(arg, QString::fromUtf8(found->getParentPathName('|').c_str()));
  return true;
}

QString KxQDataStoreData::itemText(const QString &itemName)
{
  QString result = tr("None");
  if (KxConfigArg *item = findParam(itemName, KxConfigArg::STRING))
    result = QString::fromUtf8(item->getString());
  if (itemName == QLatin1String("DateAndTime"))
    result = QDateTime::fromString(result, Qt::TextDate).toString(Qt::TextDate);
  if (itemName == QLatin1String("SuiteName") && result == tr("None"))
    result = QString();
  return result;
}

void KxQDataStoreData::logServerInfo()
{
  qDebug() << KxQ::robotName(robotId()) << "KxQDataStoreData::logServerInfo()"
           << "ZORM =" << itemText("ZORM") << ", SuiteName =" << itemText("SuiteName")
           << ", Portalis =" << itemText("ZPQ") << ", TOVA =" << itemText("TOVA")
           << ", Server Timestamp =" << itemText("DateAndTime");
}
