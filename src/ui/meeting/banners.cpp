/*
 * Builds the coloured warning strips of a meeting and decides when two of them show.
 * FailedAudioBanner has no visibility logic of its own: it keeps a transcript path and hands it to
 * the model when its button is pressed. MeetingBanners stacks the other two, and its refresh asks
 * the model and the task queries which are due, keeps the answer in two flags and fills in the
 * texts. That refresh runs at construction, on a change of transcript and on the observed model
 * changes.
 */
#include "ui/meeting/banners.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants.h"
#include "model/model.h"
#include "model/model_join.h"
#include "tasks/duties.h"
#include "tasks/item_queries.h"
#include "tasks/parse_due.h"
#include "tasks/split_issues.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/meeting/face_button.h"

namespace nork {

namespace {

Face fixFace(const QString& text, const QColor& ink) {
  Face f;
  f.text = text;
  f.font = kitFont(12, QFont::DemiBold);
  f.ink = ink;
  f.height = 28;
  return f;
}

// The pixmap is drawn once, for the pixel ratio the parent has at that moment.
QLabel* warnIcon(int size, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), size, Qt::white,
                               parent->devicePixelRatioF()));
  return icon;
}

QHBoxLayout* bannerRow(Banner* banner, int vertical) {
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(14, vertical, 14, vertical);
  row->setSpacing(10);
  return row;
}

}  // namespace

// Each text sits beside its count, so the order of the pairs is the order on screen. Counts of 2,
// 0, 1, 0, 0 give "без відповідального: 2 · проблем без задачі: 1"; five zeros give an empty
// string.
QString wrongSummary(int noWho, int noDue, int orphanProblems, int unnamedSpeakers, int vagueDuties) {
  const std::pair<const char16_t*, int> parts[] = {
      {u"без відповідального: ", noWho},         {u"без дедлайну: ", noDue},
      {u"проблем без задачі: ", orphanProblems}, {u"спікерів без імені: ", unnamedSpeakers},
      {u"дій без імені: ", vagueDuties},
  };
  QStringList shown;
  for (const auto& [text, count] : parts)
    if (count != 0) shown << QString::fromUtf16(text) + QString::number(count);
  return shown.join(QStringLiteral(" · "));
}

QString tooManyText(int openTasks) {
  return QStringLiteral("Задач %1, норма до %2. Варто обʼєднати схожі").arg(openTasks).arg(taskLimit);
}

Banner::Banner(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
}

void Banner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), fill_);
}

FailedAudioBanner::FailedAudioBanner(Model& m, QWidget* parent) : Banner(alarm, parent), m_(m) {
  setObjectName(QStringLiteral("failedAudioBanner"));
  auto* row = bannerRow(this, 8);
  row->addWidget(warnIcon(14, this));
  row->addWidget(plainLabel(QStringLiteral("Запис не вдалося розпізнати, аудіо збережено"),
                            kitFont(13, QFont::DemiBold), Qt::white, this));
  row->addStretch(1);
  row->addSpacing(8);
  // The path is read at the click, not at construction, which is why setTranscript can simply
  // store it.
  retry_ = new FaceButton(
      fixFace(QStringLiteral("Розпізнати ще раз"), alarm), [this] { m_.retryAudio(txt_); }, this);
  row->addWidget(retry_);
}

MeetingBanners::MeetingBanners(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("meetingBanners"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);

  wrong_ = new Banner(alarm, this);
  wrong_->setObjectName(QStringLiteral("wrongBanner"));
  wrong_->setMinimumHeight(62);
  auto* row = bannerRow(wrong_, 9);
  row->addWidget(warnIcon(16, wrong_));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(plainLabel(QStringLiteral("Зустріч оформлена неправильно"), kitFont(14, QFont::Bold),
                              Qt::white, wrong_));
  summary_ = plainLabel(QString(), kitFont(12), Qt::white, wrong_);
  summary_->setWordWrap(true);
  texts->addWidget(summary_);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  split_ = new FaceButton(
      fixFace(QStringLiteral("Розділити"), alarm), [this] { m_.tab.set(MeetingTab::split); }, wrong_);
  row->addWidget(split_);
  stack->addWidget(wrong_);

  tooMany_ = new Banner(colorHex(0xC9761F), this);
  tooMany_->setObjectName(QStringLiteral("tooManyBanner"));
  tooMany_->setMinimumHeight(62);
  row = bannerRow(tooMany_, 8);
  row->addWidget(warnIcon(15, tooMany_));
  tooManyText_ = plainLabel(QString(), kitFont(13, QFont::DemiBold), Qt::white, tooMany_);
  tooManyText_->setWordWrap(true);
  row->addWidget(tooManyText_, 1);
  row->addSpacing(8);
  // Moving to the split tab also makes both banners go away, because refresh allows none there.
  merge_ = new FaceButton(
      fixFace(QStringLiteral("Запропонувати злиття"), brown),
      [this] {
        m_.tab.set(MeetingTab::split);
        proposeMerge(m_, txt_);  // runs on; the task split shows its ideas
      },
      tooMany_);
  row->addWidget(merge_);
  stack->addWidget(tooMany_);

  // These fields cover what refresh depends on besides txt_, which setTranscript handles itself.
  observe(&m_,
          {ModelField::tab, ModelField::tick, ModelField::items, ModelField::importing, ModelField::working},
          this, [this] { refresh(); });
  refresh();
}

void MeetingBanners::setTranscript(const TranscriptPath& txt) {
  if (txt == txt_) return;
  txt_ = txt;
  refresh();
}

// With no transcript, a pending one or the split tab open, both banners are off and the open tasks
// are not even counted.
void MeetingBanners::refresh() {
  const bool allowed = !txt_.isEmpty() && !m_.isPending(txt_) && m_.tab() != MeetingTab::split;
  wrongOn_ = allowed && m_.issueCounter(txt_) > 0;
  const int open = allowed ? openTasksCount(txt_) : 0;
  // Reaching the limit is still fine: with a limit of 5, five open tasks show nothing and six show
  // the banner.
  tooManyOn_ = allowed && open > taskLimit;
  if (wrongOn_) {
    int noWho = 0;
    int noDue = 0;
    // One task can add to both counts, so their sum may exceed the number of bad tasks.
    for (const MeetItem& task : m_.badTasks(txt_)) {
      noWho += unclearWho(task) ? 1 : 0;
      noDue += unclearDue(task) ? 1 : 0;
    }
    summary_->setText(wrongSummary(noWho, noDue, int(m_.orphanProblems(txt_).size()),
                                   int(unnamedSpeakers(txt_).size()), int(vagueDuties(txt_).size())));
  }
  if (tooManyOn_) tooManyText_->setText(tooManyText(open));
  // The flags are kept apart from widget visibility, since isVisible() would also be false
  // whenever a parent is hidden.
  wrong_->setVisible(wrongOn_);
  tooMany_->setVisible(tooManyOn_);
}

}  // namespace nork
