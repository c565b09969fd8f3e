#include "KxQCore/KxQDataInMapMatrix.h"

namespace KxQ
{
bool containsCell(const std::pair<int, int> &cell, const std::list<std::pair<int, int>> *list)
{
  if (!KXQ_ASSERT(list != NULL, "KxQMap/KxQDataInMapMatrix"))
    return false;
  for (const std::pair<int, int> &c : *list)
    if (c == cell)
      return true;
  return false;
}
} // namespace KxQ
