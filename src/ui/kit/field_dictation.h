#pragma once

// Dictation into a text field. The views ask for it through fieldDictation();
// until the dictation service installs itself there is none, and the views
// show their dictation buttons disabled.

class QWidget;

namespace nork {

class FieldDictation {
 public:
  virtual ~FieldDictation() = default;
  // Starts dictating into `field`, which has just taken the keyboard focus;
  // the text goes in at its cursor.
  virtual void startInto(QWidget* field) = 0;
};

// The installed dictation; null while there is none.
FieldDictation* fieldDictation();
// Installs `d` (null for none); returns what it replaced.
FieldDictation* installFieldDictation(FieldDictation* d);

}  // namespace nork
