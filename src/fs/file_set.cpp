#include "fs/file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "fs/fs_detail.h"
#include "fs/leftovers.h"

namespace varnel {

using namespace fs_detail;

namespace {

constexpr const char* kJournalName = ".varnel-set.journal";
constexpr const char* kDoneName = ".varnel-set.done";
constexpr const char* kJournalHeading = "varnel file set 1\n";
constexpr size_t kJournalMax = 1 << 20;
// Another run's set is waited for each time: a limit only against a journal that never goes.
constexpr int kJournalAttempts = 10000;

// A journal field: its length in decimal, a colon, the bytes (any, newlines included), a newline.
void PutField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
  out += '\n';
}
bool GetField(const std::string& in, size_t& pos, std::string& field) {
  size_t n = 0, i = pos;
  for (; i < in.size() && i - pos < 6 && in[i] >= '0' && in[i] <= '9'; ++i) n = n * 10 + static_cast<size_t>(in[i] - '0');
  if (i == pos || i >= in.size() || in[i] != ':' || n > PATH_MAX || in.size() - i - 1 < n + 1 || in[i + 1 + n] != '\n')
    return false;
  field = in.substr(i + 1, n);
  pos = i + 2 + n;
  return true;
}

struct JournalEntry {
  std::string target, backup, temp;  // backup empty: no old file; temp empty: none named
};

bool ParseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  const std::string heading = kJournalHeading;
  if (text.compare(0, heading.size(), heading) != 0) return false;
  size_t pos = heading.size();
  while (pos < text.size()) {
    JournalEntry e;
    if (!GetField(text, pos, e.target) || !GetField(text, pos, e.backup) || !GetField(text, pos, e.temp) ||
        e.target.empty())
      return false;
    entries.push_back(std::move(e));
  }
  return true;
}

enum class Recovery { Done, Failed, Damaged };

// Moves a journal that cannot be read as one out of the way (NAME.damaged), leaving the files it
// may name as they are: no later save into the folder is then blocked by it.
Recovery MoveAside(const std::string& folder, const std::string& path, std::string& movedTo) {
  const std::string aside = path + ".damaged";
  if (::rename(path.c_str(), aside.c_str()) != 0) return Recovery::Failed;
  SyncFolderOf(folder);
  movedTo = aside;
  return Recovery::Damaged;
}

// Finishes the set whose journal (or ".done") is at `path`: Done (or nothing there), Failed when
// it could not be finished (it stays for the next run), Damaged when it was no journal and was
// moved aside to `movedTo`.
Recovery RecoverOne(const std::string& folder, const std::string& path, bool done, std::string& movedTo) {
  UniqueFd fd(NoIntr([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd) {
    if (errno == ENOENT) return Recovery::Done;
    // A link or a folder by that name is none of ours.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return MoveAside(folder, path, movedTo);
    return Recovery::Failed;
  }
  struct stat held, now;
  if (::fstat(fd.get(), &held) != 0) return Recovery::Failed;
  if (!S_ISREG(held.st_mode)) return MoveAside(folder, path, movedTo);
  // A run still replacing its set holds the lock: wait for it to end, well or not.
  if (NoIntr([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) return Recovery::Failed;
  if (::fstat(fd.get(), &held) != 0 || held.st_nlink == 0) return Recovery::Done;  // its run finished it
  if (::lstat(path.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) return Recovery::Done;
  if (held.st_size > static_cast<off_t>(kJournalMax)) return MoveAside(folder, path, movedTo);
  std::string text(static_cast<size_t>(held.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    ssize_t r = NoIntr([&] { return ::pread(fd.get(), text.data() + got, text.size() - got, static_cast<off_t>(got)); });
    if (r <= 0) return Recovery::Failed;
    got += static_cast<size_t>(r);
  }
  std::vector<JournalEntry> entries;
  if (!ParseJournal(text, entries)) return MoveAside(folder, path, movedTo);
  bool ok = true;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    struct stat st;
    if (!done) {
      if (!e->backup.empty()) {
        // The old file's second name is there until it has been put back.
        // (A target not yet replaced is the backup's own file: rename leaves both names then.)
        if (::lstat(e->backup.c_str(), &st) == 0 &&
            (::rename(e->backup.c_str(), e->target.c_str()) != 0 ||
             (::unlink(e->backup.c_str()) != 0 && errno != ENOENT)))
          ok = false;
      } else if (::lstat(e->target.c_str(), &st) == 0 && ::unlink(e->target.c_str()) != 0) {
        ok = false;  // a file the set added
      }
    } else if (!e->backup.empty() && ::unlink(e->backup.c_str()) != 0 && errno != ENOENT) {
      ok = false;
    }
    if (!e->temp.empty() && ::unlink(e->temp.c_str()) != 0 && errno != ENOENT) ok = false;
  }
  std::vector<std::string> folders{folder};
  for (const JournalEntry& e : entries) {
    std::string f, n;
    SplitPath(e.target, f, n);
    if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
  }
  for (const std::string& f : folders) ok = SyncFolderOf(f) && ok;
  // Only a set wholly put back loses its journal: else the next run tries again.
  if (ok && ::unlink(path.c_str()) == 0) SyncFolderOf(folder);
  return ok ? Recovery::Done : Recovery::Failed;
}

}  // namespace

std::string RecoverFileSets(const std::string& folder) {
  std::string f = folder.empty() ? "." : folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  std::string movedTo, doneMovedTo;
  RecoverOne(f, JoinPath(f, kJournalName), false, movedTo);
  RecoverOne(f, JoinPath(f, kDoneName), true, doneMovedTo);
  // What a killed run left beside its files goes too.
  RemoveLeftovers(f);
  return movedTo.empty() ? doneMovedTo : movedTo;
}

std::string JournalPath(const std::string& folder) {
  std::string f = folder.empty() ? "." : folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return JoinPath(f, kJournalName);
}

FileStatus FileSet::Add(const std::string& path, const void* data, size_t n, const ReplaceOptions& options) {
  ClearError();
  if (files_.empty()) {
    std::string folder, name;
    SplitPath(path, folder, name);
    damagedJournal_ = RecoverFileSets(folder);
  }
  auto file = std::make_unique<FileReplacer>();
  FileStatus s = file->Begin(path, options);
  if (s == FileStatus::Ok && !file->Write(data, n)) s = FileStatus::WriteFailed;
  if (s == FileStatus::Ok) s = file->Finish();
  if (s != FileStatus::Ok) {
    failedIndex_ = files_.size();
    files_.clear();  // every temporary file of the set goes
    return s;
  }
  files_.push_back(std::move(file));
  return FileStatus::Ok;
}

// The journal appears under its name complete, fsync'ed and locked (written under a hidden name,
// locked, then linked to the journal's name), so recovery never reads one half written.
FileStatus FileSet::WriteJournal(const std::string& journal, const std::vector<std::array<std::string, 2>>& names,
                                 UniqueFd& held) {
  std::string text = kJournalHeading;
  for (size_t i = 0; i < files_.size(); ++i) {
    PutField(text, files_[i]->target_);
    PutField(text, names[i][0]);
    PutField(text, names[i][1]);
  }
  std::string folder, name;
  SplitPath(journal, folder, name);
  if (Fault(FileStep::Journal, files_[0]->target_)) return Failed(FileStatus::WriteFailed);
  std::string temp;
  for (int attempt = 0; attempt < 100 && !held; ++attempt) {
    temp = JoinPath(folder, HiddenName(name.substr(1), "tmp"));
    held.reset(NoIntr([&] { return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }));
    if (!held && errno != EEXIST) break;
  }
  if (!held) return Failed(FileStatus::WriteFailed);
  bool ok = ::flock(held.get(), LOCK_EX) == 0 &&
            WriteAll(held.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size()) && ::fsync(held.get()) == 0;
  // One set at a time in a folder: another run's journal (or one that a killed run left) is
  // waited for and finished, then this one takes its name. Sets of one batch into one folder thus
  // follow one another, at any number of jobs.
  bool linked = false;
  for (int attempt = 0; ok && !linked && attempt < kJournalAttempts; ++attempt) {
    linked = ::link(temp.c_str(), journal.c_str()) == 0;
    if (!linked && errno != EEXIST) {
      Failed(FileStatus::WriteFailed);
      break;
    }
    if (!linked) {
      std::string moved = RecoverFileSets(folder);
      if (damagedJournal_.empty()) damagedJournal_ = moved;
    }
  }
  if (!ok) Failed(FileStatus::WriteFailed);
  ::unlink(temp.c_str());
  if (!linked || !SyncFolderOf(folder)) {
    if (linked) ::unlink(journal.c_str());  // never another run's journal
    held.reset();
    return Failed(FileStatus::WriteFailed);
  }
  return FileStatus::Ok;
}

FileStatus FileSet::Commit() {
  ClearError();
  if (files_.empty()) return FileStatus::Ok;
  FileStatus s = FileStatus::Ok;
  // The journal names the second name of every old file and the temporary name of every new one
  // before any of them is made.
  std::vector<std::array<std::string, 2>> names;
  for (const auto& f : files_) {
    names.push_back({f->existed_ ? JoinPath(f->folder_, HiddenName(f->name_, "old")) : std::string(),
                     f->unnamed_ ? JoinPath(f->folder_, HiddenName(f->name_, "tmp")) : f->tempPath_});
  }
  const std::string folder = files_[0]->folder_;
  const std::string journal = JoinPath(folder, kJournalName), done = JoinPath(folder, kDoneName);
  UniqueFd held;
  if ((s = WriteJournal(journal, names, held)) != FileStatus::Ok) {
    failedIndex_ = 0;
    journalFailed_ = true;
  }
  for (size_t i = 0; i < files_.size() && s == FileStatus::Ok; ++i) {
    s = files_[i]->Backup(names[i][0]);
    if (s == FileStatus::Ok) s = files_[i]->NameTemp(names[i][1]);
    if (s != FileStatus::Ok) failedIndex_ = i;
  }
  size_t installed = 0;
  for (size_t i = 0; i < files_.size() && s == FileStatus::Ok; ++i) {
    s = files_[i]->Install();
    if (s == FileStatus::Ok) installed = i + 1;
    else failedIndex_ = i;
  }
  // One fsync per folder, after the renames into it.
  for (size_t i = 0; i < installed && s == FileStatus::Ok; ++i) {
    bool first = true;
    for (size_t j = 0; j < i; ++j) first = first && files_[j]->folder_ != files_[i]->folder_;
    if (first && (s = files_[i]->SyncFolder()) != FileStatus::Ok) failedIndex_ = i;
  }
  // The step that makes the set new: the journal becomes ".done".
  bool completed = false;
  if (s == FileStatus::Ok) {
    completed = !Fault(FileStep::Complete, files_.back()->target_) && ::rename(journal.c_str(), done.c_str()) == 0;
    if (completed && !SyncFolderOf(folder)) {
      completed = false;
      ::rename(done.c_str(), journal.c_str());
    }
    if (!completed) {
      s = FileStatus::WriteFailed;
      failedIndex_ = files_.size() - 1;
    }
  }
  if (s != FileStatus::Ok) {
    bool restored = true;
    for (size_t i = installed; i-- > 0;) restored = files_[i]->Restore() && restored;
    // An old file that could not be put back keeps its second name, for the journal's recovery.
    if (!restored)
      for (auto& f : files_) f->backupPath_.clear();
    files_.clear();  // the new files' temporary names and the old files' second names go
    if (held) {
      // Without every old file back, the journal stays for the next run to finish.
      if (restored && SyncFolderOf(folder)) ::unlink(journal.c_str());
      SyncFolderOf(folder);
    }
    return s;
  }
  for (auto& f : files_) {
    f->DropBackup();
    f->fd_.reset();
    f->lockFd_.reset();
    f->active_ = false;
  }
  ::unlink(done.c_str());
  files_.clear();
  return FileStatus::Ok;
}

}  // namespace varnel
