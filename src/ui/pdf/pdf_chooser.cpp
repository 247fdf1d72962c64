/*
 * Lets the user choose a meeting's PDF sections, has missing texts written and hands the printed
 * file to the viewer. User picks live in `picked_`, while `busy_` and `error_` hold the progress;
 * `refresh()` turns these, together with what the transcript now has, into the state of the
 * widgets. `create()` is a coroutine that copies what it needs up front, because the popover may
 * be destroyed while a text is being written. The work then goes on through the model, which has
 * to outlive it.
 */
#include "ui/pdf/pdf_chooser.h"

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_forming.h"
#include "model/model_pdf.h"
#include "pdf/section_bodies.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/small_spinner.h"

namespace nork {

// Existing content wins over `canMake`, so a section that has a text and could be written again
// shows its bare title.
QString chooserLabel(PdfSection section, bool hasContent, bool canMake) {
  const QString title = pdfSectionTitle(section);
  if (hasContent) return title;
  return title + (canMake ? QStringLiteral(" (згенерую)") : QStringLiteral(" (порожньо)"));
}

PdfChooser::PdfChooser(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt) {
  setObjectName(QStringLiteral("pdfChooserView"));
  setFixedWidth(280);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(14, 14, 14, 14);
  box->setSpacing(8);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  box->addWidget(plainLabel(QStringLiteral("Що включити в PDF"), kitFont(13, QFont::DemiBold), navy, this));
  for (PdfSection section : allPdfSections()) {
    auto* row = new QCheckBox(this);
    row->setFont(kitFont(13));
    // `clicked` fires for a user's press but not for the `setChecked` in `refresh()`, so redrawing
    // a row cannot alter `picked_`.
    connect(row, &QCheckBox::clicked, this, [this, section](bool on) {
      if (on)
        picked_.insert(section);
      else
        picked_.remove(section);
      refresh();
    });
    rows_.insert(section, row);
    box->addWidget(row);
  }
  box->addWidget(plainLabel(QStringLiteral("Транскрибація дає багато сторінок"), kitFont(11), muted, this));
  errorLabel_ = plainLabel(QString(), kitFont(12), alarm, this);
  errorLabel_->setWordWrap(true);
  box->addWidget(errorLabel_);
  // `busyLine` fills `busyText_` through its last argument; `refresh()` writes to that label, so
  // this has to precede the first call of it.
  busyRow_ = busyLine(QString(), kitFont(12), ink, 8, this, QColor(), &busyText_);
  box->addWidget(busyRow_);
  create_ = new Action(
      QStringLiteral("Створити PDF"), true, [this] { create(); }, this);
  // `refresh()` casts the button's graphics effect to this type without a check, so an effect of
  // another class must not replace it.
  create_->setGraphicsEffect(new QGraphicsOpacityEffect(create_));
  box->addWidget(create_, 0, Qt::AlignLeft);

  // Descriptions and tasks written meanwhile, by this choice or elsewhere;
  // a closed popover reads nothing until it shows again.
  observe(&m_, {ModelField::tick, ModelField::busy, ModelField::forming}, this, [this] {
    if (isVisible()) refresh();
  });
  refresh();
}

void PdfChooser::showEvent(QShowEvent* event) {
  refresh();
  QWidget::showEvent(event);
}

void PdfChooser::refresh() {
  for (PdfSection section : allPdfSections()) {
    QCheckBox* row = rows_.value(section);
    const bool has = hasPdfBody(txt_, section);
    const bool make = canMake(txt_, section);
    const bool available = has || make;
    const QString label = chooserLabel(section, has, make);
    if (row->text() != label) row->setText(label);
    row->setEnabled(available);
    // A picked section with nothing to fill it shows unchecked but stays in `picked_`, so its tick
    // returns once the section becomes available.
    row->setChecked(available && picked_.contains(section));
  }
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  busyText_->setText(busy_);
  busyRow_->setVisible(!busy_.isEmpty());
  create_->setVisible(busy_.isEmpty());
  create_->setEnabled(!picked_.isEmpty());
  static_cast<QGraphicsOpacityEffect*>(create_->graphicsEffect())->setOpacity(picked_.isEmpty() ? 0.5 : 1.0);
}

void PdfChooser::setBusy(const QString& text) {
  busy_ = text;
  refresh();
}

void PdfChooser::setError(const QString& text) {
  error_ = text;
  refresh();
}

// After a `co_await` the chooser may be gone, so `m` and `txt` are local and members are reached
// through `self` alone.
QCoro::Task<void> PdfChooser::create() {
  const QPointer<PdfChooser> self(this);
  Model& m = m_;
  const TranscriptPath txt = txt_;
  setError(QString());
  // Fixes the choice at the press: ticks changed during the writing do not affect this run.
  // `picked_` is a hash set without an order, hence the walk over `allPdfSections()`.
  QList<PdfSection> order;
  for (PdfSection section : allPdfSections())
    if (picked_.contains(section)) order << section;

  // One job at a time, in the sections' order.
  for (PdfSection section : order) {
    // Asked again right before each job, so a text that appeared while an earlier section was
    // being written is not written twice.
    if (hasPdfBody(txt, section) || !canMake(txt, section)) continue;
    const QString title = pdfSectionTitle(section);
    if (self) self->setBusy(QStringLiteral("Nork AI пише: ") + title.toLower() + QStringLiteral("…"));
    if (const std::optional<Kind> kind = pdfKind(section)) {
      const bool written = co_await describe(m, txt, *kind);
      if (!written) {
        if (self) {
          // Cleared directly, since `setError` refreshes anyway and shows both changes at once.
          self->busy_.clear();
          self->setError(QStringLiteral("Не вдалося: ") + title);
        }
        co_return;
      }
    } else {
      co_await formFromMarks(m, txt);
    }
  }

  if (self) self->setBusy(QStringLiteral("Збираю PDF…"));
  // Read again: a job that wrote nothing leaves its section out.
  QList<PdfSection> included;
  for (PdfSection section : order)
    if (hasPdfBody(txt, section)) included << section;
  const QString dest = m.pdfFile(txt);
  // The callback keeps the guarded pointer too: the finished file opens through the model even
  // when the chooser no longer exists.
  makePdf(m, txt, included, dest, [self, &m, dest](bool written) {
    if (self) self->setBusy(QString());
    if (!written) {
      if (self) self->setError(QStringLiteral("Не вдалося створити PDF"));
      return;
    }
    m.pdfOpen.set(false);
    m.viewer.set(Viewer({dest}, 0, false));
  });
}

}  // namespace nork
