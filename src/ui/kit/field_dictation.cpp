/*
 * Keeps one process-wide pointer to the current dictation without owning it, so the object must
 * outlive its installation.
 */
#include "ui/kit/field_dictation.h"

namespace nork {

namespace {
FieldDictation* installed = nullptr;
}  // namespace

FieldDictation* fieldDictation() {
  return installed;
}

FieldDictation* installFieldDictation(FieldDictation* d) {
  FieldDictation* before = installed;
  installed = d;
  return before;
}

}  // namespace nork
