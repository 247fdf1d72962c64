/*
 * Shows a meeting's transcript with a header above it, and starts speaker shaping on the model.
 * Nearly all display state is settled in refresh(), which the constructor, setRaw(), setOriginal()
 * and the observed model fields call: it works out whether turns exist, then sets the header parts
 * and the body page from that. Clicks in the turn list are passed on to the model or the player.
 * shapeOnce() runs from both setRaw() and showEvent(), because the text and the showing can come
 * in either order.
 */
#include "ui/meeting/transcript_view.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/dialogs.h"
#include "core/graphemes.h"
#include "core/stored_files.h"
#include "library/marks.h"
#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_layout.h"
#include "meeting/player.h"
#include "model/model.h"
#include "model/model_shaping.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/wrapped_text.h"
#include "ui/meeting/read_only_text.h"
#include "ui/meeting/transcript_list.h"

namespace nork {

namespace {

const QString kOther = QStringLiteral("Інший…");
const QString kWho = QStringLiteral("Хто це сказав");

// A speaker of the legend: the colour, the name and how many turns are theirs.
class LegendChip : public QWidget {
 public:
  LegendChip(const QString& name, int count, const QColor& color, QWidget* parent)
      : QWidget(parent), name_(name), count_(QString::number(count)), color_(color) {
    setAccessibleName(name);
  }
  QSize sizeHint() const override {
    const QFontMetricsF name(kitFont(12, QFont::DemiBold));
    const QFontMetricsF count(kitFont(11));
    // Square 9, gap 5, name, gap 5, count: the same offsets paintEvent() draws at, so change both
    // together. A name 50.2 wide and a count 6.3 wide give 75.5, rounded up to 76, plus one spare
    // pixel: 77.
    const double w = 9 + 5 + name.horizontalAdvance(name_) + 5 + count.horizontalAdvance(count_);
    return QSize(int(std::ceil(w)) + 1, int(std::ceil(name.height())));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    p.fillPath(continuousRect(QRectF(0, mid - 4.5, 9, 9), 2), color_);
    const QFont nameFont = kitFont(12, QFont::DemiBold);
    const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name_);
    p.setFont(nameFont);
    p.setPen(ink2);
    // The name starts at 14, past the 9 pixel square and its gap of 5.
    p.drawText(QRectF(14, 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
    p.setFont(kitFont(11));
    p.setPen(muted);
    p.drawText(QRectF(14 + nameWidth + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, count_);
  }

 private:
  QString name_;
  QString count_;
  QColor color_;
};

QPushButton* plainButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(kitFont(12, QFont::DemiBold));
  b->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 2px; }")
          .arg(navy.name()));
  return b;
}

// A name as a menu item shows it: "&" would turn into a mnemonic and a tab
// into a shortcut column.
QString menuText(QString name) {
  name.replace(u'&', QStringLiteral("&&"));
  name.replace(u'\t', u' ');
  return name;
}

}  // namespace

TranscriptView::TranscriptView(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setMinimumHeight(46);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(10);

  busy_ = busyLine(QString(), kitFont(12, QFont::DemiBold), ink2, 10, header, QColor(), &progress_);
  // The explanation sits inside busy_, so hiding busy_ in refresh() hides it along with the
  // progress text.
  busy_->layout()->addWidget(
      plainLabel(QStringLiteral("Nork AI розбиває на спікерів і теми, поки що текст абзацами"), kitFont(11),
                 muted, busy_));
  row->addWidget(busy_);

  legend_ = new QWidget(header);
  auto* legendRow = new QHBoxLayout(legend_);
  legendRow->setContentsMargins(0, 0, 0, 0);
  legendRow->setSpacing(10);
  row->addWidget(legend_);
  // The hint gives way first when the row is short: the speakers' counts stay whole.
  guess_ = new WrappedText(1, kitFont(11), muted, header);
  guess_->setText(QStringLiteral("за змістом, можливі помилки"));
  guess_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  row->addWidget(guess_);

  shape_ = new Action(
      QStringLiteral("Оформити: спікери й абзаци"), true, [this] { shape(m_, txt_); }, header);
  row->addWidget(shape_);
  failed_ = plainLabel(QStringLiteral("Не вдалося оформити"), kitFont(11), alarm, header);
  row->addWidget(failed_);

  row->addStretch(1);
  row->addSpacing(8 - row->spacing());

  reshape_ = plainButton(QStringLiteral("Оформити заново"), header);
  reshape_->setToolTip(QStringLiteral("Nork AI ще раз розділить мовців, їх може бути більше двох"));
  connect(reshape_, &QPushButton::clicked, this, [this] { reshape(m_, txt_); });
  row->addWidget(reshape_);
  flip_ = plainButton(QStringLiteral("Оригінал"), header);
  connect(flip_, &QPushButton::clicked, this, [this] { setOriginal(!original_); });
  row->addWidget(flip_);
  column->addWidget(header);

  QWidget* line = hairline(Qt::Horizontal, this, 0.06);
  column->addWidget(line);

  body_ = new QStackedWidget(this);
  auto* textPage = new QWidget(body_);
  textPage->setObjectName(QStringLiteral("text"));
  auto* textBox = new QVBoxLayout(textPage);
  textBox->setContentsMargins(14, 14, 14, 14);
  // refresh() reaches this page as text_->parentWidget(), so text_ has to stay a direct child of
  // textPage. The page serves both the stored text and the paragraphs.
  text_ = new ReadOnlyText(QString(), textPage);
  textBox->addWidget(text_);
  body_->addWidget(textPage);
  list_ = new TranscriptTurns(body_);
  list_->setObjectName(QStringLiteral("turns"));
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  list_->onTime = [this](int turn) { playFrom(turn); };
  // The meeting's participants come first, then the people of the library who are not listed yet.
  // The check runs against the growing list, so a person repeated in the library is also added
  // once.
  list_->fillMenu = [this](QMenu& menu, int turn) {
    QStringList names = m_.participants(txt_);
    for (const QString& person : m_.lib().people.value_or(QStringList())) {
      if (!names.contains(person)) names << person;
    }
    for (const QString& name : names) {
      QAction* a = menu.addAction(menuText(name));
      // The action captures the name itself, not its menu text: "R&D" is shown through "R&&D" but
      // stored as "R&D". Turn and name are captured by value because the click comes after this
      // loop has ended.
      connect(a, &QAction::triggered, this, [this, turn, name] { m_.setSpeaker(txt_, turn, name); });
    }
    menu.addSeparator();
    QAction* other = menu.addAction(kOther);
    connect(other, &QAction::triggered, this, [this, turn] {
      // When askPerson() returns no name, the speaker stays as it was.
      if (const auto name = Model::askPerson(kWho)) m_.setSpeaker(txt_, turn, *name);
    });
  };
  list_->setAudio(m_.player->ready());
  // The list does not watch the player, so its readiness is handed over once above and again at
  // each change.
  connect(m_.player.get(), &Player::changed, this, [this] { list_->setAudio(m_.player->ready()); });
  observe(&m_, {ModelField::tick, ModelField::shaping, ModelField::shapeFailed}, this, [this] { refresh(); });
  // Has to come after all the widgets are made: refresh() uses them without null checks.
  refresh();
}

// hasRaw_ tells "nothing handed over yet" from an empty transcript: a first empty text equals the
// initial raw_ but still gets through. Later calls with the same text end here, so repeated reads
// cost no refresh.
void TranscriptView::setRaw(const QString& raw) {
  if (hasRaw_ && raw == raw_) return;
  raw_ = raw;
  hasRaw_ = true;
  refresh();
  shapeOnce();
}

void TranscriptView::setOriginal(bool on) {
  if (on == original_) return;
  original_ = on;
  refresh();
}

// Turns come from the stored text when it has speakers of its own, otherwise from the shaped file.
// available_ is true in either case; without both, the body falls back to paragraphs.
void TranscriptView::refresh() {
  const bool own = hasSpeakers(txt_);
  std::optional<QString> shaped;
  if (!own) shaped = readText(shapedFile(txt_));
  available_ = own || shaped.has_value();
  const QList<Turn> turns = own ? parseTurns(raw_) : parseTurns(shaped.value_or(QString()));
  const bool shaping = m_.shaping().contains(txt_);
  const bool failed = m_.shapeFailed().contains(txt_);

  busy_->setVisible(shaping);
  if (shaping) progress_->setText(m_.shaping().value(txt_));
  legend_->setVisible(!shaping && available_);
  // The hint belongs to turns that came from shaping, so it is hidden for a transcript with its
  // own speakers and while the stored text is shown.
  guess_->setVisible(!shaping && available_ && !own && !original_);
  shape_->setVisible(!shaping && !available_);
  shape_->setText(failed ? QStringLiteral("Оформити ще раз") : QStringLiteral("Оформити: спікери й абзаци"));
  shape_->updateGeometry();
  failed_->setVisible(!shaping && !available_ && failed);
  // Only a shaped result can be shaped again; a transcript with its own speakers never offers
  // this. During shaping the button goes, while flip_ stays as long as turns are available.
  reshape_->setVisible(available_ && !own && !shaping);
  flip_->setVisible(available_);
  flip_->setText(original_ ? QStringLiteral("Оформлена") : QStringLiteral("Оригінал"));
  if (available_) refreshLegend(turns);

  if (original_) {
    text_->setText(raw_);
    body_->setCurrentWidget(text_->parentWidget());
  } else if (!available_) {
    // Folding is redone only when raw_ differs from the text it was made from, since refresh()
    // also runs for model changes that leave the text alone.
    if (folded_.isNull() || foldedFrom_ != raw_) {
      foldedFrom_ = raw_;
      folded_ = paragraphs(raw_);
    }
    text_->setText(folded_);
    body_->setCurrentWidget(text_->parentWidget());
  } else {
    // Sections and notes are fetched at every refresh, so a change in them reaches the list even
    // when the turns are the same.
    list_->setTurns(turns, nork::layout(turns, sectionsOf(txt_), timedNotes(txt_)));
    body_->setCurrentWidget(list_);
  }
}

// The legend holds the first six speakers at most. The key alternates names and counts, for
// example {A, 12, B, 9}; while it stays equal, the existing chips are kept.
void TranscriptView::refreshLegend(const QList<Turn>& turns) {
  const QStringList speakers = speakersOf(turns);
  QStringList key;
  for (const QString& who : speakers.mid(0, 6)) {
    const auto count =
        std::count_if(turns.cbegin(), turns.cend(), [&](const Turn& t) { return t.who == who; });
    key << who << QString::number(count);
  }
  if (key == legendKey_) return;
  legendKey_ = key;
  auto* row = static_cast<QHBoxLayout*>(legend_->layout());
  // takeAt() only detaches the item from the layout, so the chip and its item are both deleted
  // here. The loop ends when takeAt() returns null.
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (qsizetype i = 0; i + 1 < key.size(); i += 2) {
    // The colour is looked up in the full speaker list, not in the six shown, which keeps it by
    // the speaker's position among everyone.
    row->addWidget(new LegendChip(key[i], key[i + 1].toInt(), speakerColor(key[i], speakers), legend_));
  }
}

// Text handed over while the tab was hidden gets its attempt at shaping here.
void TranscriptView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shapeOnce();
}

void TranscriptView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system, such as minimising. It does not count as
  // leaving the tab, so restoring the window starts no second attempt.
  if (!event->spontaneous()) tried_ = false;
}

void TranscriptView::shapeOnce() {
  if (tried_ || !hasRaw_ || !isVisible()) return;
  // Set before the checks below, so one showing gets one decision, even when that decision is not
  // to shape.
  tried_ = true;
  // size() counts UTF-16 units and is never below the number of graphemes, so it settles short
  // texts without the full count. 200 emoji of two units each make 400, pass the first test and
  // stop at the second.
  if (raw_.size() <= 300 || graphemeCount(raw_) <= 300) return;
  if (hasSpeakers(txt_) || QFile::exists(shapedFile(txt_))) return;
  // A failed shaping is not repeated by itself; it waits for the button in the header.
  if (m_.shapeFailed().contains(txt_)) return;
  shape(m_, txt_);
}

void TranscriptView::playFrom(int turn) {
  // value() yields a default Turn for an index out of range, where operator[] would not be
  // allowed.
  const auto at = seconds(list_->turns().value(turn).time);
  if (!at) return;
  Player& player = *m_.player;
  if (player.ready()) player.seek(*at);
  // toggle() would pause a player that is already running, so it is called only when nothing
  // plays; the seek alone moves a running one.
  if (!player.playing()) player.toggle();
}

}  // namespace nork
