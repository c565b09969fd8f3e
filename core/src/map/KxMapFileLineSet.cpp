#include "map/KxMapFileLineSet.h"

#include "base/KxLog.h"

#include <algorithm>
#include <cstring>

bool KxMapFileLineGroupCompare::operator()(const KxMapFileLineGroup &a,
                                           const KxMapFileLineGroup &b) const
{
  return strcmp(a.myParentLine.myText.c_str(), b.myParentLine.myText.c_str()) < 0;
}

KxMapFileLineSet::iterator KxMapFileLineSet::find(const KxMapFileLine &line)
{
  for (iterator it = begin(); it != end(); ++it)
  {
    if (it->myParentLine.myLineNum != line.myLineNum)
      continue;
    if (it->myParentLine.myText != line.myText)
      KxLog::log(KxLog::Normal, "Line #%i text does not match:\n\"%s\"\n\"%s\"", line.myLineNum,
                 it->myParentLine.myText.c_str(), line.myText.c_str());
    KxLog::log(KxLog::Normal, "Found #%i : %s", line.myLineNum, line.myText.c_str());
    return it;
  }
  return end();
}

void KxMapFileLineSet::log(const char *title) const
{
  if (title != nullptr)
    KxLog::log(KxLog::Normal, "%s", title);
  size_t count = 0;
  for (const KxMapFileLineGroup &group : *this)
  {
    if (count == 100)
    {
      KxLog::log(KxLog::Normal, "..... (cont.)");
      KxLog::log(KxLog::Normal, "Size = %i", static_cast<int>(size()));
      break;
    }
    KxLog::log(KxLog::Normal, "#%-3i : %s", group.myParentLine.myLineNum,
               group.myParentLine.myText.c_str());
    for (const KxMapFileLine &child : group.myChildLines)
      KxLog::log(KxLog::Normal, "     #%-3i : %s", child.myLineNum, child.myText.c_str());
    ++count;
  }
}

namespace
{
int compareParents(const KxMapFileLineGroup &a, const KxMapFileLineGroup &b)
{
  return strcmp(a.myParentLine.myText.c_str(), b.myParentLine.myText.c_str());
}

// Sorted set difference with multiplicity; both inputs sorted by parent text.
// Groups of a not matched in b go to 'missing', the others to 'kept'.
void textDifference(const KxMapFileLineSet &a, const KxMapFileLineSet &b, KxMapFileLineSet *missing,
                    KxMapFileLineSet *kept)
{
  size_t i = 0, j = 0;
  while (i < a.size())
  {
    if (j >= b.size())
    {
      if (missing)
        missing->push_back(a[i]);
      ++i;
      continue;
    }
    int cmp = compareParents(a[i], b[j]);
    if (cmp < 0)
    {
      if (missing)
        missing->push_back(a[i]);
      ++i;
    }
    else if (cmp > 0)
      ++j;
    else
    {
      if (kept)
        kept->push_back(a[i]);
      ++i;
      ++j;
    }
  }
}
} // namespace

bool KxMapFileLineSet::calculateChanges(KxMapFileLineSet &origLines, KxMapFileLineSet &newLines,
                                        KxMapFileLineSet *deletedLines,
                                        KxMapFileLineSet *addedLines, bool isCheckChildren)
{
  if (deletedLines == nullptr || addedLines == nullptr)
    return false;
  KxMapFileLineGroupCompare byText;
  std::stable_sort(origLines.begin(), origLines.end(), byText);
  std::stable_sort(newLines.begin(), newLines.end(), byText);

  if (!isCheckChildren)
  {
    textDifference(origLines, newLines, deletedLines, nullptr);
    textDifference(newLines, origLines, addedLines, nullptr);
  }
  else
  {
    KxMapFileLineSet keptOrig, keptNew;
    textDifference(origLines, newLines, deletedLines, &keptOrig);
    textDifference(newLines, origLines, addedLines, &keptNew);
    size_t n = std::min(keptOrig.size(), keptNew.size());
    for (size_t k = 0; k < n; ++k)
    {
      std::vector<KxMapFileLine> oldChildren = keptOrig[k].myChildLines;
      std::vector<KxMapFileLine> newChildren = keptNew[k].myChildLines;
      std::sort(oldChildren.begin(), oldChildren.end());
      std::sort(newChildren.begin(), newChildren.end());
      std::vector<KxMapFileLine> gone, came;
      std::set_difference(oldChildren.begin(), oldChildren.end(), newChildren.begin(),
                          newChildren.end(), std::back_inserter(gone));
      std::set_difference(newChildren.begin(), newChildren.end(), oldChildren.begin(),
                          oldChildren.end(), std::back_inserter(came));
      if (!gone.empty() || !came.empty())
      {
        deletedLines->push_back(keptOrig[k]);
        addedLines->push_back(keptNew[k]);
      }
    }
  }
  KxMapFileLineGroupLineNumCompare byNumber;
  std::stable_sort(deletedLines->begin(), deletedLines->end(), byNumber);
  std::stable_sort(addedLines->begin(), addedLines->end(), byNumber);
  return true;
}
