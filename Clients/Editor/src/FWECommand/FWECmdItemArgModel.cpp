#include "FWECommand/FWECmdItemArgModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQGlobal.h"

#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QRegularExpression>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdItemArgModel";

QString argChangeText(const QString &name, const QVariant &from, const QVariant &to)
{
  return QCoreApplication::translate("QObject", "change %1 from %3 to %2")
      .arg(name, to.toString(), from.toString());
}
} // namespace

FWECmdItemArgModel::FWECmdItemArgModel(QAbstractProxyModel *proxyModel, const QModelIndex &index,
                                       const QVariant &newValue, int role)
    : FWECommand(QString(), OTHER_DATA), myNewValue(newValue), myRole(role), myOldModified(false),
      myArgInterface(nullptr)
{
  if (!KXQ_ASSERT_TEXT(proxyModel != nullptr, "proxyModel != NULL", UNIT))
    return;
  myOldValue = proxyModel->data(index, role);
  const QModelIndex nameIndex =
      proxyModel->index(index.row(), KxQArgModel::NAME_COLUMN, index.parent());
  myParentPath = nameIndex.data(KxQArgModel::PARENT_PATH_ROLE).toString();
  myName = nameIndex.data(Qt::EditRole).toString();
  myOldModified = nameIndex.data(KxQArgModel::MODIFIED_ROLE).toBool();
  QAbstractItemModel *source = proxyModel->sourceModel();
  while (auto *proxy = qobject_cast<QAbstractProxyModel *>(source))
    source = proxy->sourceModel();
  mySourceModel = source;
  // Only parameter models are supported: any other source leaves the
  // command inert (it finds no parameter).
  myArgInterface = dynamic_cast<KxQArgModelInterface *>(source);
}

FWECmdItemArgModel::~FWECmdItemArgModel() = default;

int FWECmdItemArgModel::id() const
{
  return 1;
}

QModelIndex FWECmdItemArgModel::findParam() const
{
  if (!mySourceModel || myArgInterface == nullptr)
    return QModelIndex();
  return myArgInterface->findIndexByPath(myName, myParentPath);
}

void FWECmdItemArgModel::execute()
{
  const QModelIndex index = findParam();
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return;
  myArgInterface->setData(index, myNewValue, Qt::EditRole);
  setText(argChangeText(myName, myOldValue, myNewValue));
}

void FWECmdItemArgModel::unexecute()
{
  const QModelIndex index = findParam();
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return;
  myArgInterface->setData(index, myOldValue, Qt::EditRole);
  myArgInterface->setData(index, myOldModified, KxQArgModel::MODIFIED_ROLE);
  setText(QCoreApplication::translate("QObject", "change %1 from %2 to %3")
              .arg(myName, myOldValue.toString(), myNewValue.toString()));
}

bool FWECmdItemArgModel::mergeWith(const QUndoCommand *other)
{
  const auto *otherArg = dynamic_cast<const FWECmdItemArgModel *>(other);
  if (otherArg == nullptr)
    return false;
  if (otherArg->myArgInterface != myArgInterface || otherArg->myName != myName ||
      otherArg->myParentPath != myParentPath)
    return false;
  if (myNewValue.canConvert<QString>())
  {
    const QString text = myNewValue.toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return false;
  }
  return mergeArgCommand(otherArg);
}

bool FWECmdItemArgModel::mergeArgCommand(const FWECmdItemArgModel *otherArgCommand)
{
  if (!KXQ_ASSERT_TEXT(otherArgCommand != nullptr, "otherArgCommand != NULL", UNIT))
    return false;
  static const QRegularExpression noDigit(QStringLiteral("\\A\\D*\\z"));
  if (otherArgCommand->myNewValue == myOldValue && noDigit.match(myNewValue.toString()).hasMatch())
    return false;
  myNewValue = otherArgCommand->myNewValue;
  setText(argChangeText(myName, myOldValue, myNewValue));
  return true;
}
