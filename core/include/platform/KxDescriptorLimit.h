#ifndef KXDESCRIPTORLIMIT_H
#define KXDESCRIPTORLIMIT_H

/// The process's limit on open descriptors. A client of many robots holds
/// sockets for each of them: at start-up the soft limit is raised to the
/// hard one, as servers do.
class KxDescriptorLimit
{
public:
  /// Raises the soft limit to the hard one; false (the limit unchanged)
  /// when it cannot be read or set. Logs the limit it leaves.
  static bool raiseToHard();
  /// The soft limit now (a very large number for no limit), 0 when it
  /// cannot be read.
  static long current();
};

#endif // KXDESCRIPTORLIMIT_H
