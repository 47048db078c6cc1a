#include "export/files/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "intl/texts.h"

namespace {

bool IsStandard(const Output& o) { return o.name() == "-"; }

std::string Shown(const Output& o) { return IsStandard(o) ? _("standard output") : o.name(); }

std::string CannotWrite(const std::string& name, const std::string& why) {
  return Format(_("cannot write %s: %s"), name.c_str(), why.c_str());
}

// Where a name's last part begins, behind its folder's (0 for none).
size_t LeafAt(const std::string& name) {
#ifdef _WIN32
  size_t at = name.find_last_of("\\/:");
#else
  size_t at = name.rfind('/');
#endif
  return at == std::string::npos ? 0 : at + 1;
}

// Makes a scratch file for an output whose bytes go to a stream at the
// end, since its writer needs a name.
std::FILE* CreateScratch(std::string* path, std::string* why) {
  return CreateBeside(TemporaryFolder() + "/aggression-inventory-export", path, why);
}

// Copies a finished scratch file to its stream.
bool Copy(const std::string& path, std::FILE* to) {
  std::FILE* from = std::fopen(path.c_str(), "rb");
  if (!from) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, from)) > 0)
    if (std::fwrite(chunk, 1, n, to) != n) break;
  bool whole = !std::ferror(from) && std::feof(from);
  std::fclose(from);
  return whole;
}

// Flushes a stream and, unless it is standard output, closes it; false
// when a write failed, errno telling why.
bool Finish(std::FILE*& f) {
  if (!f) return true;
  errno = 0;
  bool written = std::fflush(f) == 0 && !std::ferror(f);
  if (f != stdout) written = std::fclose(f) == 0 && written;
  f = nullptr;
  return written;
}

}  // namespace

Output* Outputs::Add(const std::string& name, const char* what, bool byName) {
  outputs_.push_back(std::make_unique<Output>());
  Output& o = *outputs_.back();
  o.name_ = name;
  o.what_ = what;
  o.byName_ = byName;
  return &o;
}

Output* Outputs::AddMade(const std::string& name, const char* what, std::string* error) {
  Output* o = Add(name, what);
  if (Resolve(*o, error) && !IsInput(*o, error) && !IsEarlier(outputs_.size() - 1, error) && Make(*o, error))
    return o;
  if (o->stream_ && o->stream_ != stdout) std::fclose(o->stream_);
  outputs_.pop_back();
  return nullptr;
}

// Standard output, while it is open.
bool Outputs::ResolveStandard(Output& o, std::string* error) {
  if (!standardOutput_) {
    *error = Format(_("standard output is closed; name a file for the %s"), _(o.what_));
    return false;
  }
  o.known_ = IdOfStream(stdout, &o.id_);
  if (o.byName_)
    o.copyTo_ = stdout;
  else
    o.stream_ = stdout;
  return true;
}

// Finds what an output's name leads to and opens a stream output; makes no
// file.
bool Outputs::Resolve(Output& o, std::string* error) {
  if (IsStandard(o)) return ResolveStandard(o, error);
  std::string target, why;
  if (!ReplacedName(o.name_, &target, &why)) {
    *error = CannotWrite(o.name_, why);
    return false;
  }
  switch (KindOfName(target, &o.id_)) {
    case NameKind::kFolder:
      *error = CannotWrite(o.name_, _("it is a folder"));
      return false;
    case NameKind::kStream: {
      // A terminal, pipe or device is written as it is; there is nothing
      // to put in place.
      std::FILE* f = std::fopen(o.name_.c_str(), "wb");
      if (!f) {
        *error = CannotWrite(o.name_, std::strerror(errno));
        return false;
      }
      (o.byName_ ? o.copyTo_ : o.stream_) = f;
      o.known_ = IdOfStream(f, &o.id_);
      return true;
    }
    case NameKind::kFile: {
      std::string refusal = ReplaceRefusal(target);
      if (!refusal.empty()) {
        *error = CannotWrite(o.name_, refusal);
        return false;
      }
      o.known_ = true;
      break;
    }
    case NameKind::kMissing: {
      // The whole name is checked now: the temporary file's name is kept
      // short, and would not tell.
      std::string refusal = NewNameRefusal(target);
      if (!refusal.empty()) {
        *error = CannotWrite(o.name_, refusal);
        return false;
      }
      // Two names for one new file: the same folder and the same name there.
      size_t leaf = LeafAt(target);
      o.leaf_ = target.substr(leaf);
      o.missing_ = true;
      o.known_ = IdOfName(leaf == 0 ? "." : target.substr(0, leaf).c_str(), &o.id_);
      break;
    }
  }
  o.target_ = target;
  return true;
}

// Makes the temporary file of an output that replaces a file, or the
// scratch file of one written by name to a stream.
bool Outputs::Make(Output& o, std::string* error) {
  if (o.target_.empty() && !o.copyTo_) return true;
  std::string why;
  std::FILE* f = o.target_.empty() ? CreateScratch(&o.path_, &why) : CreateBeside(o.target_, &o.path_, &why);
  if (!f) {
    // A file one may write in a folder that takes no new file is not
    // written over in place either: a failure would leave it cut short.
    if (!o.target_.empty() && !o.missing_) why = Format(_("%s (its folder takes no new file beside it)"), why.c_str());
    *error = CannotWrite(Shown(o), why);
    return false;
  }
  if (o.byName_)
    std::fclose(f);
  else
    o.stream_ = f;
  return true;
}

// Whether o is a file the run reads, or one it keeps; it is never written
// over, by whatever name it is given.
bool Outputs::IsInput(const Output& o, std::string* error) const {
  if (!o.known_ || o.missing_ || !o.id_.regular) return false;
  for (const auto& [f, what] : read_) {
    FileId in;
    bool known = f == "-" ? IdOfStream(stdin, &in) : IdOfName(f.c_str(), &in);
    if (known && SameFile(in, o.id_)) {
      *error = Format(_("the output is the %s %s; not writing over it"), _(what), f.c_str());
      return true;
    }
  }
  if (kept_ && kept_(o.target_)) {
    *error = CannotWrite(o.name_, _(keptWhy_));
    return true;
  }
  return false;
}

// Whether outputs_[i] is in the file or stream of one before it: one would
// be the other's tail, or both mixed in a pipe. The null device takes any
// number.
bool Outputs::IsEarlier(size_t i, std::string* error) const {
  FileId null;
  bool nullKnown = IdOfName(kNullDevice, &null);
  for (size_t j = 0; j < i; j++) {
    const Output &a = *outputs_[j], &b = *outputs_[i];
    bool same = a.name_ == b.name_;
    if (a.known_ && b.known_)
      same = a.missing_ == b.missing_ && SameFile(a.id_, b.id_) &&
             (a.missing_ ? SameLeaf(a.leaf_, b.leaf_) : !(nullKnown && SameFile(a.id_, null)));
    if (same) {
      *error = Format(_("the %s and the %s would be the same file"), _(b.what_), _(a.what_));
      return true;
    }
  }
  return false;
}

bool Outputs::Open(const std::vector<std::string>& inputs, std::string* error) {
  for (auto& o : outputs_)
    if (!Resolve(*o, error)) {
      Discard();
      return false;
    }
  read_ = reads_;
  for (const std::string& f : inputs) read_.push_back({f, N_("protocol file")});
  for (auto& o : outputs_)
    if (IsInput(*o, error)) {
      Discard();
      return false;
    }
  for (size_t i = 0; i < outputs_.size(); i++)
    if (IsEarlier(i, error)) {
      Discard();
      return false;
    }
  for (auto& o : outputs_)
    if (!Make(*o, error)) {
      Discard();
      return false;
    }
  return true;
}

bool Outputs::Commit(std::vector<std::string>* errors) {
  size_t told = errors->size();
  for (auto& o : outputs_) {
    bool written = Finish(o->stream_);
    int error = errno;
    std::string why;
    if (written && o->why_.empty() && !o->target_.empty() && !SyncFile(o->path_, &why)) o->Fail(why);
    if (!o->why_.empty() || !written)
      errors->push_back(CannotWrite(Shown(*o), !o->why_.empty() ? o->why_
                                               : error        ? std::strerror(error)
                                                              : _("write error")));
  }
  // Streams cannot be taken back: they get their bytes once every output
  // is whole.
  for (auto& o : outputs_) {
    if (!o->copyTo_ || errors->size() > told) continue;
    errno = 0;
    bool copied = Copy(o->path_, o->copyTo_);
    int error = errno;
    bool finished = Finish(o->copyTo_);
    if (!finished && errno) error = errno;
    if (!copied || !finished)
      errors->push_back(CannotWrite(Shown(*o), error ? std::strerror(error) : _("write error")));
  }
  if (errors->size() > told || !PutInPlace(errors)) {
    Discard();
    return false;
  }
  Discard();
  return true;
}

// Each old file set aside, each new one put in its place; on the first
// failure the ones put in place are undone and the old ones put back.
bool Outputs::PutInPlace(std::vector<std::string>* errors) {
  HoldSignals();
  std::string failure;
  for (auto& o : outputs_) {
    if (o->target_.empty()) continue;
    // Asked again: another program may have taken the file since the run
    // began (Excel opening the workbook), and would hold its copy too.
    std::string why = o->missing_ ? "" : ReplaceRefusal(o->target_);
    if (!why.empty()) {
      failure = CannotWrite(Shown(*o), why);
      break;
    }
    if (!o->missing_ && !SetAside(o->target_, &o->aside_, &why)) {
      failure = CannotWrite(Shown(*o), Format(_("cannot keep the old file while the new one is put in place: %s"),
                                              why.c_str()));
      break;
    }
    if (!Replace(o->path_, o->target_, &why)) {
      failure = CannotWrite(Shown(*o), why);
      break;
    }
    o->path_.clear();
    o->placed_ = true;
  }
  for (auto& [name, aside] : removed_) {
    std::string why;
    if (failure.empty() && !SetAside(name, &aside, &why))
      failure = Format(_("cannot remove %s: %s"), name.c_str(), why.c_str());
    if (!aside.empty()) Remove(name);  // its second name, where it has one
  }
  if (!failure.empty()) {
    for (auto& [name, aside] : removed_)
      if (!aside.empty()) PutBack(aside, name);
    for (auto o = outputs_.rbegin(); o != outputs_.rend(); ++o) {
      if ((*o)->placed_ && (*o)->aside_.empty()) Remove((*o)->target_);
      if (!(*o)->aside_.empty()) PutBack((*o)->aside_, (*o)->target_);
    }
  }
  // The new names reach the disk before the old files go.
  std::vector<std::string> synced;
  for (auto& o : outputs_) {
    if (o->target_.empty()) continue;
    std::string folder = o->target_.substr(0, LeafAt(o->target_));
    if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
    SyncFolderOf(o->target_);
    synced.push_back(folder);
  }
  if (failure.empty()) {
    for (auto& o : outputs_)
      if (!o->aside_.empty()) Remove(o->aside_);
    for (auto& [name, aside] : removed_)
      if (!aside.empty()) Remove(aside);
  }
  for (auto& o : outputs_) o->aside_.clear();
  removed_.clear();
  ReleaseSignals();
  if (failure.empty()) return true;
  errors->push_back(failure);
  return false;
}

void Outputs::Discard() {
  for (auto& o : outputs_) {
    if (o->stream_ && o->stream_ != stdout) std::fclose(o->stream_);
    if (o->copyTo_ && o->copyTo_ != stdout) std::fclose(o->copyTo_);
    o->stream_ = o->copyTo_ = nullptr;
    if (!o->path_.empty()) Remove(o->path_);
    o->path_.clear();
  }
}
