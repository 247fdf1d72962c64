#pragma once

// A place on the meeting page that holds one view made elsewhere for the
// meeting on screen: the view is made once per meeting and made anew when
// another meeting opens; the place stays empty while no maker is given.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/meeting_id.h"

namespace nork {

class Model;

class MeetingPlace {
 public:
  using Make = std::function<QWidget*(Model&, const TranscriptPath&)>;
  // `host` gets a margin-free layout of its own when it has none.
  explicit MeetingPlace(QWidget* host);

  // The view for `txt`, made now when missing; none while `make` is unset.
  QWidget* place(Model& m, const TranscriptPath& txt, const Make& make);
  QWidget* view() const { return view_; }
  // Drops the view; it goes once the current event is handled, since its own
  // button may be what asked.
  void clear();
  TranscriptPath transcript() const { return txt_; }

 private:
  QWidget* host_;
  QPointer<QWidget> view_;
  TranscriptPath txt_;
};

}  // namespace nork
