/*
 * Fills a host widget with one view at a time: the same transcript gets the view already there,
 * while another one hides the old view, leaves its deletion to the event loop and makes a new one.
 */
#include "ui/meeting/meeting_place.h"

#include <QVBoxLayout>

namespace nork {

MeetingPlace::MeetingPlace(QWidget* host) : host_(host) {
  if (!host_->layout()) {
    auto* box = new QVBoxLayout(host_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
  }
}

void MeetingPlace::clear() {
  if (view_) {
    view_->hide();
    view_->deleteLater();
  }
  view_ = nullptr;
  txt_.clear();
}

QWidget* MeetingPlace::place(Model& m, const TranscriptPath& txt, const Make& make) {
  if (view_ && txt_ == txt) return view_;
  clear();
  txt_ = txt;
  if (!make || txt.isEmpty()) return nullptr;
  view_ = make(m, txt);
  if (view_) {
    host_->layout()->addWidget(view_);
    view_->show();
  }
  return view_;
}

}  // namespace nork
