/*
 * Shows the sections of the running recording and lets the user switch between them, name them and
 * open the next one. The Recorder holds the sections, the names and the shown index; the handlers
 * write there, and its observers bring the change back through refresh(). refresh() updates tabs,
 * title and name and ends in tickDuration(), which the one-second timer also calls alone, so a
 * tick leaves the tabs and the name field untouched. sectionPill() works out the duration line
 * without touching widgets.
 */
#include "ui/live/section_head.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/published.h"
#include "core/timecode.h"
#include "recorder/recorder.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shown_ticks.h"
#include "ui/live/glyphs.h"
#include "ui/live/live_button.h"
#include "ui/live/pill_label.h"

namespace nork {

// A closed section gets its fixed length; an open one is measured up to elapsed. A section that
// starts at 300 s, seen at 2700 s, has lasted 2400 s or 40 minutes, which is already the alarm;
// 2700 is even, so the fill is at 0.45.
SectionPill sectionPill(const Recorder& r, int n, double elapsed) {
  const Recorder::SecRange range = r.secRange(n);
  SectionPill pill;
  // Returns early, so a closed section keeps the plain tone and has no warning however long it
  // was.
  if (range.end) {
    pill.text = QStringLiteral("Розділ закрито · ") + timecode(*range.end - range.start) +
                QStringLiteral(" · дописане піде в його час");
    return pill;
  }
  // Elapsed is 0 while the recording has not started, which may be less than the section's start.
  const double d = std::max(0.0, elapsed - range.start);
  const double m = d / 60;
  pill.text = QStringLiteral("У розділі ") + timecode(d);
  // The longer limit is tested first; in the other order 40 minutes would stop at amber.
  if (m >= 40) {
    pill.tone = SectionPill::Tone::alarm;
    pill.opacity = qint64(std::floor(elapsed)) % 2 == 0 ? 0.45 : 1;
    pill.warning = QStringLiteral("Час переходити до наступного: ＋");
  } else if (m >= 20) {
    pill.tone = SectionPill::Tone::amber;
    pill.warning = QStringLiteral("Понад 20 хв");
  }
  return pill;
}

SectionHead::SectionHead(Recorder& r, LiveClock clock, QWidget* parent)
    : QWidget(parent), r_(r), clock_(std::move(clock)), timer_(new QTimer(this)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);

  tabRow_ = new QWidget(this);
  tabLayout_ = new QHBoxLayout(tabRow_);
  tabLayout_->setContentsMargins(0, 0, 0, 0);
  tabLayout_->setSpacing(4);
  // Keeps the tabs to the left; refresh() inserts new ones before this stretch.
  tabLayout_->addStretch(1);
  stack->addWidget(tabRow_);

  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(6);
  title_ = plainLabel({}, kitFont(13, QFont::DemiBold), navy, this);
  nameRow->addWidget(title_);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("sectionName"));
  name_->setPlaceholderText(QStringLiteral("Назва розділу, можна пізніше"));
  name_->setAccessibleName(name_->placeholderText());
  name_->setFont(kitFont(12));
  // textEdited comes from typing and not from setText(), so refresh() filling the field does not
  // write the name back. The view is read at each keystroke, so the text goes to the section shown
  // then.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { r_.nameSec(r_.view(), text); });
  nameRow->addWidget(name_, 1);
  next_ = new LiveButton(this);
  next_->setLook(QStringLiteral("＋"), kitFont(15, QFont::DemiBold), Qt::white, navy);
  next_->setFixedSize(28, 24);
  next_->setToolTip(QStringLiteral(
      "Новий розділ з цієї секунди: поточні нотатки закриються, відкриється порожнє поле · Alt+Super+4"));
  connect(next_, &QAbstractButton::clicked, this, [this] { r_.nextSection(); });
  nameRow->addWidget(next_);
  stack->addLayout(nameRow);

  auto* durationRow = new QHBoxLayout;
  durationRow->setSpacing(6);
  pill_ = new PillLabel(this);
  pill_->setObjectName(QStringLiteral("sectionPill"));
  pill_->setFont(kitFont(12, QFont::DemiBold));
  durationRow->addWidget(pill_);
  warning_ = plainLabel({}, kitFont(11), amber, this);
  durationRow->addWidget(warning_);
  durationRow->addStretch(1);
  stack->addLayout(durationRow);

  observe(&r_, {RecorderField::marks, RecorderField::view, RecorderField::started, RecorderField::paused},
          this, [this] { refresh(); });
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &SectionHead::tickDuration);
  tickWhileShown(timer_, this, [this] { tickDuration(); });
  refresh();
}

void SectionHead::refresh() {
  const int count = r_.sectionCount();
  const int view = r_.view();
  tabRow_->setVisible(count >= 2);
  // Tabs are added and removed at the end alone, so the number n captured by a tab's handler stays
  // equal to its position.
  while (tabs_.size() < count) {
    auto* tab = new LiveButton(tabRow_);
    const int n = int(tabs_.size());
    tab->setMinimumSize(30, 22);  // 26 for the label, 2 on either side
    tab->setPadding(QMargins(2, 0, 2, 0));
    // Sets the recorder's view and nothing here; the observer of that field then redraws the tabs,
    // the name and the duration.
    connect(tab, &QAbstractButton::clicked, this, [this, n] { r_.view.set(n); });
    // The index equals the number of tabs so far, which puts the new one after them and before the
    // stretch.
    tabLayout_->insertWidget(int(tabs_.size()), tab);
    tabs_.append(tab);
  }
  while (tabs_.size() > count) delete tabs_.takeLast();
  for (int n = 0; n < count; ++n) {
    const bool shown = n == view;
    // The last section is the current one. Its tab has a stronger fill than earlier ones when
    // another section is shown.
    const bool current = n == count - 1;
    tabs_[n]->setLook(QString::number(n + 1), kitFont(12, QFont::DemiBold), shown ? QColor(Qt::white) : navy,
                      shown ? navy : faded(navy, current ? 0.16 : 0.06));
    tabs_[n]->setToolTip(current ? QStringLiteral("Поточний розділ")
                                 : QStringLiteral("Розділ ") + QString::number(n + 1) +
                                       QStringLiteral(": переглянути й дописати"));
  }
  title_->setText(QStringLiteral("Розділ ") + QString::number(view + 1));
  // Typing stores the name at once, so the field already holds what the recorder has.
  const QString name = r_.secName(view);
  // Setting equal text would still move the cursor to the end, which would disturb typing in the
  // middle of a name.
  if (name_->text() != name) name_->setText(name);
  tickDuration();
}

// Works for the section in view, which may be an earlier, closed one. Text, colours and warning
// are all set on each call, so nothing remains from the previous tone.
void SectionHead::tickDuration() {
  const double elapsed = r_.started() ? r_.elapsed(clock_()) : 0;
  const SectionPill pill = sectionPill(r_, r_.view(), elapsed);
  // pill_ is declared as a QLabel, but the constructor creates a PillLabel; the cast depends on
  // that.
  auto* label = static_cast<PillLabel*>(pill_);
  label->setText(pill.text);
  switch (pill.tone) {
    case SectionPill::Tone::plain:
      // A plain pill has no visible fill, so it drops the side padding and its text starts at the
      // row's edge.
      label->setPill(ink2, QColor(Qt::transparent), QMargins(0, 2, 0, 2));
      break;
    case SectionPill::Tone::amber:
      label->setPill(Qt::white, amber, QMargins(6, 2, 6, 2));
      break;
    case SectionPill::Tone::alarm:
      label->setPill(Qt::white, faded(alarm, pill.opacity), QMargins(6, 2, 6, 2));
      break;
  }
  warning_->setText(drawable(pill.warning));
  warning_->setVisible(!pill.warning.isEmpty());
  const bool late = pill.tone == SectionPill::Tone::alarm;
  warning_->setFont(kitFont(11, late ? QFont::DemiBold : QFont::Normal));
  QPalette pal = warning_->palette();
  pal.setColor(QPalette::WindowText, late ? alarm : amber);
  warning_->setPalette(pal);
}

}  // namespace nork
