#!/usr/bin/env bash
# Plants reads into a scratch tree and checks the reader check's verdict on
# each: every spelling of a read, an open or a copy of a path, a whole reply
# and a child's whole output fail with the offending line, in any source file,
# split over lines or inside a macro; the bounded forms, the program's own
# resources, an allowed place's own kind of read and words in comments or
# strings pass.
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
total=0
# expect: pass | fail; the file's path; what the output must name; the body
verdict() {
  local expect="$1" file="$2" want="$3" body="$4"
  total=$((total + 1))
  rm -rf "$scratch/src"; mkdir -p "$scratch/src/$(dirname "$file")"
  printf '#include "x.h"\n\nvoid f() {\n%s\n}\n' "$body" >"$scratch/src/$file"
  local out status
  out="$(bash "$check" "$scratch/src" 2>&1)"; status=$?
  if [[ "$expect" == pass && $status -ne 0 ]] || [[ "$expect" == fail && $status -ne 1 ]]; then
    echo "FAIL ($expect expected): $file: $body -> $out"; failures=$((failures + 1)); return
  fi
  if [[ -n "$want" && "$out" != *"$want"* ]]; then
    echo "FAIL: output lacks '$want': $out"; failures=$((failures + 1))
  fi
}

# Opened by path, read whole, a child read whole.
verdict fail screenshot/shot_log.cpp 'screenshot/shot_log.cpp:4:' '  QFile file(path);'
verdict fail clipboard/листинг.cpp 'clipboard/листинг.cpp:4:' '  auto* f = new QFile(path, this);'
verdict fail quicktask/task_hub.cpp 'quicktask/task_hub.cpp:5:' '  co_await reply;
  const QJsonObject answer = objectOf(reply->readAll());'
verdict fail flow/voice_bridge.cpp 'flow/voice_bridge.cpp:4:' '  const QByteArray out = proc->readAllStandardOutput();'
verdict fail flow/voice_bridge.cpp 'flow/voice_bridge.cpp:5:' '  proc->waitForFinished();
  qDebug() << proc->readAllStandardError();'
verdict fail flow/flow_history.cpp 'flow/flow_history.cpp:4:' '  const int fd = ::open(name,
      O_RDONLY | O_CLOEXEC);'

# The spellings of a read by path.
verdict fail library/notes.cpp 'library/notes.cpp:5:' '  QFile file;
  file.setFileName(path);
  file.open(QIODevice::ReadOnly);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  if (!QFile(path).open(QIODevice::ReadOnly)) return;'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  const QImage image(path);'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:5:' '  QImage image;
  image.load(path);'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  QImageReader reader(path);'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  label->setPixmap(QPixmap(path));'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:5:' '  QPixmap pixmap;
  if (!pixmap.load(path)) return;'
verdict fail clipboard/clip_listing.cpp 'clipboard/clip_listing.cpp:4:' '  const QIcon found = absolute ? QIcon(name) : QIcon::fromTheme(name);'
verdict fail clipboard/clip_listing.cpp 'clipboard/clip_listing.cpp:4:' '  QSettings entry(desktop, QSettings::IniFormat);'
verdict fail library/attachments.cpp 'library/attachments.cpp:4:' '  if (QFile::copy(source, target)) return;'
verdict fail library/import.cpp 'library/import.cpp:4:' '  std::ifstream in(path.toStdString());'
verdict fail library/import.cpp 'library/import.cpp:4:' '  FILE* file = fopen(name, "rb");'
verdict fail library/import.cpp 'library/import.cpp:4:' '  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);'
verdict fail platform/shell.cpp 'platform/shell.cpp:4:' '  FILE* out = popen(command, "r");'
verdict fail library/notes.h 'library/notes.h:4:' '  QFile file(path);'
verdict fail library/notes.inl 'library/notes.inl:4:' '  QFile file(path);'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  QImageReader reader(
      path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '#define READ_WHOLE(p) QFile(p).readAll()
  const QByteArray bytes = READ_WHOLE(path);'
verdict fail ui/kit/spinner.hpp 'ui/kit/spinner.hpp:4:' '  auto* movie = new QMovie(path);'
verdict fail library/import.cc 'library/import.cc:5:' '  FILE* held = handed();
  QTextStream text(held);'
verdict fail library/import.cxx 'library/import.cxx:4:' '  std::fstream in(name, std::ios::in);'
verdict fail library/import.ipp 'library/import.ipp:4:' '  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);'
verdict fail library/notes.cpp 'library/notes.cpp:5:' '  QSaveFile file(path);
  file.open(QIODevice::ReadOnly);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  const int fd = open(path, O_RDONLY);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  auto file = std::make_unique<QFile>(path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  QFile file = path;'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  const QImage image(path, "PNG");'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:5:' '  QIcon icon;
  icon.addFile(path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  std::filesystem::copy_file(from, to);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  QFile::rename(from, to);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  QDataStream in(&file);
}
QFile file;
void g() {'
verdict fail library/notes.cpp 'library/notes.cpp:6:' '}
struct Notes { QFile file_; Notes(const QString& path); };
Notes::Notes(const QString& path) : file_(path) {'
verdict fail library/notes.cpp 'library/notes.cpp:5:' '  using File = QFile;
  File file(path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  const auto copy = &QFile::copy;'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  int (*opener)(const char*, int, ...) = ::open;'
# Reads whose size the other side decides, and the newer spellings of a path.
verdict fail hub/hub_audio.cpp 'hub/hub_audio.cpp:4:' '  const QByteArray piece = reply->read(reply->bytesAvailable());'
verdict fail flow/voice_bridge.cpp 'flow/voice_bridge.cpp:5:' '  QProcess proc;
  const QByteArray out = proc.read(1 << 30);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  ::QFile f(p);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  const auto file = QSharedPointer<QFile>::create(p);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  std::optional<QFile>::emplace(p);'
verdict fail library/notes.cpp 'library/notes.cpp:5:' '  std::optional<QFile> file;
  file.emplace(p);'
verdict fail ui/meeting/photo.cpp 'ui/meeting/photo.cpp:4:' '  const QByteArray format = QImageReader::imageFormat(p);'
verdict fail ui/meeting/viewer.cpp 'ui/meeting/viewer.cpp:4:' '  QPdfDocument::load(p);'
verdict fail ui/meeting/viewer.cpp 'ui/meeting/viewer.cpp:5:' '  auto* document = new QPdfDocument(this);
  document->load(p);'
verdict fail platform/autostart_entry.cpp 'platform/autostart_entry.cpp:4:' '  QFile file(custom ? path : QStringLiteral(":/desktop/nork.desktop"));'
verdict fail platform/autostart_entry.cpp 'platform/autostart_entry.cpp:4:' '  QFile file(custom ? QStringLiteral(":/desktop/nork.desktop") : path);'
verdict fail app/single_instance.cpp 'app/single_instance.cpp:4:' '  const QByteArray line = socket->readLine();'
verdict fail app/single_instance.cpp 'app/single_instance.cpp:4:' '  const QByteArray head = reply->peek(n);'
verdict fail library/notes.inc 'library/notes.inc:4:' '  QFile file(path);'
verdict fail app/single_instance.cpp 'app/single_instance.cpp:4:' '  QLockFile lock(path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  QT_PREPEND_NAMESPACE(QFile) file(path);'
verdict fail library/notes.cpp 'library/notes.cpp:4:' '  QT_PREPEND_NAMESPACE(QFile)::copy(from, to);'
verdict fail hub/hub_client.cpp 'hub/hub_client.cpp:6:' '  QNetworkReply* reply = network.get(request);
  QDataStream in(reply);
  in >> answer;'
verdict fail hub/hub_client.cpp 'hub/hub_client.cpp:5:' '  QDataStream in(reply);
  in >> answer;'
# Their bounded look-alikes pass.
verdict pass updater/updater.cpp '' '  const QByteArray piece = reply->read(readAtMost);
  const QByteArray some = reply->read(qMin(reply->bytesAvailable(), cap));
  head += socket.read(256 - head.size());
  block = in.read(1 << 20);
  const QByteArray line = socket->readLine(kLineMax + 1);'
verdict pass ui/meeting/viewer.cpp '' '  document_->load(file_.get());
  const QByteArray format = QImageReader::imageFormat(opened->get());
  QFile file(QStringLiteral(":/desktop/nork.desktop"));
  const QIcon icon(":/icons/" + name + ".svg");
  const QByteArray bytes = QByteArray();
  QDataStream in(bytes);
  in >> value;
  tasks_.emplace(tasksPage_);'

# An allowed place is allowed its own kind of read only.
verdict fail ui/kit/look.cpp 'ui/kit/look.cpp:4:' '  QFile file(path);'

# Bounded forms, resources, look-alikes and mentions pass.
verdict pass flow/flow_history.cpp '' '  const int fd = ::open(name,
      O_RDONLY | O_NONBLOCK | O_CLOEXEC);'
verdict pass app/app.cpp '' 'void App::open(const QStringList& paths) {}'
verdict pass platform/autostart_entry.cpp '' '  QFile file(QStringLiteral(":/desktop/nork.desktop"));
  return file.readAll();'
verdict pass quicktask/task_hub.cpp '' '  const auto received = ReplyBody::take(reply, cap);
  const std::optional<QByteArray> bytes = readBytes(taskAuthFile(), storeCap::small);'
verdict pass library/notes.cpp '' '  // QFile file(path); fopen(path, "r") and QImage(path) were here once.
  /* std::ifstream in(path); */
  const QString hint = "QFile file(path); popen(\"ls\", \"r\"); QIcon(path)";
  const char* raw = R"(QFile::copy(a, b))";'
verdict pass ui/kit/look.cpp '' '  QImage img(size, format);
  QPixmap pm(w, h);
  const QIcon themed = QIcon::fromTheme(name);
  const QPixmap glyph = symbolPixmap(name, 10, muted, dpr);
  button->setIcon(QIcon(glyph));
  QPixmap tinted(QSize(pixels, pixels) * dpr);
  const QImage shown = QImage(width, height, QImage::Format_ARGB32);'
verdict pass ui/meeting/viewer.cpp '' '  const Result<std::unique_ptr<QFile>> opened = openRegular(path);
  QImageReader reader(opened->get());
  QFile& file = **opened;
  QImage copy = QImage::fromData(bytes);'
verdict pass ui/kit/look.cpp '' '  const QIcon icon(QStringLiteral(":/icons/nork.svg"));
  QPixmap logo;
  logo.load(QStringLiteral(":/images/logo.png"));
  qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);'
verdict pass library/notes.cpp '' '  model_.open(transcript);
  open(row);
  counter.load();
  QSettings settings(QStringLiteral("nork"), QStringLiteral("nork"));'
verdict pass core/stored_files.cpp '' '  auto file = std::make_unique<QFile>(path);
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);'

echo "$((total - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
