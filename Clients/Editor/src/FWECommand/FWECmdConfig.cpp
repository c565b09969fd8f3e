#include "FWECommand/FWECmdConfig.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"

#include <QCoreApplication>
#include <QUndoStack>

namespace
{
const char *UNIT = "..\\src\\FWECommand\\FWECmdConfigLoad";
const int FIRST_PRIORITY = 0;
const int LAST_PRIORITY = 5;
} // namespace

FWECmdConfigLoad::FWECmdConfigLoad(QObject *configData, const QString &filePath, int loadWholeFile,
                                   const QStringList &sectionNames)
    : FWECommand(QString(), OTHER_DATA), myFilePath(filePath), myLoadWholeFile(loadWholeFile),
      mySectionNames(sectionNames), myConfigDataPtr(qobject_cast<KxQConfigData *>(configData)),
      myIsLoadPending(false), myIsRestoreDue(false)
{
  setText(QCoreApplication::translate("KxQConfigData", "Load Config from %1")
              .arg(KxQ::pathFileName(filePath)));
  if (myConfigDataPtr)
    myLoadDone = QObject::connect(myConfigDataPtr.data(), &KxQConfigData::loadFromFileComplete,
                                  [this](bool, const QString &)
                                  {
                                    myIsLoadPending = false;
                                    if (myIsRestoreDue)
                                    {
                                      myIsRestoreDue = false;
                                      restore();
                                    }
                                  });
}

FWECmdConfigLoad::~FWECmdConfigLoad()
{
  QObject::disconnect(myLoadDone);
}

void FWECmdConfigLoad::execute()
{
  if (!myConfigDataPtr)
    return;
  myIsRestoreDue = false;
  if (!myOriginalKxConfig)
  {
    myOriginalKxConfig.reset(new KxConfig(nullptr, false, false, false, true));
    myConfigDataPtr->copyToConfig(myOriginalKxConfig.get(), false);
  }
  bool isStarted = false;
  if (myLoadWholeFile != 0)
    isStarted = myConfigDataPtr->loadFromFile(myFilePath);
  else
    isStarted =
        myConfigDataPtr->loadFromFile(myFilePath, &mySectionNames, FIRST_PRIORITY, LAST_PRIORITY);
  myIsLoadPending = isStarted;
}

void FWECmdConfigLoad::restore()
{
  if (myConfigDataPtr && myOriginalKxConfig)
    myConfigDataPtr->copyFromConfig(myOriginalKxConfig.get(), true);
}

void FWECmdConfigLoad::unexecute()
{
  if (!KXQ_ASSERT_TEXT(myOriginalKxConfig && myConfigDataPtr,
                       "(myOriginalKxConfig != NULL) && myConfigDataPtr", UNIT))
    return;
  restore();
  if (myIsLoadPending)
    myIsRestoreDue = true;
}

// ---------------------------------------------------------------------------

FWECmdConfigUpdate::FWECmdConfigUpdate(const QString &description, QObject *configWindow)
    : FWECommand(QString(), OTHER_DATA), myDescription(description),
      myConfigWindowPtr(configWindow), myMarker(nullptr)
{
}

FWECmdConfigUpdate::~FWECmdConfigUpdate() = default;

namespace
{
FWEUndoStack *windowStack(QObject *window)
{
  auto *editWindow = qobject_cast<FWEEditWindow *>(window);
  return editWindow != nullptr ? editWindow->undoStack() : nullptr;
}
} // namespace

int FWECmdConfigUpdate::markerIndex() const
{
  FWEUndoStack *stack = windowStack(myConfigWindowPtr);
  if (stack == nullptr || myMarker == nullptr)
    return -1;
  // Compared by address only: a marker the stack deleted is never touched.
  for (int i = 0; i < stack->count(); ++i)
    if (stack->command(i) == myMarker)
      return i;
  return -1;
}

void FWECmdConfigUpdate::execute()
{
  FWEUndoStack *stack = windowStack(myConfigWindowPtr);
  if (stack == nullptr)
    return;
  // Positions against the stack's index, not its end: markers of later map
  // changes, undone there, may stand above this one.
  const int index = markerIndex();
  const int done = stack->qUndoStack()->index();
  if (index >= 0 && index <= done)
  {
    // Undone with this command: redone with it (done there already: kept).
    if (index == done)
      stack->redo();
    return;
  }
  myMarker = new FWECmdMarkConfigModified(myDescription);
  myMarker->setObject(myConfigWindowPtr);
  stack->push(myMarker);
}

void FWECmdConfigUpdate::unexecute()
{
  if (myMarker == nullptr)
    return;
  FWEUndoStack *stack = windowStack(myConfigWindowPtr);
  const int index = markerIndex();
  if (stack != nullptr && index >= 0)
  {
    const int done = stack->qUndoStack()->index();
    // The last change done there: undone with this command.
    if (index == done - 1)
    {
      stack->undo();
      return;
    }
    // Undone there already: kept for a later redo.
    if (index >= done)
      return;
    // Later changes there stay; the marker goes when the stack next moves.
    const_cast<QUndoCommand *>(stack->command(index))->setObsolete(true);
  }
  myMarker = nullptr;
}

// ---------------------------------------------------------------------------

FWECmdMarkConfigModified::FWECmdMarkConfigModified(const QString &text)
    : FWECommand(text, OTHER_DATA)
{
}

FWECmdMarkConfigModified::~FWECmdMarkConfigModified() = default;
