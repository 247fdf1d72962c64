/*
 * Lists a meeting's duties and its still unnamed speakers as two blocks of keyed rows, duties by
 * line number and speakers by label. Both blocks work alike: the constructor observes the Model
 * and calls refresh(), which reads the transcript's data again, syncs the rows to the keys and
 * then calls set() on them. Clicks travel the other way, from the chips' callbacks into the Model,
 * without touching the row. What was chosen therefore shows only after the next refresh.
 */
#include "ui/split/people_blocks.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/log.h"
#include "core/stored_files.h"
#include "model/model.h"
#include "model/model_shaping.h"
#include "tasks/split_issues.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/wrapped_text.h"
#include "ui/split/duty_due.h"

namespace nork {

QList<Duty> dutiesInOrder(QList<Duty> duties) {
  std::stable_partition(duties.begin(), duties.end(), [](const Duty& d) { return d.unclear(); });
  return duties;
}

QList<Turn> longestRemarks(const QList<Turn>& turns, const QString& label, int most) {
  QList<Turn> own;
  for (const Turn& turn : turns)
    if (turn.who == label) own << turn;
  // Stable, so texts of 40, 90, 40 and 10 characters with `most` at 3 give the 90, then the two
  // 40s in spoken order.
  std::stable_sort(own.begin(), own.end(),
                   [](const Turn& a, const Turn& b) { return a.text.size() > b.text.size(); });
  // The clamp matters because mid() takes a length of -1 as "to the end"; a negative `most` gives
  // an empty list instead.
  return own.mid(0, std::max(0, most));
}

QList<Turn> speakerTurns(const TranscriptPath& txt) {
  QList<Turn> out;
  // When readText gives nothing, empty text is parsed in its place, so the caller needs no
  // separate error path.
  for (const Turn& turn : parseTurns(readText(speakerFile(txt)).value_or(QString())))
    if (turn.who) out << turn;
  return out;
}

bool isShaped(const TranscriptPath& txt) {
  return hasSpeakers(txt) || QFileInfo::exists(shapedFile(txt));
}

// ---- duties

DutyRow::DutyRow(Model& m, const TranscriptPath& txt, const Duty& duty, QWidget* parent)
    : SplitRow(6, parent), m_(m), txt_(txt), duty_(duty) {
  text_ = plainLabel(QString(), kitFont(13), ink, this);
  text_->setWordWrap(true);
  box()->addWidget(text_);
  // The callback reads duty_ at the click, not the constructor's argument, so the line number and
  // raw text it sends are those of the latest set().
  people_ = new PeopleChips(
      QStringLiteral("Хто це робить"),
      [this](const QString& name) {
        ignoreFailure(m_.setDuty(txt_, duty_.line, duty_.raw, name, std::nullopt), lcModel,
                      "duty line changed meanwhile");
      },
      this);
  box()->addWidget(people_);
  due_ = new DutyDue(m, txt, duty, this);
  box()->addWidget(due_);
  set(duty, {});
}

void DutyRow::set(const Duty& duty, const QStringList& people) {
  duty_ = duty;
  // The bold marks are removed from the label only; duty_ keeps its raw text untouched, since
  // setDuty is given that text along with the line number.
  text_->setText(QString(duty.text).remove(QStringLiteral("**")));
  QPalette pal = text_->palette();
  // A duty with nobody assigned is drawn in the alarm colour, and returns to ink once a later
  // set() brings a person.
  pal.setColor(QPalette::WindowText, duty.who.isEmpty() ? alarm : ink);
  text_->setPalette(pal);
  people_->set(people, duty.who);
  due_->set(duty);
}

DutiesBlock::DutiesBlock(Model& m, const TranscriptPath& txt, QWidget* parent)
    : SplitBlock(QStringLiteral("Хто що робить"),
                 QStringLiteral("Людину й дедлайн можна поставити і змінити в будь-який момент"), parent),
      m_(m),
      txt_(txt) {
  setObjectName(QStringLiteral("duties"));
  empty_ = plainLabel(QStringLiteral("У короткому описі цього розділу немає"), kitFont(13), ink2, this);
  content()->addWidget(empty_);
  rows_ = KeyedRows<int, DutyRow>(content(), 1);
  observe(&m_, {ModelField::tick, ModelField::lib}, this, [this] { refresh(); });
  refresh();
}

void DutiesBlock::refresh() {
  const QList<Duty> list = dutiesInOrder(duties(txt_));
  empty_->setVisible(list.isEmpty());
  QList<int> keys;
  // The line number is the row's identity, which also lets a row keep its place in the block's
  // bookkeeping when only its person or deadline changes.
  for (const Duty& d : list) keys << d.line;
  rows_.sync(keys, [&](int line) {
    // The keys were taken from this same list, so the search finds a duty for each of them and the
    // iterator can be dereferenced.
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const Duty& d) { return d.line == line; });
    return new DutyRow(m_, txt_, *it, this);
  });
  const QStringList people = splitPeople(m_, txt_);
  // Rows kept by the sync need this as much as new ones: after an edit of the description the same
  // line number may hold another duty.
  for (const Duty& d : list) rows_.row(d.line)->set(d, people);
}

QList<DutyRow*> DutiesBlock::rows() const {
  return rows_.rows();
}

// ---- speakers

SpeakerCard::SpeakerCard(Model& m, const TranscriptPath& txt, const QString& label, QWidget* parent)
    : SplitRow(6, parent), m_(m), txt_(txt), label_(label) {
  heading_ = plainLabel(QString(), kitFont(13, QFont::Bold), ink, this);
  box()->addWidget(heading_);
  remarkBox_ = new QVBoxLayout;
  remarkBox_->setSpacing(6);
  box()->addLayout(remarkBox_);
  people_ = new PeopleChips(
      QStringLiteral("Хто це"), [this](const QString& name) { m_.renameSpeaker(txt_, label_, name); }, this);
  box()->addWidget(people_);
}

void SpeakerCard::set(const QList<Turn>& turns, const QStringList& people) {
  // Counts all the speaker's turns, not just those displayed: a speaker with 12 turns gets 12 in
  // the heading and at most three remarks below.
  const qsizetype count =
      std::count_if(turns.cbegin(), turns.cend(), [&](const Turn& t) { return t.who == label_; });
  heading_->setText(label_ + QStringLiteral(" · реплік: ") + QString::number(count));
  const QList<Turn> longest = longestRemarks(turns, label_);
  // Refreshes come with each tick, so the remark widgets are replaced only when the selected turns
  // differ from those last shown.
  if (longest != shown_) {
    shown_ = longest;
    for (WrappedText* remark : remarks_) remark->deleteLater();
    remarks_.clear();
    for (const Turn& turn : longest) {
      auto* remark = new WrappedText(2, kitFont(13), ink2, this);
      remark->setText(turn.time + QStringLiteral("  ") + turn.text);
      remarkBox_->addWidget(remark);
      remarks_ << remark;
    }
  }
  // The current name is empty because a card stands for a speaker without a name yet, so no chip
  // is marked.
  people_->set(people, QString());
}

SpeakersBlock::SpeakersBlock(Model& m, const TranscriptPath& txt, QWidget* parent)
    : SplitBlock(QStringLiteral("Розділення цитат"),
                 QStringLiteral("Хто що сказав. Вибрана людина підставиться в усі репліки цього спікера"),
                 parent),
      m_(m),
      txt_(txt) {
  setObjectName(QStringLiteral("speakers"));
  done_ = doneLine(QStringLiteral("Усі мовці названі"), this);
  content()->addWidget(done_);
  offer_ = new QWidget(this);
  auto* offer = new QVBoxLayout(offer_);
  offer->setContentsMargins(0, 0, 0, 0);
  offer->setSpacing(10);
  offer->addWidget(
      plainLabel(QStringLiteral("Спершу потрібна оформлена транскрибація"), kitFont(13), ink2, offer_));
  shape_ = new Action(
      QStringLiteral("Оформити"), true, [this] { shape(m_, txt_); }, offer_);
  offer->addWidget(shape_, 0, Qt::AlignLeft);
  content()->addWidget(offer_);
  // The 2 matches the two widgets already in the layout, done_ and offer_, just as the duties
  // block passes 1 after its single label. Keep them in step when adding a widget above the rows.
  cards_ = KeyedRows<QString, SpeakerCard>(content(), 2);
  auto* note = plainLabel(
      QStringLiteral("Окрему репліку можна переназначити у вкладці «Транскрибація», натиснувши на імʼя"),
      kitFont(11), muted, this);
  note->setWordWrap(true);
  content()->addWidget(note);
  // Unlike the duties block, this one also watches shaping, as the offer and the done line depend
  // on whether a shaped transcript exists.
  observe(&m_, {ModelField::tick, ModelField::lib, ModelField::shaping}, this, [this] { refresh(); });
  refresh();
}

void SpeakersBlock::refresh() {
  const QList<Turn> turns = speakerTurns(txt_);
  const QStringList unnamed = unnamedSpeakers(txt_);
  const bool shaped = isShaped(txt_);
  // An empty list of unnamed speakers is not enough: without a shaped transcript it would claim
  // that everyone is named. Unshaped shows the offer, shaped with nobody unnamed shows the done
  // line, and otherwise the cards speak for themselves.
  done_->setVisible(shaped && unnamed.isEmpty());
  offer_->setVisible(!shaped);
  cards_.sync(unnamed, [&](const QString& label) { return new SpeakerCard(m_, txt_, label, this); });
  const QStringList people = splitPeople(m_, txt_);
  // The turns are read once per refresh and shared; each card filters them by its own label.
  for (SpeakerCard* card : cards_.rows()) card->set(turns, people);
}

QList<SpeakerCard*> SpeakersBlock::cards() const {
  return cards_.rows();
}

}  // namespace nork
