#ifndef KXCLONEABLE_H
#define KXCLONEABLE_H

/// User data that can copy itself; a configuration parameter owns one.
class KxCloneable
{
public:
  virtual ~KxCloneable() {}
  /// A new copy, owned by the caller.
  virtual KxCloneable *clone() const = 0;
};

#endif
