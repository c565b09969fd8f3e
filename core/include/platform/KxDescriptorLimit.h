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
  /// Sizes the process's descriptor table for count descriptors (at most
  /// the soft limit) at once. The kernel grows the table by doubling as
  /// descriptors open, and a growth while several threads run waits for
  /// every processor to pass a quiescent point: a fleet's sockets opening
  /// together made every thread that opened a file then wait. Call at
  /// start-up, while one thread runs. False when it could not.
  static bool reserveTable(long count);
  /// The soft limit now (a very large number for no limit), 0 when it
  /// cannot be read.
  static long current();
};

#endif // KXDESCRIPTORLIMIT_H
