// Searching a parameter model for a text or for values that differ from
// their defaults.

#include "KxQArgModel/KxQArgModel.h"

#include "KxQCore/KxQArgMatchedStringData.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "base/KxUtil.h"

#include <cmath>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModel";

const int EXPERT_PRIORITY = 3;
} // namespace

/// What one search call keeps: the indexes its result list holds, each
/// once (a row with several hits, or several hits under one section, would
/// otherwise bring its ancestors again and again).
struct KxQArgModel::SearchState
{
  QModelIndexList list;
  QSet<QModelIndex> seen;

  void append(const QModelIndex &index)
  {
    if (seen.contains(index))
      return;
    list.append(index);
    seen.insert(index);
  }
  void append(const QModelIndexList &other)
  {
    for (const QModelIndex &index : other)
      append(index);
  }
};

int KxQArgModel::depthOf(const QModelIndex &index) const
{
  int depth = 0;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
    ++depth;
  return depth;
}

bool KxQArgModel::isNonDefault(const QModelIndex &index, bool check) const
{
  if (!check)
    return true;
  const QModelIndex defaultIndex = index.sibling(index.row(), DEFAULT_COLUMN);
  const QModelIndex valueIndex = index.sibling(index.row(), VALUE_COLUMN);
  if (!KXQ_ASSERT(defaultIndex.isValid(), UNIT) || !KXQ_ASSERT(valueIndex.isValid(), UNIT))
    return false;
  if (depthOf(index) == 1)
    return true;
  const KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return false;
  const int role = defaultIndex.data(VALUE_DISPLAY_HINT_ROLE)
                           .toString()
                           .contains(KxQConfigArg::DISPLAY_HINT_COLOR)
                       ? int(RAW_VALUE_ROLE)
                       : int(Qt::DisplayRole);
  const QVariant defaultValue = defaultIndex.data(role);
  if (!defaultValue.isValid())
    return false;
  switch (arg->getType())
  {
  case KxConfigArg::STRING:
  {
    const QString text = defaultValue.toString();
    return !text.isEmpty() && text != QString::fromUtf8(arg->getString());
  }
  case KxConfigArg::BOOL:
    return arg->getBool() != defaultValue.toBool();
  case KxConfigArg::DOUBLE:
  {
    // The default is shown with all its decimals, the value without
    // trailing zeros: equal numbers must not count as a difference.
    bool okDefault = false;
    bool okValue = false;
    const double d = KxQ::toDouble(defaultValue.toString(), &okDefault);
    const double v = KxQ::toDouble(valueIndex.data(role).toString(), &okValue);
    if (okDefault && okValue)
      return std::fabs(d - v) > KxUtil::epsilon();
    return defaultValue != valueIndex.data(role);
  }
  default:
    return defaultValue != valueIndex.data(role);
  }
}

void KxQArgModel::setMatchedStringData(const QModelIndex &idx, int offset, int length)
{
  KxConfigArg *subjectArg = argForIndex(idx);
  if (!KXQ_ASSERT(subjectArg != NULL, UNIT))
    return;
  KxQConfigArgUserData *subjectUserData = KxQConfigArg::getOrCreateUserData(subjectArg);
  if (!KXQ_ASSERT(subjectUserData != NULL, UNIT))
    return;
  KxQArgModelInterface::KxQMatchedStringCollection &hits = subjectUserData->matchedStringData();
  for (const KxQArgMatchedStringData *hit : hits)
    if (hit->myColumn == idx.column() && hit->myOffset == offset)
      return;
  auto *hit = new KxQArgMatchedStringData();
  hit->myOffset = offset;
  hit->myLength = length;
  if (KXQ_ASSERT(idx.isValid(), UNIT))
  {
    hit->myIndex = idx;
    hit->myParent = idx.parent();
    hit->myRow = idx.row();
    hit->myColumn = idx.column();
    const QModelIndex displayIndex = idx.sibling(idx.row(), DISPLAY_NAME_COLUMN);
    const QModelIndex descIndex = idx.sibling(idx.row(), DESCRIPTION_COLUMN);
    if (KXQ_ASSERT(displayIndex.isValid(), UNIT))
      hit->myDisplayName = displayIndex.data(Qt::DisplayRole).toString();
    if (KXQ_ASSERT(descIndex.isValid(), UNIT))
      hit->myDescription = descIndex.data(Qt::DisplayRole).toString();
  }
  hits.append(hit);
}

void KxQArgModel::addMatchIndex(QModelIndexList *list, const QModelIndex &index)
{
  if (list == nullptr || list->contains(index))
    return;
  for (QModelIndex i = index; i.isValid(); i = i.parent())
    list->append(i);
}

void KxQArgModel::addMatchIndex(SearchState *state, const QModelIndex &index)
{
  if (state->seen.contains(index))
    return;
  for (QModelIndex i = index; i.isValid(); i = i.parent())
    state->append(i);
}

bool KxQArgModel::scanCell(const QModelIndex &index, const QString &text, bool nonDefaultMode,
                           bool check, bool firstOnly, SearchState *state)
{
  if (nonDefaultMode)
  {
    const bool isHit = isNonDefault(index, check);
    if (isHit)
      addMatchIndex(state, index);
    return isHit;
  }
  if (text.isEmpty() || !isNonDefault(index, check))
    return false;
  const QString cellText = index.data(Qt::DisplayRole).toString();
  bool found = false;
  for (int offset = cellText.indexOf(text, 0, Qt::CaseInsensitive); offset >= 0;
       offset = cellText.indexOf(text, offset + text.length(), Qt::CaseInsensitive))
  {
    found = true;
    addMatchIndex(state, index);
    setMatchedStringData(index, offset, text.length());
    if (firstOnly)
      break;
  }
  return firstOnly && found;
}

QModelIndexList KxQArgModel::findMatchesFrom(const QModelIndex &start, const QString &text,
                                             int flags)
{
  SearchState state;
  searchRows(start, text, flags, &state);
  if ((flags & SEARCH_NON_DEFAULT) == 0 &&
      ((flags & SEARCH_SECTION_NAMES) != 0 || (flags & SEARCH_FROM_RESULTS_PROXY) == 0))
    searchSections(text, flags, &state);
  return state.list;
}

void KxQArgModel::searchRows(const QModelIndex &start, const QString &text, int flags,
                             SearchState *state)
{
  QList<int> columns;
  if ((flags & SEARCH_NON_DEFAULT) != 0)
    columns.append(VALUE_COLUMN);
  else
  {
    if ((flags & SEARCH_DISPLAY_NAME) != 0)
      columns.append(DISPLAY_NAME_COLUMN);
    if ((flags & SEARCH_VALUE) != 0)
      columns.append(VALUE_COLUMN);
    if ((flags & SEARCH_DESCRIPTION) != 0)
      columns.append(DESCRIPTION_COLUMN);
  }
  const bool nonDefaultMode = (flags & SEARCH_NON_DEFAULT) != 0;
  const bool check = (flags & (SEARCH_NON_DEFAULT | SEARCH_ONLY_NON_DEFAULT)) != 0;
  const QModelIndex parent = firstColumn(start.parent());
  const int startRow = start.isValid() ? start.row() : 0;
  const int startColumn = start.isValid() ? start.column() : 0;
  const bool isSectionLevel = parent.isValid() && !parent.parent().isValid();
  for (int r = startRow; r < rowCount(parent); ++r)
  {
    for (int c : columns)
    {
      if (c < startColumn)
        continue;
      const QModelIndex cell = index(r, c, parent);
      if (!cell.isValid())
        continue;
      if (!cell.data(VISIBLE_ROLE).toBool())
        break;
      if ((flags & SEARCH_EXPERT) == 0 && cell.data(PRIORITY_ROLE).toInt() >= EXPERT_PRIORITY)
        break;
      if (!isSectionLevel)
      {
        const bool takeRow = !nonDefaultMode || parent.isValid();
        if (takeRow && scanCell(cell, text, nonDefaultMode, check, false, state) && nonDefaultMode)
          break;
      }
      if (hasChildren(firstColumn(cell)))
      {
        SearchState children;
        searchRows(index(0, c, firstColumn(cell)), text, flags, &children);
        state->append(children.list);
      }
    }
  }
}

void KxQArgModel::searchSections(const QString &text, int flags, SearchState *state)
{
  const bool check = (flags & (SEARCH_NON_DEFAULT | SEARCH_ONLY_NON_DEFAULT)) != 0;
  const bool bySection = (flags & SEARCH_SECTION_NAMES) != 0;
  const bool allPriorities = (flags & SEARCH_EXPERT) != 0;
  for (int j = 0; j < rowCount(); ++j)
  {
    const QModelIndex catIndex = index(j, 0);
    if (!KXQ_ASSERT(catIndex.isValid(), UNIT))
      continue;
    for (int k = 0; k < rowCount(catIndex); ++k)
    {
      const QModelIndex section = index(k, 0, catIndex);
      if (!bySection)
      {
        scanCell(section, text, false, check, false, state);
        continue;
      }
      if (!hasChildren(section) || !scanCell(section, text, false, check, true, state))
        continue;
      for (int l = 0; l < rowCount(section); ++l)
      {
        const QModelIndex childIndex = index(l, 0, section);
        if (!KXQ_ASSERT(childIndex.isValid(), UNIT))
          continue;
        // Hidden rows are never found.
        if (childIndex.data(VISIBLE_ROLE).toBool() &&
            (allPriorities || childIndex.data(PRIORITY_ROLE).toInt() < EXPERT_PRIORITY))
          addMatchIndex(state, childIndex);
      }
      addMatchIndex(state, section);
      appendNonDefaultDescendants(section, check, state);
    }
  }
}

void KxQArgModel::appendNonDefaultDescendants(const QModelIndex &parent, bool check,
                                              SearchState *state)
{
  for (int i = 0; i < rowCount(parent); ++i)
  {
    const QModelIndex paramIndex = index(i, 0, parent);
    if (!KXQ_ASSERT(paramIndex.isValid(), UNIT))
      continue;
    if (paramIndex.data(PRIORITY_ROLE).toInt() >= EXPERT_PRIORITY ||
        !paramIndex.data(VISIBLE_ROLE).toBool())
      continue;
    if (isNonDefault(paramIndex, check))
      state->append(paramIndex);
    appendNonDefaultDescendants(paramIndex, check, state);
  }
}
