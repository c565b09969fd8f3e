#ifndef KXATOMICFILE_H
#define KXATOMICFILE_H

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

/// Saves a file in one step: every saver writes through this class.
///
/// The data goes to a temporary file created exclusively (O_EXCL, never
/// through a link) in the target's own directory. commit() checks every
/// write, then flushes, syncs, closes and renames the temporary file over
/// the target, so a reader sees the old file or the whole new one. A failed
/// or abandoned save removes the temporary file and leaves the target as it
/// was. Nothing is logged here: the caller reports getErrorText() in its own
/// words.
///
/// - A symbolic link as target (WRITE_LINK_TARGET, the default): the file
///   the link leads to is written and the link stays; a dangling link names
///   the file to create. REPLACE_LINK replaces the link itself.
/// - The permission bits of the file replaced are kept; a new file gets
///   0666 less the umask, as any new file would.
/// - A target that exists and is neither a regular file nor a directory
///   (a device, a pipe) cannot be replaced: it is written directly, every
///   step still checked.
///
///   KxAtomicFile file(path);
///   if (!file.open()) { log(file.getErrorText()); return false; }
///   fputs(text, file.getFile());      // or file.write(data, length)
///   if (!file.commit()) { log(file.getErrorText()); return false; }
///
/// Two files that must match (a map and its checksum file) are saved with
/// commitTogether(): both are written whole before either is replaced.
///
/// One object saves one file once, from one thread at a time.
class KxAtomicFile
{
public:
  /// Called before each step of every save with the step's name ("open",
  /// "write", "flush", "sync", "close", "rename") and the target path: an
  /// error number returned fails that step as the system would have, 0
  /// lets it run. For tests (a full disk at one file, not the next).
  using FaultHook = std::function<int(const char *step, const std::string &target)>;
  /// Sets the hook for every save in the process; an empty one removes it.
  static void setFaultHook(FaultHook hook);

  enum LinkRule
  {
    WRITE_LINK_TARGET, ///< a link as target: the file it leads to is written
    REPLACE_LINK       ///< a link as target: the link itself is replaced
  };

  explicit KxAtomicFile(const std::string &path, LinkRule rule = WRITE_LINK_TARGET);
  /// A target named inside an open directory; the descriptor stays the
  /// caller's. The name must be a plain name (no '/').
  KxAtomicFile(int directoryFd, const std::string &name, LinkRule rule = REPLACE_LINK);
  /// Abandons an uncommitted save.
  ~KxAtomicFile();
  KxAtomicFile(const KxAtomicFile &) = delete;
  KxAtomicFile &operator=(const KxAtomicFile &) = delete;

  /// With append set before open(), the new file starts with the target's
  /// current contents.
  void setAppend(bool append) { myAppend = append; }
  /// Last-modification time given to the file at commit().
  void setModificationTime(time_t mtime);

  /// Creates the temporary file; false (with the reason kept) when it
  /// cannot be made.
  bool open();
  bool isOpen() const { return myFile != nullptr; }
  /// The stream to write to (null before open()); its errors are found by
  /// commit().
  FILE *getFile() const { return myFile; }
  /// Writes bytes to the stream; false, and the save fails, on an error.
  bool write(const void *data, size_t length);
  bool write(const std::string &text) { return write(text.data(), text.size()); }
  /// Writes the whole of the file at source (opening this save first when
  /// it is not open), then commits. A source that cannot be read fails the
  /// save at the step "read".
  bool copyFrom(const std::string &source);

  /// With keep set before commit(), the regular file the commit replaces
  /// stays open (read-only) after the rename, so that its blocks are freed
  /// only when it is closed: on some file systems freeing a large file's
  /// blocks takes as long as writing it.
  void setKeepReplaced(bool keep) { myKeepReplaced = keep; }
  /// The descriptor of the file replaced (see setKeepReplaced), now the
  /// caller's to close; -1 when none is held.
  int takeReplaced();
  /// Checks, flushes, syncs and closes the temporary file: a save that
  /// gets past this holds its whole contents on the disk, and commit() has
  /// only the rename left. False when any step failed (the temporary file
  /// is then gone and the target untouched).
  bool finish();
  /// Checks, flushes, syncs, closes and renames; false when any step failed
  /// (the temporary file is then gone and the target untouched).
  bool commit();
  /// Saves two files as a pair: both are finished, then first replaces its
  /// target, then second. When second cannot be replaced, first's old file
  /// (or its absence) is put back, where the file system can exchange two
  /// names. False when any step of either failed; the failed one tells
  /// which step and why. Should the machine stop between the renames, the
  /// new first stands beside the old second, never the other way round.
  static bool commitTogether(KxAtomicFile &first, KxAtomicFile &second);
  /// Closes and removes the temporary file; the target stays as it was.
  void abort();

  /// The file replaced: the path given, or where its link leads.
  const std::string &getTargetPath() const { return myTargetPath; }
  /// The temporary file (empty when none was made, or when written directly).
  const std::string &getTempPath() const { return myTempPath; }
  /// The step that failed ("open", "read", "write", "flush", "sync",
  /// "close", "rename") or null, and its system error number.
  const char *getFailedStep() const { return myFailedStep; }
  int getErrno() const { return myErrno; }
  /// "<step> of <temp> to <target> failed: <reason>" ("read of <source>
  /// failed: <reason>"), or empty.
  std::string getErrorText() const;
  /// The system's reason alone ("No space left on device"), or empty: the
  /// words a user is shown.
  std::string getReason() const;

private:
  bool fail(const char *step, int error);
  /// Fails step when the fault hook says so.
  bool isFaulted(const char *step);
  /// The rename of a finished save; with keepOld, the old target stays
  /// under the temporary name (see putBackOld, dropOld).
  bool replace(bool keepOld);
  void putBackOld();
  void dropOld();
  bool openDirectory();
  bool openTemporary();
  bool openDirect();
  bool copyCurrentContents(int fd);
  void closeFile();
  void closeDirectory();

  std::string myTargetPath;
  std::string myDirectoryPath;
  std::string myName;
  std::string myTempPath;
  std::string myTempName;
  std::string mySourcePath;
  LinkRule myLinkRule;
  int myDirFd = -1;
  bool myOwnsDirFd = false;
  FILE *myFile = nullptr;
  bool myDirect = false;
  bool myAppend = false;
  bool myDone = false;
  bool myCommitted = false;
  bool myFinished = false;
  /// After replace(true): the old target sits under the temporary name, or
  /// there was none.
  bool myHoldsOld = false;
  bool myCreated = false;
  bool myHasMtime = false;
  bool myKeepReplaced = false;
  int myReplacedFd = -1;
  time_t myMtime = 0;
  const char *myFailedStep = nullptr;
  int myErrno = 0;
};

#endif // KXATOMICFILE_H
