#include <pulse/pulseaudio.h>

#include <QPointer>

#include "platform/mic_streams.h"

namespace nork {

namespace {

QString proplistText(const pa_proplist* props, const char* key) {
  const char* value = props ? pa_proplist_gets(props, key) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

// One context on a libpulse thread. Its callbacks run on that thread and hand
// whole lists to the main thread; the main thread only locks the loop briefly
// to set up and to tear down.
struct MicStreams::Link {
  QPointer<MicStreams> owner;
  quint64 no;  // which of the follower's links this is
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  QList<MicStream> building;
  bool listing = false;
  bool again = false;  // an event came while a list was being read

  Link(MicStreams* o, quint64 n) : owner(o), no(n) {}

  ~Link() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    if (context) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_set_subscribe_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
  }

  bool start() {
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Nork");
    if (!context) return false;
    pa_context_set_state_callback(context, &Link::state, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    return pa_threaded_mainloop_start(loop) >= 0;
  }

  void post(std::function<void(MicStreams&)> work) {
    QMetaObject::invokeMethod(
        owner.data(),
        [owner = owner, work = std::move(work)] {
          if (owner) work(*owner);
        },
        Qt::QueuedConnection);
  }

  static void state(pa_context* c, void* self) {
    auto* link = static_cast<Link*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(c, &Link::event, link);
        if (pa_operation* op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT, nullptr, nullptr))
          pa_operation_unref(op);
        link->list();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        link->post([no = link->no](MicStreams& m) { m.lost(no); });
        break;
      default:
        break;
    }
  }

  static void event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) return;
    static_cast<Link*>(self)->list();
  }

  void list() {
    if (listing) {
      again = true;
      return;
    }
    listing = true;
    building.clear();
    if (pa_operation* op = pa_context_get_source_output_info_list(context, &Link::info, this))
      pa_operation_unref(op);
    else
      listing = false;
  }

  static void info(pa_context*, const pa_source_output_info* i, int eol, void* self) {
    auto* link = static_cast<Link*>(self);
    if (eol == 0 && i) {
      bool ok = false;
      const qint64 pid = proplistText(i->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
      link->building.append({ok ? pid : 0, proplistText(i->proplist, PA_PROP_APPLICATION_PROCESS_BINARY),
                             proplistText(i->proplist, PA_PROP_APPLICATION_ICON_NAME), i->corked != 0});
      return;
    }
    link->listing = false;
    if (link->again) {
      link->again = false;
      link->list();
      return;
    }
    link->post([streams = link->building](MicStreams& m) { m.take(streams); });
  }
};

MicStreams::MicStreams(QObject* parent, std::chrono::milliseconds retry) : QObject(parent) {
  retry_.setSingleShot(true);
  retry_.setInterval(retry);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (!link_) connectNow();
  });
  connectNow();
}

MicStreams::~MicStreams() = default;

MicStreams& MicStreams::shared() {
  static MicStreams* const streams = new MicStreams;
  return *streams;
}

void MicStreams::connectNow() {
  link_ = std::make_unique<Link>(this, ++links_);
  // A server that is not there fails the start and tells its failure too.
  if (!link_->start()) lost(links_);
}

void MicStreams::take(const QList<MicStream>& streams) {
  if (streams == streams_) return;
  streams_ = streams;
  Q_EMIT changed();
}

void MicStreams::lost(quint64 link) {
  // Each failure is told once per link, and one try waits at a time: a
  // missing server never multiplies the tries.
  if (link != links_ || !link_) return;
  link_.reset();
  take({});
  retry_.start();
}

}  // namespace nork
