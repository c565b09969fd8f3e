#ifndef KXQTABLERELEASE_H
#define KXQTABLERELEASE_H

/// Empties a big table a part per loop turn: freeing 50,000 entries at once
/// stops the GUI thread for tens of milliseconds.
class KxQTableRelease
{
public:
  /// Erases entries from the front until isOver() says so; true once none
  /// is left.
  template <class Table, class IsOver>
  static bool eraseWithin(Table *table, const IsOver &isOver)
  {
    auto it = table->begin();
    while (it != table->end())
    {
      if (isOver())
        return false;
      it = table->erase(it);
    }
    return true;
  }
};

#endif // KXQTABLERELEASE_H
