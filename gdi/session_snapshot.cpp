// The session as a snapshot: the machine's, and GDI's own records beside it.
#include "gdi/session.h"

namespace orvane::gdi {

Session::Snapshot Session::snapshot() const {
  Snapshot s;
  s.machine_ = machine_->snapshot();
  s.gdiInfoRecord_ = gdiInfoRecord_;
  s.gdiInfo_ = gdiInfo_;
  s.pdevice_ = pdevice_;
  s.calls_ = calls_;
  s.lastCall_ = lastCall_;
  s.switchedOut_ = switchedOut_;
  s.switcherDac_ = switcherDac_;
  return s;
}

void Session::restore(const Snapshot& s) {
  machine_->restore(s.machine_);
  forgetPostedInterrupts();
  gdiInfoRecord_ = s.gdiInfoRecord_;
  gdiInfo_ = s.gdiInfo_;
  pdevice_ = s.pdevice_;
  calls_ = s.calls_;
  lastCall_ = s.lastCall_;
  switchedOut_ = s.switchedOut_;
  switcherDac_ = s.switcherDac_;
}

}  // namespace orvane::gdi
