/*
 * Ties people to the running recording: one row hands the mark that waits for a person to a
 * participant, the other records who is speaking now. Both read the names from the Model under the
 * path liveTranscript() gives, write the choice to the Recorder, and redraw when either of the two
 * reports a change. Buttons are rebuilt when the list of names changes; otherwise the existing
 * ones are kept and relabelled. speakerTalk() works out the talk time and whether to ask from the
 * marks and from the confirmations that SpeakerButtons keeps in ok_.
 */
#include "ui/live/people_rows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "core/published.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/shown_ticks.h"
#include "ui/live/live_button.h"
#include "ui/live/panel_key.h"
#include "ui/live/pill_label.h"

namespace nork {

namespace {

// Seconds in one block of talk, five minutes. A confirmation lasts until the next block begins.
constexpr double kBlock = 300;

LiveButton* flowButton(const QString& text, const QFont& font, const QColor& fg, const QColor& fill,
                       const QMargins& padding, QWidget* parent) {
  auto* b = new LiveButton(parent);
  b->setLook(text, font, fg, fill);
  b->setPadding(padding);
  return b;
}

}  // namespace

QString liveTranscript(const Recorder& r) {
  return globals().folder + "/" + r.stem + ".txt";
}

AssignRow::AssignRow(Recorder& r, Model& m, QWidget* parent) : QWidget(parent), r_(r), m_(m) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(8, 8, 8, 8);
  stack->setSpacing(5);
  heading_ = plainLabel({}, kitFont(12, QFont::DemiBold), navy, this);
  heading_->setWordWrap(true);
  stack->addWidget(heading_);
  flow_ = new QWidget(this);
  // Installs the layout that refresh() later reaches through flow_->layout(), so it has to exist
  // before the first refresh() at the end of the constructor.
  new FlowRow(flow_, FlowRowParams{6, false});
  stack->addWidget(flow_);
  observe(&r_, {RecorderField::marks}, this, [this] { refresh(); });
  observe(&m_, {ModelField::lib, ModelField::tick}, this, [this] { refresh(); });
  refresh();
}

// Takes the waiting mark from the recorder anew, hides the row when there is none, and rewrites
// the heading for that mark's kind and time.
void AssignRow::refresh() {
  index_ = r_.toAssign();
  setVisible(index_.has_value());
  if (!index_) return;
  const Mark& mark = r_.marks().at(*index_);
  task_ = mark.kind == kind::task;
  heading_->setText(markTitle(mark.kind) + QStringLiteral(" · ") + timecode(mark.t) + QStringLiteral(": ") +
                    (task_ ? QStringLiteral("хто виконує?") : QStringLiteral("до кого питання?")));
  const QStringList people = m_.participants(liveTranscript(r_));
  // The buttons depend on the names alone, because their handlers read index_ at the click. When
  // the waiting mark changes from 3 to 5, the same buttons stay and assign to 5. The empty check
  // lets the first call build the two fixed buttons even without participants.
  if (people == shownPeople_ && !buttons_.isEmpty()) return;
  shownPeople_ = people;
  qDeleteAll(buttons_);
  buttons_.clear();
  const QMargins pad(10, 6, 10, 6);
  for (const QString& name : people) {
    auto* b = flowButton(name, kitFont(13, QFont::DemiBold), Qt::white, navy, pad, flow_);
    // The name is copied into the handler, since the loop variable is gone by the time of the
    // click; index_ is read through this and so is current.
    connect(b, &QAbstractButton::clicked, this, [this, name] {
      if (index_) r_.assign(*index_, name);
    });
    buttons_ << b;
  }
  auto* other = flowButton(QStringLiteral("＋ Інший"), kitFont(13, QFont::DemiBold), navy, faded(navy, 0.09),
                           pad, flow_);
  connect(other, &QAbstractButton::clicked, this, &AssignRow::other);
  buttons_ << other;
  auto* skip = flowButton(QStringLiteral("Пропустити"), kitFont(12, QFont::DemiBold), muted, Qt::transparent,
                          QMargins(8, 6, 8, 6), flow_);
  skip->setToolTip(QStringLiteral("Nork AI визначить сам за стенограмою"));
  connect(skip, &QAbstractButton::clicked, this, [this] {
    // Skipping uses the same call as a name does, with an empty string in its place.
    if (index_) r_.assign(*index_, QString());
  });
  buttons_ << skip;
  for (LiveButton* b : buttons_) flow_->layout()->addWidget(b);
}

void AssignRow::other() {
  if (!index_) return;
  // Kept before the question is put, so the answer goes to the mark it was asked about even if a
  // refresh() moves index_ meanwhile.
  const int at = *index_;
  const auto name =
      Model::askPerson(task_ ? QStringLiteral("Хто виконує") : QStringLiteral("До кого питання"));
  if (!name || name->trimmed().isEmpty()) return;
  const QString who = name->trimmed();
  const QString live = liveTranscript(r_);
  // The call toggles, so it is made just for a name that is not yet a participant. The name joins
  // the list before it is assigned.
  if (!m_.participants(live).contains(who)) m_.togglePerson(live, who);
  r_.assign(at, who);
}

void AssignRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), faded(navy, 0.06));
}

// Searches the marks from the newest back to the latest speaker mark and measures from there. With
// a mark at 100 s and 750 s elapsed, talk is 650, blocks is 2 and the colour is amber. If one
// block was confirmed, it asks; after confirming 2 it stays quiet until talk reaches 900. Without
// a speaker mark lastId stays empty, talk stays 0 and nothing is asked.
SpeakerTalk speakerTalk(const Recorder& r, double elapsed, const QHash<QString, int>& ok) {
  SpeakerTalk s;
  s.current = r.speaker();
  const QList<Mark>& marks = r.marks();
  for (qsizetype i = marks.size() - 1; i >= 0; --i) {
    if (marks[i].kind != kind::speaker) continue;
    s.lastId = marks[i].id;
    // Clamped because elapsed may be less than the mark's time, for instance the 0 that callers
    // pass while the recording has not started.
    s.talk = std::max(0.0, elapsed - marks[i].t);
    break;
  }
  s.blocks = int(std::floor(s.talk / kBlock));
  s.color = s.talk < kBlock ? green : s.talk < 1200 ? amber : alarm;
  // A mark that was never confirmed counts as -1, and blocks >= 1 keeps the first five minutes
  // quiet.
  s.asking = s.lastId && s.blocks >= 1 && ok.value(*s.lastId, -1) < s.blocks;
  // Alternates by whole seconds: 612.4 s blinks, 613.4 s does not.
  s.blink = s.asking && qint64(std::floor(elapsed)) % 2 == 0;
  return s;
}

SpeakerButtons::SpeakerButtons(Recorder& r, Model& m, LiveClock clock, QWidget* parent)
    : QWidget(parent), r_(r), m_(m), clock_(std::move(clock)), timer_(new QTimer(this)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  stack->addWidget(plainLabel(QStringLiteral("Хто говорить"), kitFont(11, QFont::DemiBold), muted, this));
  grid_ = new QGridLayout;
  grid_->setSpacing(int(panelGrid.spacing));
  for (int c = 0; c < panelGrid.columns; ++c) {
    grid_->setColumnStretch(c, 1);
    grid_->setColumnMinimumWidth(c, int(panelGrid.minWidth));
  }
  stack->addLayout(grid_);

  check_ = new FillBox(faded(amber, 0.12), this);
  check_->setObjectName(QStringLiteral("talkCheck"));
  auto* row = new QHBoxLayout(check_);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(6);
  checkText_ = plainLabel({}, kitFont(12, QFont::DemiBold), ink, check_);
  row->addWidget(checkText_);
  row->addStretch(1);
  yes_ = new LiveButton(check_);
  yes_->setLook(QStringLiteral("Так"), kitFont(12, QFont::DemiBold), Qt::white, navy);
  yes_->setFixedSize(56, 24);
  connect(yes_, &QAbstractButton::clicked, this, &SpeakerButtons::confirm);
  row->addWidget(yes_);
  row->addWidget(plainLabel(QStringLiteral("або виберіть іншого"), kitFont(11), muted, check_));
  stack->addWidget(check_);

  observe(&r_, {RecorderField::marks, RecorderField::started, RecorderField::paused}, this,
          [this] { refresh(); });
  observe(&m_, {ModelField::lib, ModelField::tick}, this, [this] { refresh(); });
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &SpeakerButtons::refresh);
  tickWhileShown(timer_, this, [this] { refresh(); });
  refresh();
}

// Runs on recorder and model changes and on the one-second timer, so it reuses the keys and renews
// their looks and actions in place.
void SpeakerButtons::refresh() {
  const QStringList people = m_.participants(liveTranscript(r_));
  if (people != shownPeople_ || keys_.isEmpty()) {
    shownPeople_ = people;
    qDeleteAll(keys_);
    keys_.clear();
    // With three participants there are five keys: 0 to 2 for the people, 3 for general talk and 4
    // for adding someone. They fill the grid row by row.
    for (qsizetype k = 0; k < people.size() + 2; ++k) {
      auto* key = new PanelKey(this);
      grid_->addWidget(key, int(k / panelGrid.columns), int(k % panelGrid.columns));
      keys_ << key;
    }
    // The last key keeps this action for its lifetime; the others get theirs below, because it
    // depends on who is speaking.
    keys_.last()->setAction([this] { addOther(); });
  }
  const double elapsed = r_.started() ? r_.elapsed(clock_()) : 0;
  const SpeakerTalk s = speakerTalk(r_, elapsed, ok_);
  const QColor talkFill = faded(s.color, s.blink ? 0.4 : 1);
  for (qsizetype k = 0; k < people.size(); ++k) {
    const QString name = people[k];
    if (name == s.current) {
      keys_[k]->setLook(
          {name, timecode(s.talk), talkFill, Qt::white,
           QStringLiteral("Говорить ") + name + QStringLiteral(": натисніть, щоб підтвердити")});
      // Pressing the current speaker confirms the talk instead of calling setSpeaker() again.
      keys_[k]->setAction([this] { confirm(); });
    } else {
      // The first five people show shortcuts 5 to 9 (k = 0 gives 5, k = 4 gives 9); later ones
      // have an empty second line.
      keys_[k]->setLook({name, k < 5 ? QStringLiteral("Alt+Super+") + QString::number(k + 5) : QString(),
                         faded(navy, 0.09), navy, QStringLiteral("З цієї секунди говорить ") + name});
      keys_[k]->setAction([this, name] { r_.setSpeaker(name); });
    }
  }
  PanelKey* general = keys_[people.size()];
  const QString generalHelp = QStringLiteral("Говорять різні люди: хто саме, Nork AI визначить за змістом");
  if (s.current == generalTalk) {
    general->setLook({QStringLiteral("Загальне"), timecode(s.talk), talkFill, Qt::white, generalHelp});
    general->setAction([this] { confirm(); });
  } else {
    general->setLook(
        {QStringLiteral("Загальне"), QStringLiteral("обговорення"), faded(ink2, 0.09), ink2, generalHelp});
    general->setAction([this] { r_.setSpeaker(generalTalk); });
  }
  keys_.last()->setLook({QStringLiteral("＋ Інший"), QStringLiteral("додати учасника"), faded(navy, 0.05),
                         navy, QStringLiteral("Додати учасника й позначити, що говорить він")});

  // The question needs a speaker to name, so it stays hidden while current is empty.
  const bool named = s.asking && !s.current.isEmpty();
  check_->setVisible(named);
  if (named)
    checkText_->setText(s.current == generalTalk
                            ? QStringLiteral("Ще загальне обговорення?")
                            : QStringLiteral("Ще говорить ") + s.current + QStringLiteral("?"));
}

// Recomputes the talk at the click and stores its block count under the mark's id, so a new
// speaker mark starts unconfirmed. Confirming after two minutes stores 0, and the question still
// comes at five.
void SpeakerButtons::confirm() {
  const double elapsed = r_.started() ? r_.elapsed(clock_()) : 0;
  const SpeakerTalk s = speakerTalk(r_, elapsed, ok_);
  if (s.lastId) ok_[*s.lastId] = s.blocks;
  refresh();
}

void SpeakerButtons::addOther() {
  const auto name = Model::askPerson(QStringLiteral("Хто говорить"));
  if (!name || name->trimmed().isEmpty()) return;
  const QString who = name->trimmed();
  const QString live = liveTranscript(r_);
  // The participant is added before the speaker is set, so a refresh caused by the new mark can
  // already find a key for that name.
  if (!m_.participants(live).contains(who)) m_.togglePerson(live, who);
  r_.setSpeaker(who);
}

}  // namespace nork
