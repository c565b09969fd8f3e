#include "map/KxMapInterface.h"

#include "base/KxLog.h"

#include <cctype>

bool KxMapInterface::isEmptyScanType(const char *scanType)
{
  return scanType != nullptr && scanType[0] == '\0';
}

bool KxMapInterface::isSummaryScanType(const char *scanType)
{
  return scanType == nullptr;
}

std::string KxMapInterface::buildRealFileName(const char *baseDirectory, const char *fileName, bool)
{
  if (fileName == nullptr)
    return std::string();
  bool isAbsolute = fileName[0] == '/' || fileName[0] == '\\' ||
                    (isalpha(static_cast<unsigned char>(fileName[0])) && fileName[1] == ':' &&
                     (fileName[2] == '\\' || fileName[2] == '/'));
  if (isAbsolute || baseDirectory == nullptr || baseDirectory[0] == '\0')
    return fileName;
  std::string result = baseDirectory;
  char last = result.back();
  if (last != '/' && last != '\\')
    result += '/';
  result += fileName;
  return result;
}

namespace
{
int priorityOf(KxMapInterface::ListPos position)
{
  if (position == KxMapInterface::FIRST)
    return 75;
  if (position == KxMapInterface::LAST)
    return 25;
  return -1;
}
} // namespace

void KxMapInterface::addMapChangedCB(KxFunctor *functor, ListPos position)
{
  int priority = priorityOf(position);
  if (priority < 0)
    KxLog::log(KxLog::Terse, "KxMapInterface::addMapChangedCB: Invalid position.");
  else
    addMapChangedCB(functor, priority);
}

void KxMapInterface::addMapChangedPathPlanningCB(KxFunctor *functor, ListPos position)
{
  int priority = priorityOf(position);
  if (priority < 0)
    KxLog::log(KxLog::Terse, "KxMapInterface::addMapChangedPathPlanningCB: Invalid position.");
  else
    addMapChangedPathPlanningCB(functor, priority);
}

void KxMapInterface::addMapChangedLocalizationCB(KxFunctor *functor, ListPos position)
{
  int priority = priorityOf(position);
  if (priority < 0)
    KxLog::log(KxLog::Terse, "KxMapInterface::addMapChangedLocalizationCB: Invalid position.");
  else
    addMapChangedLocalizationCB(functor, priority);
}

void KxMapInterface::addPreMapChangedCB(KxFunctor *functor, ListPos position)
{
  int priority = priorityOf(position);
  if (priority < 0)
    KxLog::log(KxLog::Terse, "KxMapInterface::addPreMapChangedCB: Invalid position.");
  else
    addPreMapChangedCB(functor, priority);
}
