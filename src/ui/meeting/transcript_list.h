#pragma once

// The speaker turns of a meeting as one read-only document: section heads,
// timed notes, avatars, names and times, selectable across turns. A long
// meeting lays out lazily and scrolls as one text.

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBrowser>
#include <array>
#include <functional>

#include "library/transcript_layout.h"
#include "library/transcript_turns.h"

class QMenu;

namespace nork {

// The speaker colours, 0xRRGGBB; a speaker takes the one at its position
// among the speakers, modulo their number.
inline constexpr std::array<quint32, 7> speakerPalette = {0x17456A, 0x15803D, 0xD9822B, 0x7C4DBD,
                                                          0x16917C, 0xC2416B, 0x64748B};

// The distinct speakers in the order they first speak.
QStringList speakersOf(const QList<Turn>& turns);
QColor speakerColor(const QString& name, const QStringList& speakers);
// The character on a speaker's avatar: a numbered speaker ("Спікер 2") shows
// its number, anyone else the first letter, upper-cased.
QString avatarChar(const QString& name);
// Whether the turn goes on under the previous turn's speaker.
bool continues(const QList<Turn>& turns, int index);

class TranscriptTurns : public QTextBrowser {
 public:
  explicit TranscriptTurns(QWidget* parent = nullptr);

  // Rebuilds the document only when something it shows changed, keeping the
  // scroll position; otherwise the selection stays too.
  void setTurns(const QList<Turn>& turns, const TurnLayout& placed);
  // Whether the player has a file: time buttons are drawn navy and work, or muted and do nothing.
  void setAudio(bool ready);
  bool audio() const { return audio_; }

  // What a click on a name or a time does.
  std::function<void(int turn)> onTime;
  // Fills the menu of names for a turn's speaker.
  std::function<void(QMenu& menu, int turn)> fillMenu;

  // The link at a turn's name ("who") or time ("time"), as a click follows it.
  static QUrl link(const QString& what, int turn);
  void follow(const QUrl& url);
  // The menu a click on the turn's name opens, not shown.
  QMenu* speakerMenu(int turn);

  const QList<Turn>& turns() const { return turns_; }
  const QStringList& speakers() const { return speakers_; }
  int builds() const { return builds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void build();
  // False when a block in `area` was not laid out yet and went without.
  bool paintDecorations(QPainter& p, const QRect& area);

  QList<Turn> turns_;
  TurnLayout placed_;
  QStringList speakers_;
  QList<QPair<int, int>> times_;  // position and length of each time in the document
  bool audio_ = false;
  int builds_ = 0;
  QMenu* menu_ = nullptr;
  QTextDocument* doc_ = nullptr;  // the document built last
};

}  // namespace nork
