#include "library/transcripts.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/meeting_id.h"

namespace nork {

namespace {

FileStamp stampFrom(const struct stat& st) {
  return FileStamp{true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   quint64(st.st_ino)};
}

// Walks a folder's entries as raw names; closes it on every path.
template <typename Visit>
void eachEntry(const QString& dir, Visit visit) {
  DIR* d = ::opendir(QFile::encodeName(dir).constData());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..") continue;
    visit(::dirfd(d), name);
  }
  ::closedir(d);
}

const QByteArray& shapedSuffix() {
  static const QByteArray suffix = QStringLiteral(" · оформлено.md").toUtf8();
  return suffix;
}

}  // namespace

FileStamp stampOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return stampFrom(st);
}

OpenFolder::OpenFolder(const QString& dir) {
  if (dir.isEmpty()) return;
  const int fd = ::open(QFile::encodeName(dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
    fd_ = std::shared_ptr<const int>(new int(fd), [](const int* p) {
      ::close(*p);
      delete p;
    });
}

FileStamp OpenFolder::stampOf(const QString& name) const {
  struct stat st;
  if (!fd_ || !isSafeName(name) || ::fstatat(*fd_, QFile::encodeName(name).constData(), &st, 0) != 0)
    return {};
  return stampFrom(st);
}

bool OpenFolder::soleFile(const QString& name, bool orMissing) const {
  struct stat st;
  if (!fd_ || !isSafeName(name)) return false;
  if (::fstatat(*fd_, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return orMissing && errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

void OpenFolder::stampListed(const std::string& raw, FileStamp& stamp, bool& folder) const {
  struct stat st;
  if (!fd_ || ::fstatat(*fd_, raw.c_str(), &st, 0) != 0) return;
  stamp = stampFrom(st);
  folder = S_ISDIR(st.st_mode);
}

QDateTime TranscriptEntry::modified() const {
  if (!stamp.exists) return {};
  return QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000, Qt::UTC);
}

struct TranscriptLister::Names {
  // What a raw "<stem>.txt" name means, kept while it is listed; its shaped
  // transcript's name is counted to it too.
  struct Known {
    QString name, stem, path;
    bool usable = false;  // a stem that may name a file
    int id = -1;
    quint32 seen = 0, shapedSeen = 0;  // the passes that last listed each
    const std::string* raw = nullptr;  // its key
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view raw) const { return std::hash<std::string_view>{}(raw); }
  };

  QString folder;
  std::unordered_map<std::string, Known, Hash, std::equal_to<>> known;
  quint32 pass = 0;
  int nextId = 0;
  // An unchanged folder lists its names in the same order every time: each
  // name is first compared with the one that came next the last time.
  std::vector<Known*> lastOrder, order;
  // The places of the transcripts, sorted, at the last pass.
  std::vector<int> lastSorted;

  Known& find(std::string_view raw) {
    const size_t at = order.size();
    Known* k = at < lastOrder.size() && *lastOrder[at]->raw == raw ? lastOrder[at] : &lookUp(raw);
    order.push_back(k);
    return *k;
  }

  Known& lookUp(std::string_view raw) {
    auto it = known.find(raw);
    if (it == known.end()) {
      Known k;
      k.name = QFile::decodeName(QByteArray(raw.data(), qsizetype(raw.size())));
      k.stem = stemOf(k.name);
      k.usable = isSafeName(k.stem);
      k.path = folder + "/" + k.name;
      k.id = nextId++;
      it = known.emplace(std::string(raw), std::move(k)).first;
      it->second.raw = &it->first;
    }
    return it->second;
  }
};

TranscriptLister::TranscriptLister() : names_(std::make_unique<Names>()) {}
TranscriptLister::~TranscriptLister() = default;
TranscriptLister::TranscriptLister(TranscriptLister&&) noexcept = default;
TranscriptLister& TranscriptLister::operator=(TranscriptLister&&) noexcept = default;

FolderListing TranscriptLister::list(const QString& folder) {
  Names& n = *names_;
  if (folder != n.folder) {
    n.known.clear();
    n.lastOrder.clear();
    n.lastSorted.clear();
    n.folder = folder;
  }
  n.order.clear();
  const quint32 pass = ++n.pass;
  const std::string_view shapedTail(shapedSuffix().constData(), size_t(shapedSuffix().size()));
  struct Listed {
    TranscriptEntry entry;
    const Names::Known* known;
    std::string raw;
  };
  std::vector<Listed> listed;
  listed.reserve(n.known.size());
  std::string key;
  eachEntry(folder, [&](int, QByteArrayView rawView) {
    const std::string_view raw(rawView.data(), size_t(rawView.size()));
    if (raw.ends_with(shapedTail)) {
      key.assign(raw.substr(0, raw.size() - shapedTail.size())).append(".txt");
      n.find(key).shapedSeen = pass;
      return;
    }
    // ".txt" alone is a hidden file without an extension, not a transcript.
    if (!raw.ends_with(".txt") || raw.size() == 4) return;
    Names::Known& k = n.find(raw);
    k.seen = pass;
    if (!k.usable) return;
    TranscriptEntry entry;
    entry.path = k.path;
    entry.name = k.name;
    entry.stem = k.stem;
    entry.id = k.id;
    listed.push_back({std::move(entry), &k, std::string(raw)});
  });

  // One stat per transcript is most of a pass: a large folder's are read
  // over a few threads (the calling one takes part).
  const OpenFolder dir(folder);
  const auto stamp = [&dir](Listed& l) { dir.stampListed(l.raw, l.entry.stamp, l.entry.folder); };
  if (dir.isOpen()) {
    if (listed.size() >= 256)
      QtConcurrent::blockingMap(listed, stamp);
    else
      std::for_each(listed.begin(), listed.end(), stamp);
  }

  // Unreadable times sort after every readable one. The entries stay where
  // they are; only their places are sorted, and the last pass's order is
  // taken again when it is still the one a stable sort gives.
  const auto before = [&listed](int x, int y) {
    const FileStamp& a = listed[size_t(x)].entry.stamp;
    const FileStamp& b = listed[size_t(y)].entry.stamp;
    if (!b.exists) return a.exists;
    return a.exists && a.modifiedNs > b.modifiedNs;
  };
  std::vector<int>& order = n.lastSorted;
  bool sorted = order.size() == listed.size();
  for (size_t i = 1; sorted && i < order.size(); ++i)
    sorted = before(order[i - 1], order[i]) || (!before(order[i], order[i - 1]) && order[i - 1] < order[i]);
  if (!sorted) {
    order.resize(listed.size());
    for (int i = 0; i < int(order.size()); ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), before);
  }
  FolderListing out;
  out.transcripts.reserve(qsizetype(listed.size()));
  for (const int i : order) {
    Listed& l = listed[size_t(i)];
    l.entry.shaped = l.known->shapedSeen == pass;
    out.transcripts.append(std::move(l.entry));
  }

  std::swap(n.lastOrder, n.order);
  // Names gone from the folder are forgotten now and then, not at every pass.
  if (n.known.size() > 2 * listed.size() + 64)
    std::erase_if(n.known, [pass](const auto& item) {
      return item.second.seen != pass && item.second.shapedSeen != pass;
    });
  return out;
}

FolderListing listFolder(const QString& folder) {
  FolderListing out = TranscriptLister().list(folder);
  for (TranscriptEntry& e : out.transcripts) e.id = -1;  // numbers of a lister that is gone
  return out;
}

QStringList transcripts() {
  QStringList out;
  for (const TranscriptEntry& e : listFolder(globals().folder).transcripts) out << e.path;
  return out;
}

QSet<QString> namesIn(const QString& dir, const QByteArray& suffix) {
  QSet<QString> out;
  eachEntry(dir, [&](int, QByteArrayView raw) {
    if (raw.endsWith(suffix)) out.insert(QFile::decodeName(raw.toByteArray()));
  });
  return out;
}

}  // namespace nork
