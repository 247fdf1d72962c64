#pragma once

// The coloured label of one tag: its name in the tag's colour on a light tint
// of it, or white on the full colour when selected; normal or small.

#include "library/library_records.h"
#include "ui/kit/chips.h"

namespace nork {

ChipLook tagChipLook(const Tag& tag, bool on, bool small);

// Draws only unless given an action; callers that need no press leave it
// empty and the chip lets clicks through.
class TagChip : public ChipButton {
 public:
  TagChip(const Tag& tag, bool on, bool small, std::function<void()> action = {}, QWidget* parent = nullptr);
  const Tag& tag() const { return tag_; }
  bool on() const { return on_; }
  bool small() const { return small_; }
  // Shows the tag under another name (the unsplit chip carries its count).
  void set(const Tag& tag, bool on);

 protected:
  ChipLook look() const override;

 private:
  Tag tag_;
  bool on_;
  bool small_;
};

}  // namespace nork
