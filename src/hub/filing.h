#pragma once

// Filing one recorded meeting into a hub meeting: where the recording sits in
// time, the AI tool's proposal, how a proposal fills the form, and the body
// that is finally sent. No state and no waiting: the sheet's state object
// calls these.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/meeting_id.h"
#include "hub/hub_records.h"

namespace nork {

// The nearest hub meeting is suggested only when it starts closer than this.
inline constexpr double kNearSeconds = 7200;

// The start written in the transcript's file name ("yyyy-MM-dd HH-mm", local time).
std::optional<QDateTime> recordStart(const TranscriptPath& txt);
// The hub meeting's day and start ("12:00" when it has none), local time.
std::optional<QDateTime> meetingStart(const Meeting& meeting);
// Whole minutes of the recording from the meta log: the last line naming the
// transcript, its last field; 0 when there is none or it is no number.
int recordMinutes(const TranscriptPath& txt, const QString& metaFile);
// Seconds between `at` (now when none) and the meeting's start (the distant
// past when it has none); never negative.
double gap(const Meeting& meeting, std::optional<QDateTime> at = std::nullopt);
// Nearest first; equal distances keep the hub's order.
QList<Meeting> byGap(QList<Meeting> meetings, std::optional<QDateTime> at);

// What the person fills in the sheet.
struct FilingForm {
  std::optional<qint64> target;     // none: a new hub meeting is made
  std::optional<qint64> suggested;  // highlighted in the list
  QString reason;
  QString day, from, to, name, kind, topic, todo, place, guests;
  QSet<qint64> picked;  // hub people taking part
};

// Fills day/from/to from the file name and the recording's minutes.
void placeInTime(FilingForm& form, const TranscriptPath& txt, int minutes);

// The AI tool's prompt and input; `transcript` follows the input's head as it is.
QString draftPrompt(const QString& rules);
QByteArray draftInput(const TranscriptPath& txt, int minutes, const QList<Meeting>& meetings,
                      const QList<Person>& people, const QByteArray& transcript);
// The JSON between the reply's first "{" and its last "}".
std::optional<Draft> draftFromReply(const QString& reply);

// What applying a proposal may rely on besides the proposal itself.
struct DraftContext {
  QString storedTitle;                // the meeting's title, empty when none
  std::optional<QString> placedKind;  // the kind the meeting is placed under
  bool filed = false;                 // the transcript is already linked to the hub
  bool targetChosen = false;          // the person picked a target meanwhile
  QList<Meeting> meetings;
  QList<Person> people;
};
// Fills only what is still empty; the proposed meeting replaces the target of
// an unfiled transcript unless the person already chose one.
void applyDraft(FilingForm& form, const Draft& draft, const DraftContext& context);

// The five texts as they are sent.
struct FilingTexts {
  QString brief, details, problems, transcript, notes;
};
// Reads them from the meeting's files (call off the main thread).
FilingTexts filingTexts(const TranscriptPath& txt);
// The "nork_meeting" body: the id and the texts for an existing hub meeting,
// the texts and the form for a new one.
QJsonObject filingBody(const FilingForm& form, const FilingTexts& texts);

// The hub's brief field keeps this many characters.
inline constexpr int kBriefLimit = 5000;

}  // namespace nork
