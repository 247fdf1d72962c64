#pragma once

// A place on the meeting page that holds one view of the meeting on screen:
// the view is made once per meeting and made anew when another meeting opens.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/meeting_id.h"

namespace nork {

template <typename View>
class MeetingPlace {
 public:
  // `host` gets a margin-free layout of its own when it has none.
  explicit MeetingPlace(QWidget* host) : host_(host) {
    if (!host_->layout()) {
      auto* box = new QVBoxLayout(host_);
      box->setContentsMargins(0, 0, 0, 0);
      box->setSpacing(0);
    }
  }

  // The view for `txt`, made now by `make(txt)` when missing; none for no meeting.
  template <typename Make>
  View* place(const TranscriptPath& txt, Make make) {
    if (view_ && txt_ == txt) return view_;
    clear();
    txt_ = txt;
    if (txt.isEmpty()) return nullptr;
    view_ = make(txt);
    host_->layout()->addWidget(view_);
    view_->show();
    return view_;
  }
  View* view() const { return view_; }
  TranscriptPath transcript() const { return txt_; }

  // Drops the view; it goes once the current event is handled, since its own
  // button may be what asked.
  void clear() {
    if (view_) {
      view_->hide();
      view_->deleteLater();
    }
    view_ = nullptr;
    txt_.clear();
  }

 private:
  QWidget* host_;
  QPointer<View> view_;
  TranscriptPath txt_;
};

}  // namespace nork
