#include "KxQArgModel/KxQArgValidateParamsVisitor.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "config/KxConfigArg.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgValidateParamsVisitor";
} // namespace

KxQArgValidateParamsVisitor::KxQArgValidateParamsVisitor(KxQArgModel *, QObject *macroTemplate,
                                                         const QString &templateName)
    : QObject(nullptr), myIsModified(false), myIsRequireImportant(false), myRobotId(0),
      myMacroTemplate(qobject_cast<KxQMacroTemplateTaskData *>(macroTemplate)), myHasTemplate(true),
      myTemplateName(templateName)
{
}

KxQArgValidateParamsVisitor::KxQArgValidateParamsVisitor(int robotId)
    : QObject(nullptr), myIsModified(false), myIsRequireImportant(false), myRobotId(robotId),
      myHasTemplate(false)
{
}

KxQArgValidateParamsVisitor::~KxQArgValidateParamsVisitor() = default;

bool KxQArgValidateParamsVisitor::isModelChanged()
{
  return myIsModified;
}

bool KxQArgValidateParamsVisitor::hasError()
{
  return !myErrorText.isEmpty();
}

QString KxQArgValidateParamsVisitor::errorText() const
{
  return myErrorText;
}

void KxQArgValidateParamsVisitor::setRequireImportant(bool isRequired)
{
  myIsRequireImportant = isRequired;
}

bool KxQArgValidateParamsVisitor::visitArgData(const QModelIndex &index)
{
  KxConfigArg *arg = argForIndex(index);
  if (arg == nullptr)
    return checkPlaceholder(arg, QString(), 0);
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  const QString placeholder = userData != nullptr ? userData->getText() : QString();
  const int type = arg->getType();
  switch (type)
  {
  case KxConfigArg::INT:
  case KxConfigArg::DOUBLE:
  case KxConfigArg::BOOL:
    if (KxQConfigArg::isParamPlaceholder(placeholder))
      return checkPlaceholder(arg, placeholder, type);
    return true;
  case KxConfigArg::STRING:
    if (KxQConfigArg::isParamPlaceholder(placeholder))
      return checkPlaceholder(arg, placeholder, type);
    checkTextValue(arg);
    return true;
  default:
    return true;
  }
}

bool KxQArgValidateParamsVisitor::checkPlaceholder(KxConfigArg *arg, const QString &placeholder,
                                                   int expectedType)
{
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return false;
  // Without a macro template there is nothing to check the placeholder with.
  if (!myHasTemplate)
    return true;
  KxQMacroTemplateTaskData *macroTemplate = myMacroTemplate.data();
  const int defined = macroTemplate != nullptr ? macroTemplate->paramType(placeholder) : 0;
  if (defined == expectedType)
    return true;
  if (defined != 0)
    myErrorText = tr("The parameters are not compatible.  \"%1\" is expected to be %2.  %3 is "
                     "defined as %4 in the Parameter Specification of \"%5\".")
                      .arg(QString::fromUtf8(arg->getName()),
                           KxQConfigArg::typeToString(expectedType, true, true), placeholder,
                           KxQConfigArg::typeToString(defined, true, true), myTemplateName);
  else
    myErrorText = tr("%1 is not defined in the Parameter Specification of \"%2\".")
                      .arg(placeholder, myTemplateName);
  return false;
}

bool KxQArgValidateParamsVisitor::checkTextValue(KxConfigArg *arg)
{
  const QString hint = QString::fromUtf8(arg->getDisplayHint());
  bool blankAllowed = !(myIsRequireImportant && arg->getConfigPriority() == 0);
  bool isOptional = true;
  if (!hint.isEmpty() &&
      KxQMapPrototypeMgr::parseTypeSpec(hint, nullptr, nullptr, &isOptional, nullptr))
    blankAllowed = isOptional;
  QString value = QString::fromUtf8(arg->getString());
  if (value.isEmpty() && !blankAllowed)
  {
    const QString name = QString::fromUtf8(arg->getName());
    if (myErrorText.length() < 2)
      myErrorText += tr("%1: The value field cannot be blank.").arg(name);
    else
      myErrorText += tr("\n%1: The value field cannot be blank.").arg(name);
    return false;
  }
  if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT))
  {
    auto *map = qobject_cast<KxQMapData *>(KxQHooks::mapDataOfRobot(myRobotId));
    if (KXQ_ASSERT_TEXT(map != nullptr, "(toolkit != NULL) && (toolkit->getMapData() != NULL)",
                        UNIT))
    {
      std::lock_guard<KxQDataSubject> guard(*map);
      value = map->prototypeMgr()->toType(value);
    }
  }
  else if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_TIME) && hint.length() > 5)
    value = KxQ::to24HourTime(value, hint.mid(5));
  arg->setString(value.toUtf8().constData());
  myIsModified = true;
  return true;
}
