#ifndef KXMAPFILELINESETWRITER_H
#define KXMAPFILELINESETWRITER_H

#include "base/KxFunctor.h"
#include "map/KxMapFileLineSet.h"

#include <cstdint>

/// Line functor that collects written lines into a line set: parent lines
/// numbered by their position among all lines, child lines from 1 within
/// each run of children.
class KxMapFileLineSetWriter : public KxFunctor1<const char *>
{
public:
  explicit KxMapFileLineSetWriter(KxMapFileLineSet *lineSet)
      : myLineCounter(0), myChildCounter(0), myLineSet(lineSet), myIsAddingChildren(false)
  {
  }

  void invoke() override {}
  void invoke(const char *text) override;

  bool isAddingChildren() const { return myIsAddingChildren; }
  void setAddingChildren(bool isAddingChildren) { myIsAddingChildren = isAddingChildren; }
  void setChildCounter(int32_t counter) { myChildCounter = counter; }
  uint32_t getLineCounter() const { return myLineCounter; }

private:
  uint32_t myLineCounter;
  int32_t myChildCounter;
  KxMapFileLineSet *myLineSet;
  bool myIsAddingChildren;
};

#endif
