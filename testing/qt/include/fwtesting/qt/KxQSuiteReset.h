#ifndef KXQSUITERESET_H
#define KXQSUITERESET_H

// A test program run whole holds its suites in one process, where ctest
// gives each suite a process of its own: after every suite the Qt test main
// puts the process back as a fresh one finds it.

namespace kxqtest
{
/// A step of the program's own, run after each suite before the Qt test
/// main's (for its process-wide objects, such as an application's main
/// window); add it while the statics are made.
void addSuiteReset(void (*step)());

/// What runs after each suite: the program's steps, then every window shown
/// hidden, the toolkits cleared and deleted, a fresh environment, the
/// settings files of the private home removed, and the connections of the
/// toolkits that went let go by the network thread
/// (false when some are still served after a while).
bool resetAfterSuite();
} // namespace kxqtest

#endif // KXQSUITERESET_H
