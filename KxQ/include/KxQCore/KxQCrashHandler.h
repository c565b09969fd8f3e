#ifndef KXQCRASHHANDLER_H
#define KXQCRASHHANDLER_H

// Crash reports: when the process dies of a fatal signal, a text report
// (signal, fault address, time, application, version and a backtrace) is
// written to the prepared path before the signal's previous handling runs.
// The handler is armed before main and disarmed at static destruction.
namespace KxQ
{
void installCrashHandler();
void restoreCrashHandler();
/// Prepares the report path: folder/<prefix>ErrorDump_<version with '_'>.dmp,
/// with the start-up's date and time when appendDateTime is set. A null
/// argument keeps the earlier text. The folder must be private to the user
/// (it is created with mode 0700 when missing); otherwise no report is set up.
void setCrashDumpFileNames(const char *prefix, const char *version, const char *folder,
                           bool appendDateTime);
void setCrashReportFlag(int flag);
/// The prepared report path; empty while none is set.
const char *crashDumpFileName();
} // namespace KxQ

#endif // KXQCRASHHANDLER_H
