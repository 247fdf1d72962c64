/*
 * Builds two controls of the meeting header: the row of remove, PDF, chat and hub buttons, and the
 * button that calls generateAll(). Most of the row's buttons only set Model flags: a click on PDF
 * sets pdfOpen, the observer calls refresh(), and that calls showPdf(). GenerateAll works out its
 * state from the Model at each refresh and shows a running line, its button or nothing at all.
 */
#include "ui/meeting/head_actions.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "ai/descriptions.h"
#include "core/constants.h"
#include "core/globals.h"
#include "model/model.h"
#include "model/model_shaping.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tip.h"
#include "ui/meeting/face_button.h"
#include "ui/pdf/pdf_chooser.h"

namespace nork {

namespace {

Face headFace(const QString& title, const QString& symbol) {
  Face f;
  f.text = title;
  f.symbol = symbol;
  f.font = kitFont(13, QFont::DemiBold);
  f.glass = 0.1;
  return f;
}

// glass stays 0, so the button is filled with Face's solid white, and the navy ink stands out on
// it.
Face hubFace(const QString& title) {
  Face f;
  f.text = title;
  f.font = kitFont(13, QFont::DemiBold);
  f.ink = navy;
  f.padding = 16;
  return f;
}

}  // namespace

HeadButtons::HeadButtons(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("headButtonsRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  Face trash;
  trash.symbol = QStringLiteral("trash");
  trash.symbolSize = 15;
  trash.ink = faded(Qt::white, 0.85);
  trash.glass = 0.08;
  trash.square = 34;
  remove_ = new FaceButton(
      trash, [this] { m_.remove(txt_); }, this);
  remove_->setObjectName(QStringLiteral("remove"));
  setTip(remove_, QStringLiteral("Видалити зустріч: у карантин на 7 днів"));
  row->addWidget(remove_);

  // Only turns the flag on, unlike the chat button, which toggles; the flag goes back off when the
  // popover closes.
  pdf_ = new FaceButton(
      headFace(QStringLiteral("PDF"), QStringLiteral("doc.text")), [this] { m_.pdfOpen.set(true); }, this);
  pdf_->setObjectName(QStringLiteral("pdf"));
  pdf_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(pdf_, 1);

  chat_ = new FaceButton(
      headFace(QStringLiteral("Чат"), QStringLiteral("bubble.left")),
      [this] { m_.chatOpen.set(!m_.chatOpen()); }, this);
  chat_->setObjectName(QStringLiteral("chat"));
  chat_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(chat_, 1);

  hub_ = new FaceButton(
      hubFace(QStringLiteral("Внести в НОРК")), [this] { m_.syncing.set(true); }, this);
  hub_->setObjectName(QStringLiteral("hub"));
  hub_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  lift(hub_, 1, corner);
  row->addWidget(hub_, 1);

  observe(&m_, {ModelField::synced, ModelField::pdfOpen}, this, [this] { refresh(); });
  refresh();
}

void HeadButtons::setTranscript(const TranscriptPath& txt) {
  if (txt == txt_) return;
  txt_ = txt;
  refresh();
}

void HeadButtons::refresh() {
  hub_->setVisible(!globals().isKalyn);
  const QString title = m_.synced().contains(fileNameOf(txt_)) ? QStringLiteral("Оновити в НОРК")
                                                               : QStringLiteral("Внести в НОРК");
  if (hub_->text() != title) {
    // Copying the current face keeps its ink, font and padding and changes only the title.
    Face f = hub_->face();
    f.text = title;
    hub_->setFace(f);
  }
  // The flag is compared with what is really on screen, so repeated calls neither reopen an open
  // panel nor close a closed one. A hidden row does not pop the panel up.
  const bool shown = popover_ && popover_->isVisible();
  if (m_.pdfOpen() && !shown && isVisible())
    showPdf();
  else if (!m_.pdfOpen() && shown)
    popover_->close();
}

void HeadButtons::showPdf() {
  if (!popover_) {
    // The popover is a child of the PDF button, made on first use and then reused; only the
    // chooser in it is replaced.
    popover_ = new Popover(pdf_);
    popover_->setObjectName(QStringLiteral("pdfPopover"));
    auto* box = new QVBoxLayout(popover_);
    box->setContentsMargins(0, 0, 0, 0);
    // The PDF export's choice for the meeting on screen goes here.
    pdfPlace_ = makePlace(QStringLiteral("pdfChooser"), popover_);
    box->addWidget(pdfPlace_);
    // Closing the panel, however it happens, turns the flag back off.
    connect(popover_, &Popover::closed, this, [this] { m_.pdfOpen.set(false); });
  }
  // Each opening starts from the first choice, unless an export of this
  // meeting is still under way there.
  if (!chooser_ || chooser_->transcript() != txt_ || chooser_->busy().isEmpty()) {
    delete chooser_;
    chooser_ = new PdfChooser(m_, txt_, pdfPlace_);
    pdfPlace_->layout()->addWidget(chooser_);
    pdfPlace_->show();
  }
  // The chooser may just have been replaced, so the panel is resized to its content before it
  // shows.
  popover_->adjustSize();
  popover_->popUp();
}

GenerateAll::GenerateAll(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  // The nork:: prefix is needed, since inside the class the plain name finds this member instead
  // of the free function.
  nothingLeft = [](const Model& model, const TranscriptPath& t) { return nork::nothingLeft(model, t); };
  setObjectName(QStringLiteral("generateAll"));
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);

  running_ =
      busyLine(QStringLiteral("Генерую…"), kitFont(12, QFont::DemiBold), Qt::white, 8, this, Qt::white);
  box->addWidget(running_);

  Face sparkles;
  sparkles.symbol = QStringLiteral("sparkles");
  sparkles.symbolSize = 16;
  sparkles.ink = navy;
  sparkles.square = 34;
  button_ = new FaceButton(
      sparkles, [this] { generateAll(m_, txt_); }, this);
  button_->setObjectName(QStringLiteral("sparkles"));
  setTip(button_, QStringLiteral("Згенерувати все"));
  lift(button_, 1, corner);
  box->addWidget(button_);

  observe(&m_,
          {ModelField::busy, ModelField::forming, ModelField::tick, ModelField::items, ModelField::shaping},
          this, [this] { refresh(); });
  refresh();
}

void GenerateAll::setTranscript(const TranscriptPath& txt) {
  if (txt == txt_) return;
  txt_ = txt;
  refresh();
}

void GenerateAll::refresh() {
  bool busy = m_.forming().contains(txt_);
  for (const Kind& kind : Kind::allCases()) busy = busy || m_.busy().contains(key(txt_, kind));
  // Work under way wins over the rest: one busy kind, or forming, gives running even with nothing
  // left. Otherwise an empty transcript gives nothing without nothingLeft being asked.
  state_ = busy ? State::running : txt_.isEmpty() || nothingLeft(m_, txt_) ? State::nothing : State::button;
  running_->setVisible(state_ == State::running);
  button_->setVisible(state_ == State::button);
  // With nothing to offer the whole widget hides, not just its children, so its row gives the room
  // to the neighbour.
  setVisible(state_ != State::nothing);
}

}  // namespace nork
