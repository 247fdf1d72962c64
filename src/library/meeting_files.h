#pragma once

// The files that make up a meeting, all found from its transcript's stem.
// A stem that fails isSafeName never becomes a path: the path helpers give an
// empty path for it and trashParts gives nothing.

#include <QList>
#include <QString>
#include <optional>

namespace nork {

// The three generated descriptions of a meeting. Equality and hashing go by id.
class Kind {
 public:
  enum Case { Short, Long, Problems };

  // Implicit, so that Kind::Short can stand wherever a Kind is expected.
  constexpr Kind(Case c) : case_(c) {}

  constexpr Case value() const { return case_; }
  // The id is also part of the description's file name.
  QString id() const;
  QString title() const;
  // The global AI rules followed directly by this description's instruction.
  QString prompt() const;

  // Exact comparison with the three ids; anything else gives none.
  static std::optional<Kind> fromId(const QString& id);
  static const QList<Kind>& allCases();

  friend constexpr bool operator==(Kind a, Kind b) { return a.case_ == b.case_; }

 private:
  Case case_;
};

size_t qHash(Kind kind, size_t seed = 0);

// <folder>/<stem> · <kind id>.md, in the transcript folder wherever the
// transcript itself lies.
QString descFile(const QString& transcript, Kind kind);

// The transcript's text without a kind, else the text of that description; the
// problems description carries the meeting's notes (<notesDir>/<stem>.md)
// after it and is none when it holds only blanks.
std::optional<QString> fullText(const QString& transcript, std::optional<Kind> kind = std::nullopt);

// One file of a meeting and its piece kind ("doc", "notes", "audio", …), which
// names its folder inside a quarantine box.
struct TrashPart {
  QString from;
  QString to;
  bool operator==(const TrashPart&) const = default;
};

// Every file of the meeting in a fixed order: the 18 per-meeting paths whether
// or not they exist, then the earlier transcripts kept aside beside it
// ("<stem>.txt.before-<stamp>", "<stem> · оформлено.md.before-<stamp>"),
// then the matching audio files of the audio
// folder.
QList<TrashPart> trashParts(const QString& stem);

// Per-meeting paths read by other parts of the program.
QString chatFile(const QString& transcript);     // <chatsDir>/<stem>.json
QString suggestFile(const QString& transcript);  // <suggestDir>/<stem>.json
QString attachBox(const QString& transcript);    // <attachDir>/<stem>

}  // namespace nork
