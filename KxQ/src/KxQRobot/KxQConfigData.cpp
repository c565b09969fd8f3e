#include "KxQRobot/KxQConfigData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgParamPriorityInRangeVisitor.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigFileReaderThread.h"
#include "KxQRobot/KxQConfigFileWriterThread.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "config/KxConfig.h"
#include "config/KxConfigSection.h"

#include <QtDebug>

#include <functional>
#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQConfigData";
const char *UNKNOWN_SECTION = "<Unknown>";
const int BUSY_WAIT_MSEC = 10000;

QString text(const char *s)
{
  return QString::fromUtf8(s != nullptr ? s : "");
}

/// Drops the client's records from a parameter and its members, so that
/// nothing of the editors reaches a core configuration.
void detachUserData(KxConfigArg *arg)
{
  arg->setUserData(nullptr);
  for (size_t i = 0; i < arg->getArgCount(); ++i)
    if (KxConfigArg *child = arg->getArg(i))
      detachUserData(child);
}

bool hasSectionFlag(const QString &flags, const char *flag)
{
  return flags.split(QLatin1Char('|')).contains(QLatin1String(flag));
}
} // namespace

KxQConfigData::KxQConfigData(int robotId)
    : KxQAbstractConfigArgData(robotId, nullptr, QString()), myIsInitStarted(false),
      myIsSaveRequested(false), mySavesInProgress(0), myMutex(QMutex::Recursive),
      myReaderThread(nullptr), myWriterThread(nullptr), myLogPrefix("KxQConfigData: ")
{
  for (bool &available : myIsActionAvailable)
    available = false;
}

KxQConfigData::~KxQConfigData()
{
  // Each thread is stopped and joined before the data it serves goes.
  delete myReaderThread;
  delete myWriterThread;
}

QMutex *KxQConfigData::mutex()
{
  return &myMutex;
}

void KxQConfigData::setInitialized(bool value)
{
  setEditable(true);
  KxQAbstractConfigArgData::setInitialized(value);
}

void KxQConfigData::destroyLater()
{
  if (myReaderThread != nullptr)
    myReaderThread->handleQuit();
  if (myWriterThread != nullptr)
    myWriterThread->handleQuit();
  KxQAbstractConfigArgData::destroyLater();
}

KxQConfigData *KxQConfigData::clone()
{
  KxQConfigData *copy = new KxQConfigData(robotId());
  if (!KXQ_ASSERT_TEXT((argModel() != nullptr) && (copy->argModel() != nullptr),
                       "(argModel() != NULL) && (newConfigData->argModel() != NULL)", UNIT))
    return copy;
  copy->argModel()->copyFrom(*argModel());
  return copy;
}

void KxQConfigData::startInit()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
}

bool KxQConfigData::isActionAvailable(int action)
{
  if (!KXQ_ASSERT_TEXT(action >= 0 && action < ACTION_COUNT,
                       "(action >= 0) && (action < ACTION_COUNT)", UNIT))
    return false;
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsActionAvailable[action];
}

bool KxQConfigData::isModelEmpty()
{
  return rowCount() == 0;
}

bool KxQConfigData::isSaveInProgress(bool isAlreadyLocked)
{
  if (isAlreadyLocked)
    return mySavesInProgress > 0;
  std::lock_guard<KxQDataSubject> locker(*this);
  return mySavesInProgress > 0;
}

bool KxQConfigData::save()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

bool KxQConfigData::resetToDefault(const QString &)
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

bool KxQConfigData::resetToCurrent()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

// ---------------------------------------------------------------------------
// Files

QStringList KxQConfigData::editableSections(const QStringList &sections)
{
  QStringList editable;
  for (const QString &section : sections)
  {
    if (isSectionEditable(section))
      editable.append(section);
    else
      qWarning("%sKxQConfigFileReaderThread::doFileAction() cannot load section %s because it "
               "is not editable",
               KxQ::robotName(robotId()), section.toUtf8().constData());
  }
  return editable;
}

bool KxQConfigData::loadFromFile(const QString &fileName, const QStringList *sections,
                                 int firstPriority, int lastPriority)
{
  if (!KXQ_ASSERT_TEXT(!fileName.isEmpty(), "!KxQ::isStringEmpty(fileName)", UNIT))
    return false;
  if (myReaderThread != nullptr && myReaderThread->waitWhileBusy(BUSY_WAIT_MSEC))
  {
    // The running action is left alone; this one is not started.
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return false;
  }
  emit aboutToLoadFromFile(fileName);
  // The sections are judged here, on the data's own thread.
  QStringList readable;
  if (sections != nullptr && !sections->isEmpty())
    readable = editableSections(*sections);
  std::lock_guard<KxQDataSubject> locker(*this);
  if (myReaderThread == nullptr)
    myReaderThread = new KxQConfigFileReaderThread(this);
  if (!myReaderThread->prepare(fileName,
                               sections != nullptr && !sections->isEmpty() ? &readable : nullptr,
                               firstPriority, lastPriority))
    return false;
  myReaderThread->start();
  return true;
}

bool KxQConfigData::loadFromFile(const QString &fileName)
{
  return loadFromFile(fileName, nullptr, KxPriority::BASIC, KxPriority::CALIBRATION);
}

bool KxQConfigData::saveToFile(const QString &fileName, const QStringList *sections,
                               int firstPriority, int lastPriority)
{
  if (!KXQ_ASSERT_TEXT(!fileName.isEmpty(), "!KxQ::isStringEmpty(fileName)", UNIT))
    return false;
  if (myWriterThread != nullptr && myWriterThread->waitWhileBusy(BUSY_WAIT_MSEC))
  {
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return false;
  }
  emit aboutToSaveToFile(fileName);
  std::lock_guard<KxQDataSubject> locker(*this);
  if (myWriterThread == nullptr)
    myWriterThread = new KxQConfigFileWriterThread(this);
  if (!myWriterThread->prepare(fileName, sections, firstPriority, lastPriority))
    return false;
  myWriterThread->start();
  return true;
}

bool KxQConfigData::saveToFile(const QString &fileName)
{
  return saveToFile(fileName, nullptr, KxPriority::BASIC, KxPriority::CALIBRATION);
}

bool KxQConfigData::copyFromConfig(KxConfig *config, bool clearFirst)
{
  if (config == nullptr)
    return false;
  std::list<KxConfigSection *> *sections = config->getSections();
  if (sections == nullptr || sections->empty())
    return false;
  if (clearFirst)
    clearSections();
  for (KxConfigSection *section : *sections)
  {
    bool isSuccess = addSection(section->getCategoryName(), section->getName(),
                                section->getComment(), section->getDisplayName());
    KXQ_ASSERT_TEXT(isSuccess == true, "isSuccess == true", UNIT);
    isSuccess = addSectionFlags(section->getName(), section->getFlags());
    KXQ_ASSERT_TEXT(isSuccess == true, "isSuccess == true", UNIT);
    const std::string sectionName = section->getName();
    for (const KxConfigArg &param : *section->getParams())
    {
      KxConfigArg copy(param);
      std::string path = sectionName;
      const std::string parentPath = copy.getParentPathName('|');
      if (!parentPath.empty())
        path = parentPath.compare(0, sectionName.size(), sectionName) == 0
                   ? parentPath
                   : sectionName + "|" + parentPath;
      addParamAsIs(copy, path.c_str());
    }
  }
  return true;
}

int KxQConfigData::copyToConfig(KxConfig *config, bool clearFirst)
{
  if (config == nullptr)
    return 0;
  if (clearFirst)
    config->clearAll();
  const int categories = rowCount();
  for (int c = 0; c < categories; ++c)
  {
    const QByteArray categoryName = index(c, KxQArgModel::NAME_COLUMN).data().toString().toUtf8();
    for (const QModelIndex &sectionIndex : sectionIndexes(QString::fromUtf8(categoryName)))
    {
      const QByteArray sectionName = sectionIndex.data().toString().toUtf8();
      const QByteArray comment =
          sectionIndex.sibling(sectionIndex.row(), KxQArgModel::DESCRIPTION_COLUMN)
              .data()
              .toString()
              .toUtf8();
      const QVariant flags = sectionIndex.data(KxQArgModel::USER_TEXT_ROLE);
      config->addSection(categoryName.constData(), sectionName.constData(), comment.constData(),
                         nullptr);
      if (flags.isValid())
        config->addSectionFlags(sectionName.constData(), flags.toString().toUtf8().constData());
      KxConfigArg *sectionArg = static_cast<KxConfigArg *>(sectionIndex.internalPointer());
      KxConfigSection *coreSection = config->findSection(sectionName.constData());
      for (size_t i = 0; i < sectionArg->getArgCount(); ++i)
      {
        const KxConfigArg *arg = sectionArg->getArg(i);
        if (!KXQ_ASSERT_TEXT(arg != nullptr, "arg != NULL", UNIT))
          continue;
        KxConfigArg copy(*arg);
        detachUserData(&copy);
        KxConfigArg *existing =
            coreSection != nullptr ? coreSection->findParam(copy.getName()) : nullptr;
        if (existing != nullptr)
          existing->setValue(copy);
        else
          config->addParamAsIs(copy, sectionName.constData());
      }
    }
  }
  return categories;
}

// ---------------------------------------------------------------------------
// Questions about the tree

bool KxQConfigData::isSectionEditable(const QString &sectionName)
{
  const QModelIndex sectionIndex = findArgIndex(sectionName, QString());
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return false;
  const QString flags = sectionIndex.data(KxQArgModel::USER_TEXT_ROLE).toString();
  if (hasSectionFlag(flags, "SEPARATE_SECTION"))
    return true;
  if (!hasSectionFlag(flags, "CENTRAL_SECTION"))
    return true;
  return hasSectionFlag(flags, "FORCED_SEPARATE_SECTION");
}

QHash<QString, bool> KxQConfigData::areSectionsEditable(const QStringList &sectionNames)
{
  // isSectionEditable reads the flags of the first row of the name, depth
  // first: one walk finds that row for every name. Where it is no section
  // (or there is none) the name is asked about on its own.
  struct FirstRow
  {
    bool isSeen = false;
    QModelIndex section;
  };
  QHash<QString, FirstRow> firstRows;
  for (const QString &name : sectionNames)
    firstRows.insert(name, FirstRow());
  int unseen = firstRows.size();
  std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth)
  {
    const int rows = rowCount(parent);
    for (int i = 0; i < rows && unseen > 0; ++i)
    {
      const QModelIndex child = index(i, 0, parent);
      const KxConfigArg *arg = static_cast<const KxConfigArg *>(child.internalPointer());
      if (arg == nullptr)
        continue;
      auto found = firstRows.find(QString::fromUtf8(arg->getName()));
      if (found != firstRows.end() && !found->isSeen)
      {
        found->isSeen = true;
        if (depth == 1)
          found->section = child;
        --unseen;
      }
      if (hasChildren(child))
        walk(child, depth + 1);
    }
  };
  walk(QModelIndex(), 0);
  QHash<QString, bool> result;
  for (auto it = firstRows.constBegin(); it != firstRows.constEnd(); ++it)
  {
    if (!it->section.isValid())
    {
      result.insert(it.key(), isSectionEditable(it.key()));
      continue;
    }
    const QString flags = it->section.data(KxQArgModel::USER_TEXT_ROLE).toString();
    result.insert(it.key(), hasSectionFlag(flags, "SEPARATE_SECTION") ||
                                !hasSectionFlag(flags, "CENTRAL_SECTION") ||
                                hasSectionFlag(flags, "FORCED_SEPARATE_SECTION"));
  }
  return result;
}

bool KxQConfigData::hasEditableSection()
{
  for (const QString &name : sectionNames(QString()))
    if (isSectionEditable(name))
      return true;
  return false;
}

QModelIndex KxQConfigData::mapFileIndex()
{
  const QModelIndex sectionIndex = findSectionIndex(QStringLiteral("Files"), 1);
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return QModelIndex();
  const QModelIndex paramNameIndex = findChildIndex(QStringLiteral("Map"), sectionIndex);
  if (!KXQ_ASSERT_TEXT(paramNameIndex.isValid(), "paramNameIndex.isValid()", UNIT))
    return QModelIndex();
  const QModelIndex paramValueIndex =
      paramNameIndex.sibling(paramNameIndex.row(), KxQArgModel::VALUE_COLUMN);
  if (!KXQ_ASSERT_TEXT(paramValueIndex.isValid(), "paramValueIndex.isValid()", UNIT))
    return QModelIndex();
  return paramValueIndex;
}

void KxQConfigData::setCanRequestDefaults(bool isCanRequest)
{
  setData(QModelIndex(), isCanRequest, KxQArgModel::CAN_REQUEST_DEFAULTS_ROLE);
}

bool KxQConfigData::canRequestDefaults()
{
  return data(QModelIndex(), KxQArgModel::CAN_REQUEST_DEFAULTS_ROLE).toBool();
}

QString KxQConfigData::categoryNameForIndex(const QModelIndex &index)
{
  if (!index.isValid())
    return QString();
  QModelIndex top = index;
  while (top.parent().isValid())
    top = top.parent();
  return top.sibling(top.row(), KxQArgModel::NAME_COLUMN).data().toString();
}

QString KxQConfigData::sectionNameForIndex(const QModelIndex &index)
{
  if (!index.isValid() || !index.parent().isValid())
    return QString();
  QModelIndex section = index;
  while (section.parent().parent().isValid())
    section = section.parent();
  return section.sibling(section.row(), KxQArgModel::NAME_COLUMN).data().toString();
}

QStringList KxQConfigData::categoryNames()
{
  QStringList names;
  for (int i = 0; i < rowCount(); ++i)
  {
    const QString name = index(i, KxQArgModel::NAME_COLUMN).data().toString();
    if (!name.isEmpty())
      names.append(name);
  }
  return names;
}

QModelIndexList KxQConfigData::sectionIndexes(const QString &categoryName)
{
  QModelIndexList result;
  const QModelIndex categoryIndex = firstColumn(findArgIndex(categoryName, QString()));
  if (!KXQ_ASSERT_TEXT(categoryIndex.isValid(), "categoryIndex.isValid()", UNIT))
    return result;
  for (int i = 0; i < rowCount(categoryIndex); ++i)
  {
    const QModelIndex sectionIndex = index(i, KxQArgModel::NAME_COLUMN, categoryIndex);
    if (sectionIndex.isValid() && sectionIndex.internalPointer() != nullptr)
      result.append(sectionIndex);
  }
  return result;
}

QStringList KxQConfigData::sectionNames(const QString &categoryName)
{
  QStringList names;
  const QStringList categories =
      categoryName.isEmpty() ? categoryNames() : QStringList(categoryName);
  for (const QString &category : categories)
    for (const QModelIndex &sectionIndex : sectionIndexes(category))
      names.append(sectionIndex.data().toString());
  return names;
}

bool KxQConfigData::hasParamInPriorityRange(const QString &sectionName, int firstPriority,
                                            int lastPriority)
{
  if (lastPriority < firstPriority)
    return false;
  const QModelIndex sectionIndex = findSectionIndex(sectionName, 1);
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return false;
  KxQArgParamPriorityInRangeVisitor visitor(firstPriority, lastPriority);
  visit(&visitor, sectionIndex);
  return visitor.isFound();
}

bool KxQConfigData::isObjectReferenced(const QString &targetName, int referenceType)
{
  if (!KXQ_ASSERT_TEXT(!targetName.isEmpty(), "!targetName.isEmpty()", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(argModel() != nullptr, "argModel() != nullptr", UNIT))
    return false;
  if (referenceType != REFERENCE_MAP_ITEM && referenceType != REFERENCE_MACRO)
    return false;
  KxQTaskModel *taskModel = argModel()->argTaskModel();
  if (taskModel == nullptr)
    return false;
  return taskModel->findTask(targetName, QModelIndex(), false).isValid();
}

void KxQConfigData::setEditable(bool isEditable)
{
  setData(QModelIndex(), isEditable, KxQArgModel::EDITABLE_ROLE);
  KxQArgResetModifiedVisitor visitor;
  argModel()->visit(&visitor);
}

void KxQConfigData::postSectionFlags(const QString &sectionName, const QString &flags)
{
  postRequest(
      new KxQEmitSignalEvent(SECTION_FLAGS_CODE, new QVariant(sectionName), new QVariant(flags)));
}

bool KxQConfigData::setSectionFlags(const QString &sectionName, const QString &flags)
{
  if (!KXQ_ASSERT_TEXT(!sectionName.isEmpty(), "!KxUtil::isStrEmpty(sectionName)", UNIT))
    return false;
  const QModelIndex sectionIndex = findSectionIndex(sectionName, 1);
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return false;
  return setData(sectionIndex, flags, KxQArgModel::USER_TEXT_ROLE);
}

QString KxQConfigData::sectionDisplayNameOf(const QString &sectionName)
{
  if (sectionName.isEmpty())
    return QString::fromLatin1(UNKNOWN_SECTION);
  const QModelIndex sectionIndex = findSectionIndex(sectionName, 1);
  if (!sectionIndex.isValid())
    return sectionName;
  const QString displayName =
      sectionIndex.sibling(sectionIndex.row(), KxQArgModel::DISPLAY_NAME_COLUMN).data().toString();
  return displayName.isEmpty() ? sectionName : displayName;
}

QString KxQConfigData::sectionNameOf(const QString &displayName)
{
  if (displayName.isEmpty() || displayName == QLatin1String(UNKNOWN_SECTION))
    return QString();
  const QModelIndex sectionIndex = findSectionIndex(displayName, 0);
  if (!sectionIndex.isValid())
    return QStringLiteral("");
  return sectionIndex.sibling(sectionIndex.row(), KxQArgModel::NAME_COLUMN).data().toString();
}

// ---------------------------------------------------------------------------
// KxConfigInterface

bool KxQConfigData::addSection(const char *categoryName, const char *sectionName,
                               const char *comment, const char *displayName)
{
  QString category = text(categoryName);
  if (category.isEmpty())
    category = QStringLiteral("Debug");
  postAddSection(text(sectionName), text(comment), category, text(displayName));
  return true;
}

bool KxQConfigData::addParam(const KxConfigArg &arg, const char *sectionName,
                             KxPriority::Priority priority, const char *displayHint,
                             KxConfigArg::RestartLevel restart)
{
  KxConfigArg copy(arg);
  copy.replaceSpacesInName();
  copy.setConfigPriority(priority);
  copy.setDisplayHint(displayHint != nullptr ? displayHint : "");
  copy.setRestartLevel(restart);
  add(copy, text(sectionName));
  const QModelIndex argIndex =
      findArgIndex(text(arg.getName()), text(arg.getParentPathName('|').c_str()));
  return KXQ_ASSERT_TEXT(argIndex.isValid(), "argIndex.isValid()", UNIT);
}

bool KxQConfigData::addParamAsIs(const KxConfigArg &arg, const char *sectionName)
{
  postAdd(arg, text(sectionName));
  return true;
}

void KxQConfigData::clearSections()
{
  postClear();
}

void KxQConfigData::setSectionComment(const char *sectionName, const char *comment)
{
  // Older downloads announce a section only through its comment: the
  // section is made when it is missing. Both requests are carried out on
  // the data's own thread, after the ones posted before.
  const QString name = text(sectionName);
  if (name.isEmpty())
    return;
  postAddSection(name, text(comment), QStringLiteral("Debug"), QString());
  KxConfigArg section = KxConfigArg::initForType(KxConfigArg::LIST, sectionName, "");
  postArgValue(section, KxQArgModel::DESCRIPTION_COLUMN, text(comment));
}

bool KxQConfigData::addSectionFlags(const char *sectionName, const char *flags)
{
  if (!KXQ_ASSERT_TEXT(sectionName != nullptr && sectionName[0] != '\0',
                       "!KxUtil::isStrEmpty(sectionName)", UNIT))
    return false;
  postSectionFlags(text(sectionName), text(flags));
  return true;
}

void KxQConfigData::log(bool, std::list<std::string> *, const char *logPrefix)
{
  const QString name = text(logPrefix);
  argModel()->log(name.isEmpty() ? QStringLiteral("KxQConfigData") : name);
}

void KxQConfigData::setConfigName(const char *configName, const char *robotName)
{
  myConfigName = configName != nullptr ? configName : "";
  myRobotName = robotName != nullptr ? robotName : "";
  myLogPrefix.clear();
  if (!myRobotName.empty())
    myLogPrefix += myRobotName + ": ";
  myLogPrefix += "KxConfigData";
  if (!myConfigName.empty())
    myLogPrefix += " (" + myConfigName + ")";
  myLogPrefix += ": ";
}

QString KxQConfigData::logPrefix() const
{
  return QString::fromStdString(myLogPrefix);
}

void KxQConfigData::setQuiet(bool) {}

std::list<KxConfigSection *> *KxQConfigData::getSections()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return nullptr;
}

KxConfigSection *KxQConfigData::findSection(const char *sectionName) const
{
  KxQConfigData *self = const_cast<KxQConfigData *>(this);
  const QModelIndex sectionIndex = self->findSectionIndex(text(sectionName), 1);
  if (!KXQ_ASSERT_TEXT(sectionIndex.isValid(), "sectionIndex.isValid()", UNIT))
    return nullptr;
  KxConfigArg *sectionArg = static_cast<KxConfigArg *>(sectionIndex.internalPointer());
  if (!KXQ_ASSERT_TEXT(sectionArg != nullptr, "sectionArg != NULL", UNIT))
    return nullptr;
  const QByteArray comment =
      sectionIndex.sibling(sectionIndex.row(), KxQArgModel::DESCRIPTION_COLUMN)
          .data()
          .toString()
          .toUtf8();
  const QByteArray category = self->categoryNameForIndex(sectionIndex).toUtf8();
  KxConfigSection *section =
      new KxConfigSection(sectionName, comment.constData(), false, category.constData());
  section->setDisplayName(sectionArg->getDisplayName());
  const QString flags = sectionIndex.data(KxQArgModel::USER_TEXT_ROLE).toString();
  if (!flags.isEmpty())
    section->addFlags(flags.toUtf8().constData(), false);
  return section;
}

bool KxQConfigData::parseArgument(KxArgumentBuilder *, char *, size_t)
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

bool KxQConfigData::parseSection(KxArgumentBuilder *, char *, size_t)
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
  return false;
}

void KxQConfigData::clearAllValueSet()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
}

void KxQConfigData::removeAllUnsetValues()
{
  KXQ_ASSERT_TEXT(false, "false", UNIT);
}

// ---------------------------------------------------------------------------
// Events

void KxQConfigData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent != nullptr)
    {
      switch (signalEvent->mySignalCode)
      {
      case SAVE_TO_FILE_COMPLETE_CODE:
      case LOAD_FROM_FILE_COMPLETE_CODE:
      {
        const bool isSuccess = signalEvent->myArg1 != nullptr && signalEvent->myArg1->toBool();
        const QString extraInfo =
            signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString();
        if (signalEvent->mySignalCode == SAVE_TO_FILE_COMPLETE_CODE)
          emit saveToFileComplete(isSuccess, extraInfo);
        else
          emit loadFromFileComplete(isSuccess, extraInfo);
        return;
      }
      case SECTION_FLAGS_CODE:
        setSectionFlags(
            signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString(),
            signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString());
        return;
      default:
        break;
      }
    }
  }
  KxQAbstractConfigArgData::customEvent(event);
}
