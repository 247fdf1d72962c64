// The controller's side of the AI result card: made on first use, placed
// beside the bar, and reached by the dictation session and the trigger poll.

#include <QPointer>

#include "flow/flow_paste.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"

namespace nork {

AICard& Flow::card() {
  if (!aiCard) {
    aiCard = new AICard(pasteDesk(), after_, this);
    const QPointer<Flow> self(this);
    aiCard->place = [self](QWidget* panel) {
      if (self) self->placeNear(panel);
    };
    aiCard->flash = [self](const QString& text, double seconds) {
      if (self) self->flash(text, seconds);
    };
    // Returns at once on the main thread; the keys are pressed off it.
    aiCard->paste = [self](const QString& text) { flowPaste(text, self && self->aiCard->enter); };
  }
  return *aiCard;
}

bool Flow::cardShown() const {
  return aiCard && aiCard->open();
}

bool Flow::cardFocused() const {
  return aiCard && aiCard->focused();
}

void Flow::cardOrderOut() {
  if (aiCard) aiCard->close();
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
