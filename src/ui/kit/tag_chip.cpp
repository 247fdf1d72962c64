/*
 * Turns a tag and its selected and small states into a chip's font, colours and margins. The look
 * is worked out afresh from the stored state on each call, so set() only has to store the new
 * state and ask for a repaint.
 */
#include "ui/kit/tag_chip.h"

#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

ChipLook tagChipLook(const Tag& tag, bool on, bool small) {
  const QColor c = colorHex(tag.color & 0xFFFFFF);
  return {kitFont(small ? 10 : 11, QFont::DemiBold), on ? QColor(Qt::white) : c, on ? c : faded(c, 0.12),
          small ? QMargins(6, 1, 6, 1) : QMargins(8, 3, 8, 3)};
}

TagChip::TagChip(const Tag& tag, bool on, bool small, std::function<void()> action, QWidget* parent)
    : ChipButton(tag.name, action, parent), tag_(tag), on_(on), small_(small) {
  if (!action) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    unsetCursor();
  }
}

void TagChip::set(const Tag& tag, bool on) {
  if (tag == tag_ && on == on_) return;
  // Only the name can change the chip's width here.
  const bool resized = tag.name != tag_.name;
  tag_ = tag;
  on_ = on;
  setText(tag.name);
  if (resized) updateGeometry();
  update();
}

ChipLook TagChip::look() const {
  return tagChipLook(tag_, on_, small_);
}

}  // namespace nork
