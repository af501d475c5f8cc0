#pragma once
// Several files replaced as a unit.
//
// FileSet replaces several files as a unit: every new file is written and fsync'ed first,
// then each takes its old one's place in the order given. A failure at any point (including
// a rename or the folder's fsync) puts back every old file already replaced, so either all
// are new or all are as before.
//
// Against a process killed during those renames, a set keeps a journal in the folder of its
// first file (".varnel-set.journal", written and fsync'ed before the first old file is
// replaced): every target, the second name (hard link) that keeps its old file and the new
// file's temporary name. Renaming the journal to ".varnel-set.done" is the moment the set
// becomes new; the old files' second names and the journal go after it. RecoverFileSets,
// run before a set in a folder is read or written, finishes what a killed run left: under a
// journal every old file is put back and the new ones removed (the set as before), under a
// ".done" only the leftovers are removed (the set new). A run still in progress holds a lock
// on its journal, and recovery waits for it.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fs/file_io.h"

namespace varnel {

// Several files replaced as a unit (see the top of this file). Add writes each new file at once;
// Commit puts them all in place, in the order added, or none.
class FileSet {
 public:
  // Begins and writes one file; on failure nothing of the set has been replaced yet.
  FileStatus Add(const std::string& path, const void* data, size_t n, const ReplaceOptions& options = {});
  // Returns Ok, or the first failure (and `failedIndex`, the file it happened to).
  FileStatus Commit();
  size_t failedIndex() const { return failedIndex_; }
  // The failure was the journal's: it could not be written (JournalPath names it).
  bool journalFailed() const { return journalFailed_; }
  // A journal in the folder that could not be read as one was moved aside to this path (empty
  // when none was): for the one report that says so.
  const std::string& damagedJournal() const { return damagedJournal_; }

 private:
  // names: per file, the old file's second name and the new file's temporary name.
  FileStatus WriteJournal(const std::string& journal, const std::vector<std::array<std::string, 2>>& names,
                          UniqueFd& held);

  std::vector<std::unique_ptr<FileReplacer>> files_;
  size_t failedIndex_ = 0;
  bool journalFailed_ = false;
  std::string damagedJournal_;
};

// Puts the files of a set that a killed process left half replaced in `folder` back as they were
// before it (or, past its last step, removes its leftovers), and removes what killed runs left
// beside their files (leftovers.h). A journal that cannot be read as one (a damaged disk, a
// hand edit) is moved aside to ".varnel-set.journal.damaged", the files it names untouched: the
// path it was moved to is returned (empty when none was).
std::string RecoverFileSets(const std::string& folder);
// The journal of a set whose first file lies in `folder`.
std::string JournalPath(const std::string& folder);

}  // namespace varnel
