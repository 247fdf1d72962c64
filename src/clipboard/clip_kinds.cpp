/*
 * Sorts copies into kinds, by content for text and by extension for files, and also reads a colour
 * out of text and words an entry's age. For text the tests run in a fixed order and the first that
 * fits wins, with a score for code as the last resort before plain text. The tests are pure
 * functions of their input and may run on several threads at once: the lookup tables are built
 * once and then only read, and the expressions are kept per thread.
 */
#include "clipboard/clip_kinds.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <array>
#include <string_view>

#include "core/graphemes.h"

namespace nork {

namespace {

QRegularExpression unicodeRe(const QString& pattern,
                             QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption) {
  // With this option \w and \d go by Unicode properties, so Cyrillic letters count as word
  // characters and digits are not limited to 0-9.
  return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
}

// Splits at line feeds that are characters of their own: a "\r\n" stays whole.
QStringList splitLines(const QString& t, bool keepEmpty) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    // "a\nb\r\nc" therefore gives two lines, "a" and "b\r\nc".
    if (t[i] != u'\n' || (i > 0 && t[i - 1] == u'\r')) continue;
    if (keepEmpty || i > start) lines.append(t.mid(start, i - start));
    start = i + 1;
  }
  // What follows the last break. With keepEmpty, a text that ends in a line feed yields one more,
  // empty line.
  if (keepEmpty || start < t.size()) lines.append(t.mid(start));
  return lines;
}

QString trimSpacesAndTabs(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.mid(b, e - b);
}

// The lines that carry something: split at line feeds, trimmed of spaces and tabs.
QStringList contentLines(const QString& t) {
  QStringList out;
  for (const QString& line : splitLines(t, false)) {
    const QString trimmed = trimSpacesAndTabs(line);
    if (!trimmed.isEmpty()) out.append(trimmed);
  }
  return out;
}

// More than n characters. A character takes one code unit or more, so only a
// text longer in code units needs counting; a very long one is taken as too
// long without it.
bool longerThan(const QString& t, int n) {
  if (t.size() <= n) return false;
  // With n = 3000, up to 3000 code units is a no and more than 24000 a yes; only lengths between
  // are counted.
  if (t.size() > qsizetype(n) * 8) return true;
  return graphemeCount(t) > n;
}

bool hasSpace(const QString& t) {
  for (const QChar c : t)
    if (c.isSpace()) return true;
  return false;
}

bool isLink(const QString& t) {
  // One space anywhere rules a link out, so a sentence that contains an address stays text.
  if (t.isEmpty() || hasSpace(t)) return false;
  const QUrl url(t, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  static const QSet<QString> schemes{"http", "https", "ftp", "mailto", "tg"};
  const QString scheme = url.scheme().toLower();
  return schemes.contains(scheme) && (!url.host().isEmpty() || scheme == "mailto");
}

bool passesAsCommand(const QString& line) {
  if (line.startsWith("$ ") || line.startsWith("% ")) return true;
  // A quoted line in a message begins the same way, so a very short one does not pass by its
  // prompt: "> a" is exactly three characters.
  if (line.startsWith("> ") && graphemeCount(line) > 3) return true;
  qsizetype end = 0;
  while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
  QString word = line.left(end);
  // A program given by its path counts as the known word "sh", whatever its name.
  if (word.startsWith("./") || word.startsWith("~/") || word.startsWith("/bin/") || word.startsWith("/usr/"))
    word = QStringLiteral("sh");
  if (clipShellCmds().contains(word)) return true;
  // These are the pieces of a command spread over several lines; each line is judged by itself, so
  // a continuation has to pass on its own.
  return line.endsWith('\\') || line.startsWith("&&") || line.startsWith('|');
}

// How many of the code markers the text holds, found in one pass: a long text
// is read once, not once per marker, and only at characters that begin one.
int markerCount(QStringView t) {
  static constexpr std::array<std::u16string_view, 16> markers{
      u"{\n",  u"};",      u"=>", u"func ",   u"function ", u"const ", u"let ", u"import ",
      u"def ", u"return ", u"</", u"select ", u"SELECT ",   u"#!/",    u"&&",   u"!=="};
  // Indexed by a marker's first character, which must therefore be ASCII.
  static const std::array<bool, 128> starts = [] {
    std::array<bool, 128> out{};
    for (const auto m : markers) out[m.front()] = true;
    return out;
  }();
  std::array<bool, markers.size()> found{};
  int count = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c >= starts.size() || !starts[c]) continue;
    const QStringView rest = t.mid(i);
    for (size_t k = 0; k < markers.size(); ++k) {
      // Each marker counts once, however often it occurs: ten "return " add one to the score, not
      // ten.
      if (found[k] || markers[k].front() != c) continue;
      if (rest.startsWith(QStringView(markers[k].data(), qsizetype(markers[k].size())))) {
        found[k] = true;
        if (++count == int(markers.size())) return count;
      }
    }
  }
  return count;
}

int codeScore(const QString& t) {
  // For example, "const x = 1;\nreturn x;" scores 3: two markers and the closing semicolon.
  int score = markerCount(t);
  const QStringList lines = splitLines(t, true);
  if (lines.size() >= 2) {
    qsizetype indented = 0;
    for (const QString& line : lines)
      if (line.startsWith("  ") || line.startsWith('\t')) ++indented;
    // At least a third of the lines, empty ones included: one indented line of three is enough,
    // one of four is not.
    if (indented * 3 >= lines.size()) ++score;
  }
  if (t.endsWith(';') || t.endsWith('}')) ++score;
  return score;
}

}  // namespace

// The first value of each row is the kind as clipKind and clipFileKind return it; a kind added
// there needs its row here under the same spelling.
const QList<ClipKindInfo>& clipKinds() {
  static const QList<ClipKindInfo> kinds{
      {"text", "Текст", "text.alignleft"},
      {"link", "Посилання", "link"},
      {"code", "Код", "chevron.left.forwardslash.chevron.right"},
      {"term", "Термінал", "terminal"},
      {"mail", "Пошта", "envelope"},
      {"req", "Реквізити", "creditcard"},
      {"color", "Кольори", "paintpalette"},
      {"shot", "Скріни", "camera.viewfinder"},
      {"image", "Фото", "photo"},
      {"doc", "Документи", "doc.text"},
      {"sheet", "Таблиці", "tablecells"},
      {"video", "Відео", "film"},
      {"audio", "Аудіо", "waveform"},
      {"archive", "Архіви", "archivebox"},
      {"file", "Інші файли", "folder"},
  };
  return kinds;
}

// The same eight kinds that clipFileKind can return; the kinds found by reading a text are not
// among them.
const QSet<QString>& clipMediaKinds() {
  static const QSet<QString> kinds{"shot", "image", "doc", "sheet", "video", "audio", "archive", "file"};
  return kinds;
}

const QSet<QString>& clipShellCmds() {
  // Compared with a line's first word exactly as typed, case included.
  static const QSet<QString> words{
      "git", "npm", "npx", "pnpm", "yarn", "bun", "node", "deno", "ssh", "scp", "rsync", "cd", "ls", "ll",
      "sudo", "brew", "curl", "wget", "cat", "less", "tail", "head", "grep", "rg", "find", "mkdir", "rm",
      "cp", "mv", "chmod", "chown", "ln", "touch", "echo", "export", "source", "open", "pip", "pip3",
      "python", "python3", "docker", "docker-compose", "kubectl", "systemctl", "journalctl", "launchctl",
      "defaults", "kill", "killall", "pkill", "pgrep", "ps", "make", "cmake", "swift", "swiftc", "xcodebuild",
      "xcrun", "codesign", "zsh", "bash", "sh", "tar", "zip", "unzip", "ffmpeg", "supabase", "netlify",
      "vercel", "gh", "psql", "claude", "nano", "vim", "code", "tmux", "screen", "ping", "dig", "nslookup",
      "whoami", "env", "which", "du", "df", "tee", "sed", "awk", "xargs",
      // The company's own tools.
      "nork", "kalyn", "zur-hub", "whisper-cli"};
  return words;
}

QString clipKind(const QString& text) {
  const QString t = text.trimmed();
  if (isLink(t)) return QStringLiteral("link");
  // One per thread: kinds are found on several threads at once, and threads
  // sharing one expression take turns at its lock on every match.
  thread_local const QRegularExpression color = unicodeRe(
      R"(^(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|#[0-9a-fA-F]{8}|rgba?\([\d\s.,%]+\)|hsla?\([\d\s.,%]+\))$)");
  // The whole text must be the colour. Inside rgb() and hsl() only the characters are checked, not
  // how many numbers there are or their range.
  if (color.match(t).hasMatch()) return QStringLiteral("color");
  // Asked before the code score, since commands often hold code markers: "make && git push" is a
  // terminal copy, not code.
  if (clipIsTerminal(t)) return QStringLiteral("term");
  // The part after the @ needs at least one dot, so "user@host" is not mail.
  thread_local const QRegularExpression mail = unicodeRe(R"(^[\w.+-]+@[\w-]+(\.[\w-]+)+$)");
  if (mail.match(t).hasMatch()) return QStringLiteral("mail");
  if (clipIsRequisite(t)) return QStringLiteral("req");
  // A single sign is not enough: prose that happens to contain "=>" remains text.
  return codeScore(t) >= 2 ? QStringLiteral("code") : QStringLiteral("text");
}

bool clipIsTerminal(const QString& text) {
  if (longerThan(text, 3000)) return false;
  QStringList lines;
  // Shell comments neither help nor harm: they are left out before the count, and a text of
  // comments alone is no command.
  for (const QString& line : contentLines(text))
    if (!line.startsWith('#')) lines.append(line);
  if (lines.isEmpty() || lines.size() > 15) return false;
  // One line that fails is enough: "git pull" followed by "then call me" is not a terminal copy.
  for (const QString& line : lines)
    if (!passesAsCommand(line)) return false;
  return true;
}

bool clipIsRequisite(const QString& text) {
  if (longerThan(text, 600)) return false;
  thread_local const QRegularExpression iban =
      unicodeRe(R"(UA\d{27})", QRegularExpression::CaseInsensitiveOption);
  // Spaces are dropped first because an IBAN is often written in groups of four. The match may
  // stand anywhere in the text.
  if (QString(text).remove(u' ').contains(iban)) return true;
  const QStringList lines = contentLines(text);
  if (lines.isEmpty()) return false;
  static const QStringList keywords{"єдрпоу", "едрпоу", "іпн", "рнокпп", "мфо", "р/р", "iban", "код за"};
  // In a text of more than ten lines the keywords are not looked for, and only an IBAN makes it a
  // requisite.
  if (lines.size() <= 10)
    for (const QString& line : lines) {
      const QString lower = line.toLower();
      for (const QString& k : keywords)
        if (lower.contains(k)) return true;
    }
  // A bare number counts only when it is the sole line with content.
  if (lines.size() != 1) return false;
  QString digits;
  for (const QChar c : lines.first())
    if (c != u' ' && c != u'(' && c != u')' && c != u'-') digits.append(c);
  // With the separators gone, "(044) 000-00-00" is 0440000000, a zero and nine digits. Any other
  // character left in the line, such as a letter, makes both patterns fail.
  thread_local const QRegularExpression phone = unicodeRe(R"(^(\+?380|0)\d{9}$)");
  thread_local const QRegularExpression code = unicodeRe(R"(^(\d{8}|\d{10}|\d{14})$)");
  return phone.match(digits).hasMatch() || code.match(digits).hasMatch();
}

QString clipFileKind(const QStringList& paths) {
  static const QSet<QString> pictures{"jpg", "jpeg", "png", "heic", "heif", "webp", "gif",
                                      "tif", "tiff", "bmp", "svg",  "raw",  "dng"};
  static const QList<QPair<QString, QSet<QString>>> groups{
      {"doc", {"pdf", "doc", "docx", "txt", "rtf", "pages", "key", "ppt", "pptx", "odt", "md"}},
      {"sheet", {"xls", "xlsx", "xlsm", "csv", "numbers", "ods", "tsv"}},
      {"video", {"mp4", "mov", "m4v", "avi", "mkv", "webm"}},
      {"audio", {"mp3", "m4a", "wav", "aac", "aiff", "flac", "ogg", "opus", "caf"}},
      {"archive", {"zip", "rar", "7z", "gz", "tgz", "tar", "dmg", "xz", "bz2"}},
  };
  // Kept in lower case, as the file name is lowercased before the comparison.
  static const QStringList shotPrefixes{"знімок екрана", "screenshot", "снимок экрана", "cleanshot",
                                        "screen shot"};
  auto kindOf = [&](const QString& path) -> QString {
    QString p = path;
    while (p.size() > 1 && p.endsWith('/')) p.chop(1);
    // Trailing slashes are already off, so a folder "/a/b/" is named "b" rather than by an empty
    // string.
    const QString name = p.mid(p.lastIndexOf('/') + 1).toLower();
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place marks a hidden file, not an extension: ".zip" has none, while
    // "a.tar.gz" gives "gz".
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    if (pictures.contains(ext)) {
      for (const QString& prefix : shotPrefixes)
        if (name.startsWith(prefix)) return QStringLiteral("shot");
      return QStringLiteral("image");
    }
    for (const auto& [kind, exts] : groups)
      if (exts.contains(ext)) return kind;
    return QStringLiteral("file");
  };
  if (paths.isEmpty()) return QStringLiteral("file");
  const QString first = kindOf(paths.first());
  // Kinds are compared, not extensions: a JPEG and a PNG are both "image", but a screenshot beside
  // a photo makes the copy "file".
  for (qsizetype i = 1; i < paths.size(); ++i)
    if (kindOf(paths[i]) != first) return QStringLiteral("file");
  return first;
}

std::optional<QColor> clipColor(const QString& text) {
  QString t = text.trimmed();
  // Only the # notation is read; an rgb() or hsl() text gives no colour here, although clipKind
  // files it under colours.
  if (!t.startsWith('#')) return std::nullopt;
  t.remove(0, 1);
  if (t.size() == 3) {
    // Each digit is doubled: "fa0" becomes "ffaa00", which is read below as 255, 170, 0.
    const QChar c[6]{t[0], t[0], t[1], t[1], t[2], t[2]};
    t = QString(c, 6);
  }
  if (t.size() < 6) return std::nullopt;
  // Anchored at the start only, so whatever follows the first six digits is ignored: "#11223344"
  // gives the colour 112233.
  thread_local const QRegularExpression hex("^[0-9a-fA-F]{6}");
  if (!hex.match(t).hasMatch()) return std::nullopt;
  const uint rgb = t.left(6).toUInt(nullptr, 16);
  return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString clipAgo(const QDateTime& when, const QDateTime& now) {
  const qint64 s = when.secsTo(now);
  // A time later than now gives a negative difference and lands here too.
  if (s < 60) return QStringLiteral("щойно");
  if (s < 3600) return QString::number(s / 60) + QStringLiteral(" хв тому");
  const QDate day = when.toLocalTime().date();
  const QDate today = now.toLocalTime().date();
  // From an hour on, the local calendar day decides, not the elapsed time: a copy made at 23:30
  // and looked at by 01:00 is yesterday's, though only an hour and a half old.
  if (day == today) return QString::number(s / 3600) + QStringLiteral(" год тому");
  if (day == today.addDays(-1)) return QStringLiteral("вчора");
  return QLocale(QLocale::Ukrainian, QLocale::Ukraine).toString(when.toLocalTime(), QStringLiteral("d MMM"));
}

}  // namespace nork
