#include "KxQArgView/KxQArgDigitalIOListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQDigitalIOData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QComboBox>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgDigitalIOListDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgDigitalIOListDelegate::KxQArgDigitalIOListDelegate(QObject *parent)
    : KxQArgComboBoxBaseDelegate(parent)
{
  myIsEditable = true;
}

void KxQArgDigitalIOListDelegate::fillComboBox(QComboBox *comboBox, const QModelIndex &index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgDigitalIOListDelegate::choices(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_DIGITAL_IO) == true, UNIT))
    return QStringList();
  int flags = 255;
  bool isOptional = true;
  QStringList categories;
  if (splitListHint(hint, KxQConfigArg::DISPLAY_HINT_DIGITAL_IO.length(), &categories, &isOptional))
  {
    flags = 0;
    for (const QString &category : categories)
    {
      if (category == QLatin1String("customInputs"))
        flags |= 1;
      else if (category == QLatin1String("customInputsInverted"))
        flags |= 2;
      else if (category == QLatin1String("customOutputs"))
        flags |= 4;
    }
  }
  QStringList fallback;
  if (!valueText(index).isEmpty())
    fallback << valueText(index);
  KxQRobotToolkit *toolkit =
      KxQRobotToolkit::getIt(index.data(KxQArgModel::OWNER_ROBOT_ID_ROLE).toInt());
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return fallback;
  KxQDigitalIOData *inputs = wantsInputs(flags) ? toolkit->getDigitalInputData() : nullptr;
  KxQDigitalIOData *outputs = wantsOutputs(flags) ? toolkit->getDigitalOutputData() : nullptr;
  const bool isInputsOk = !wantsInputs(flags) || inputs != nullptr;
  const bool isOutputsOk = !wantsOutputs(flags) || outputs != nullptr;
  if (!KXQ_ASSERT(isInputsOk && isOutputsOk, UNIT))
    return fallback;
  auto namesOf = [](KxQDigitalIOData *data)
  {
    QStringList names;
    std::lock_guard<KxQDataSubject> lock(*data);
    for (int row = 0; row < data->rowCount(); ++row)
    {
      const QString name = data->index(row, 0).data(257).toString();
      if (!name.isEmpty())
        names << name;
    }
    return names;
  };
  QStringList inputNames;
  QStringList invertedNames;
  QStringList outputNames;
  if (inputs != nullptr)
  {
    const QStringList names = namesOf(inputs);
    for (const QString &name : names)
    {
      if ((flags & 1) != 0)
        inputNames << name;
      if ((flags & 2) != 0)
        invertedNames << QLatin1Char('!') + name;
    }
  }
  if (outputs != nullptr)
    outputNames = namesOf(outputs);
  QStringList result;
  if (isOptional)
    result << QString();
  return result + inputNames + invertedNames + outputNames;
}
