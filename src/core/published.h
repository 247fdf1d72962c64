#pragma once

// A published field of a long-lived state object: every assignment stores the
// value, tells the owner (which announces it to the views) and then runs the
// field's follow-up action, if it has one.

#include <QObject>
#include <functional>
#include <initializer_list>
#include <utility>

namespace nork {

template <typename Id>
class Announcer {
 public:
  virtual void announce(Id field) = 0;

 protected:
  ~Announcer() = default;
};

template <typename T, typename Id>
class Published {
 public:
  using FollowUp = std::function<void(const T& previous)>;

  Published(Announcer<Id>* owner, Id id, T value = T{}) : owner_(owner), id_(id), value_(std::move(value)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& operator()() const { return value_; }
  const T& get() const { return value_; }

  void set(T value) {
    T previous = std::exchange(value_, std::move(value));
    stored(previous);
  }

  // In-place change, e.g. inserting into a set.
  template <typename Edit>
  void update(Edit&& edit) {
    if (!followUp_) {
      std::forward<Edit>(edit)(value_);
      owner_->announce(id_);
      return;
    }
    T previous = value_;
    std::forward<Edit>(edit)(value_);
    stored(previous);
  }

  // Installed once by the owner; runs after every assignment, also one that
  // leaves the value as it was.
  void setFollowUp(FollowUp followUp) { followUp_ = std::move(followUp); }

 private:
  void stored(const T& previous) {
    owner_->announce(id_);
    if (followUp_) followUp_(previous);
  }

  Announcer<Id>* owner_;
  Id id_;
  T value_;
  FollowUp followUp_;
};

// Runs `fn` on `context`'s thread whenever `owner` announces one of `fields`,
// so no view writes its own switch over every change. The connection goes
// with either object.
template <typename Owner, typename Id, typename Fn>
QMetaObject::Connection observe(Owner* owner, std::initializer_list<Id> fields, const QObject* context,
                                Fn fn) {
  return QObject::connect(owner, &Owner::changed, context,
                          [wanted = QList<Id>(fields), fn = std::move(fn)](Id field) {
                            if (wanted.contains(field)) fn();
                          });
}

// The same for every field the owner announces, for a view that shows a little
// of everything and gathers the calls into one refresh itself.
template <typename Owner, typename Fn>
QMetaObject::Connection observeAll(Owner* owner, const QObject* context, Fn fn) {
  return QObject::connect(owner, &Owner::changed, context, [fn = std::move(fn)] { fn(); });
}

}  // namespace nork

// Published fields are declared once, in a list macro of P(name, type[, start
// value]) entries (see model_fields.h, recorder_fields.h), which makes both the
// field enum and the members:
//   enum class XField { NORK_X_FIELDS(NORK_FIELD_ID) };
//   #define P(name, type, ...) NORK_PUBLISHED_FIELD(XField, name, type, __VA_ARGS__)
#define NORK_FIELD_ID(name, ...) name,
#define NORK_PUBLISHED_FIELD(Id, name, type, ...) nork::Published<type, Id> name{this, Id::name, __VA_ARGS__};
