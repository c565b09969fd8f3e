#include "map/KxMapFileLineSetWriter.h"

void KxMapFileLineSetWriter::invoke(const char *text)
{
  ++myLineCounter;
  if (myLineSet == nullptr || text == nullptr)
    return;
  if (myIsAddingChildren)
  {
    if (myLineSet->empty())
      return;
    ++myChildCounter;
    myLineSet->back().myChildLines.push_back(KxMapFileLine(myChildCounter, text));
    return;
  }
  myLineSet->push_back(KxMapFileLineGroup(KxMapFileLine(static_cast<int>(myLineCounter), text)));
}
