#include "KxQTaskModel/KxQMacroTemplateTaskData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "base/KxUtil.h"
#include "config/KxConfigArg.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQMacroTemplateTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;

const QString GROUP_PREFIX = QStringLiteral("Parameter $");

KxConfigArg buildSpecification()
{
  KxConfigArg spec(KxConfigArg::LIST, "Parameter Specification",
                   QObject::tr("Parameters for the macro template").toUtf8().constData());
  KxConfigArg count(
      "ParameterCount", 1,
      QObject::tr("Number of parameters required for the macro template.").toUtf8().constData(), 1,
      KxQMacroTemplateTaskData::MAX_PARAM_COUNT);
  count.setDisplayHint("SpinBox");
  count.setConfigPriority(0);
  spec.addArg(count);
  const QString choices =
      QStringLiteral("Choices:") +
      QStringList({KxQConfigArg::typeToString(KxConfigArg::STRING, false, false),
                   KxQConfigArg::typeToString(KxConfigArg::INT, false, false),
                   KxQConfigArg::typeToString(KxConfigArg::DOUBLE, false, false),
                   KxQConfigArg::typeToString(KxConfigArg::BOOL, false, false)})
          .join(QStringLiteral(";;"));
  for (int n = 1; n <= KxQMacroTemplateTaskData::MAX_PARAM_COUNT; ++n)
  {
    KxConfigArg group(
        KxConfigArg::LIST, (GROUP_PREFIX + QString::number(n)).toUtf8().constData(),
        QObject::tr("Information regarding parameter $%1").arg(n).toUtf8().constData());
    if (n >= 2)
      group.setDisplayHint(
          QStringLiteral("Visible:ParameterCount>%1").arg(n - 1).toUtf8().constData());
    KxConfigArg type(
        "Type", "Text",
        QObject::tr("Type of data to be substituted for $%1").arg(n).toUtf8().constData());
    type.setDisplayHint(choices.toUtf8().constData());
    type.setConfigPriority(0);
    group.addArg(type);
    KxConfigArg description(
        "Description", "",
        QObject::tr("Description of the data at $%1").arg(n).toUtf8().constData());
    description.setConfigPriority(0);
    group.addArg(description);
    spec.addArg(group);
  }
  return spec;
}
} // namespace

KxQMacroTemplateTaskData::KxQMacroTemplateTaskData(const QString &name, const QString &description,
                                                   QObject *owner, QObject *parent,
                                                   const char *objectName)
    : KxQMacroTaskData(name, description, owner, parent, objectName, true)
{
  std::list<KxConfigArg> spec;
  spec.push_back(buildSpecification());
  myParamSpecList = new KxQArgModel(0, 0, 7, spec, this);
}

QString KxQMacroTemplateTaskData::paramListName()
{
  return QString::fromUtf8(buildSpecification().getName());
}

KxQMacroTemplateTaskData::~KxQMacroTemplateTaskData()
{
  KxQArgModel *userModel = paramModelField();
  setParamModelField(nullptr);
  delete userModel;
}

bool KxQMacroTemplateTaskData::isMacroTemplate()
{
  return true;
}

bool KxQMacroTemplateTaskData::hasParams()
{
  return true;
}

KxQArgModel *KxQMacroTemplateTaskData::params()
{
  return myParamSpecList;
}

KxQArgModel *KxQMacroTemplateTaskData::userParams()
{
  return paramModelField();
}

int KxQMacroTemplateTaskData::paramSpecRowCount()
{
  KxQArgModel *spec = params();
  return spec != nullptr ? spec->rowCount() : 0;
}

bool KxQMacroTemplateTaskData::addParam(KxConfigArg *param)
{
  if (myParamSpecList != nullptr)
    myParamSpecList->addRow(param, QModelIndex());
  createUserParamsFromSpec();
  return true;
}

void KxQMacroTemplateTaskData::paramsChanged(bool emitSignal)
{
  createUserParamsFromSpec();
  KxQMacroTaskData::paramsChanged(emitSignal);
}

void KxQMacroTemplateTaskData::initAfterLoad()
{
  KxQMacroTaskData::initAfterLoad();
  createUserParamsFromSpec();
}

void KxQMacroTemplateTaskData::createUserParamsFromSpec()
{
  if (!KXQ_ASSERT_TEXT(myParamSpecList != nullptr, "myParamSpecList != NULL", UNIT))
    return;
  KxQArgModel *spec = myParamSpecList;
  if (!KXQ_ASSERT_TEXT(spec->rowCount() > 0, "myParamSpecList->rowCount() > 0", UNIT))
    return;
  const QModelIndex top = spec->index(0, 0);
  if (!KXQ_ASSERT_TEXT(spec->rowCount(top) == MAX_PARAM_COUNT + 1,
                       "myParamSpecList->rowCount(topIndex) == MAX_PARAM_COUNT + 1", UNIT))
    return;
  const int count = spec->index(0, KxQArgModel::VALUE_COLUMN, top).data(Qt::EditRole).toInt();
  qDebug() << "KxQMacroTemplateTaskData::createUserParamsFromSpec" << count;
  std::list<KxConfigArg> userArgs;
  for (int n = 1; n <= count && n < spec->rowCount(top); ++n)
  {
    const QModelIndex group = spec->index(n, 0, top);
    if (!KXQ_ASSERT_TEXT(spec->rowCount(group) >= 2, "myParamSpecList->rowCount(userIndex) >= 2",
                         UNIT))
      continue;
    const QString typeText = spec->index(0, KxQArgModel::VALUE_COLUMN, group).data().toString();
    const QString description = spec->index(1, KxQArgModel::VALUE_COLUMN, group).data().toString();
    const int type = KxQConfigArg::typeFromString(typeText, false);
    if (!KXQ_ASSERT_TEXT(type != KxConfigArg::INVALID, "paramType != KxConfigArg::INVALID", UNIT))
      continue;
    userArgs.push_back(KxConfigArg::initForType(
        KxConfigArg::Type(type), KxQConfigArg::paramPlaceholder(n).toUtf8().constData(),
        description.toUtf8().constData()));
  }
  KxQArgModel *old = paramModelField();
  setParamModelField(nullptr);
  if (old != nullptr)
    old->deleteLater();
  auto *userModel = new KxQArgModel(0, 0, 7, userArgs);
  setParamModelField(userModel);
  connect(userModel, SIGNAL(dataChanged(QModelIndex, QModelIndex)), this,
          SLOT(onParamsDataChanged(QModelIndex, QModelIndex)));
}

int KxQMacroTemplateTaskData::parameterCount()
{
  KxQArgModel *spec = myParamSpecList;
  if (spec == nullptr || spec->rowCount() < 1)
    return 0;
  const QModelIndex top = spec->index(0, 0);
  if (spec->index(0, KxQArgModel::TYPE_COLUMN).data().toInt() != KxConfigArg::LIST)
    return 0;
  if (spec->rowCount(top) < 1 ||
      spec->index(0, KxQArgModel::TYPE_COLUMN, top).data().toInt() != KxConfigArg::INT)
    return 0;
  return spec->index(0, KxQArgModel::VALUE_COLUMN, top).data().toInt();
}

int KxQMacroTemplateTaskData::paramSpecIndex(const KxConfigArg *arg)
{
  if (arg == nullptr || !arg->isListType() || KxUtil::isStrEmpty(arg->getName()))
    return -1;
  const QString name = QString::fromUtf8(arg->getName());
  if (!name.startsWith(GROUP_PREFIX) || name.length() != GROUP_PREFIX.length() + 1)
    return -1;
  bool ok = false;
  const int n = name.right(1).toInt(&ok, 10);
  return ok ? n - 1 : -1;
}

int KxQMacroTemplateTaskData::paramType(const QString &paramName)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(paramName), "!KxQ::isStringEmpty(paramName)", UNIT))
    return KxConfigArg::INVALID;
  if (!KXQ_ASSERT_TEXT(KxQConfigArg::isParamPlaceholder(paramName),
                       "KxQConfigArg::isValidMacroTemplateArgValue(paramName)", UNIT))
    return KxConfigArg::INVALID;
  const QString groupName = GROUP_PREFIX + paramName.at(1);
  KxQArgModel *spec = myParamSpecList;
  if (!KXQ_ASSERT_TEXT(spec != nullptr && spec->rowCount() > 0, "myParamSpecList->rowCount() > 0",
                       UNIT))
    return KxConfigArg::INVALID;
  const QModelIndex top = spec->index(0, 0);
  if (!KXQ_ASSERT_TEXT(top.isValid(), "topIndex.isValid()", UNIT))
    return KxConfigArg::INVALID;
  for (int i = 0; i < spec->rowCount(top); ++i)
  {
    const QModelIndex childNameIndex = spec->index(i, KxQArgModel::NAME_COLUMN, top);
    if (!KXQ_ASSERT_TEXT(childNameIndex.isValid(), "childNameIndex.isValid()", UNIT))
      continue;
    if (childNameIndex.data().toString() != groupName)
      continue;
    const QModelIndex group = spec->index(i, 0, top);
    if (!KXQ_ASSERT_TEXT(spec->rowCount(group) > TEMPLATE_PARAM_TYPE_INDEX,
                         "myParamSpecList->rowCount(childNameIndex) > TEMPLATE_PARAM_TYPE_INDEX",
                         UNIT))
      return KxConfigArg::INVALID;
    return KxQConfigArg::typeFromString(
        spec->index(TEMPLATE_PARAM_TYPE_INDEX, KxQArgModel::VALUE_COLUMN, group).data().toString(),
        false);
  }
  return KxConfigArg::INVALID;
}

void KxQMacroTemplateTaskData::execute(int robotId, bool, const QString &args)
{
  const bool hasCommander =
      KxQHooks::sendCommand(robotId, KxQHooks::EXECUTE_MACRO_TEMPLATE, {taskName(), args});
  KXQ_ASSERT_TEXT(hasCommander, "cmdr != NULL", UNIT);
}

void KxQMacroTemplateTaskData::copyDataTo(KxQTaskData *target)
{
  auto *targetMacroTemplate = dynamic_cast<KxQMacroTemplateTaskData *>(target);
  if (!KXQ_ASSERT(targetMacroTemplate != NULL, UNIT))
    return;
  copyMacroTo(targetMacroTemplate);
}

KxQTaskData *KxQMacroTemplateTaskData::clone()
{
  auto *copy = new KxQMacroTemplateTaskData(taskName(), description(), owner());
  copy->taskList(0);
  return fillClone(copy);
}
