// The controller's side of the AI result card: made on first use, placed
// beside the bar, and reached by the dictation session and the trigger poll.

#include <QPointer>

#include "flow/flow_paste.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"

namespace nork {

AICard& Flow::card() {
  if (!aiCard_) {
    aiCard_ = new AICard(pasteDesk(), after_, this);
    const QPointer<Flow> self(this);
    aiCard_->place = [self](QWidget* shown) {
      if (self) self->placeNear(shown);
    };
    aiCard_->flash = [self](const QString& text, double seconds) {
      if (self) self->flash(text, seconds);
    };
    // Returns at once on the main thread; the keys are pressed off it.
    aiCard_->paste = [self](const QString& text) { flowPaste(text, self && self->aiCard_->enter); };
  }
  return *aiCard_;
}

bool Flow::cardShown() const {
  return aiCard_ && aiCard_->open();
}

bool Flow::cardFocused() const {
  return aiCard_ && aiCard_->focused();
}

void Flow::cardOrderOut() {
  if (aiCard_) aiCard_->close();
}

void Flow::cardShow(const QString& text, const QString& title, bool enter,
                    std::optional<PasteWindow> target) {
  card().show(text, title, enter, std::move(target));
}

void Flow::cardRevise(const QString& instruction) {
  card().revise(instruction);
}

void Flow::cardInsert() {
  card().insert();
}

}  // namespace nork
