#pragma once

// The one shape of an operation that can fail: a value, or the Ukrainian text
// that tells the user what went wrong.

#include <QLoggingCategory>
#include <QString>
#include <utility>
#include <variant>

namespace nork {

// A failure's text, for building a failed Result: `return Failure{text};`.
struct Failure {
  QString text;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

  // The failure text; empty when the operation worked.
  QString error() const { return ok() ? QString() : std::get<1>(state_).text; }

 private:
  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), text_(std::move(failure.text)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  QString error() const { return text_; }

 private:
  bool failed_ = false;
  QString text_;
};

using Done = Result<void>;

// A failure the caller has decided not to act on, left as a trail in the
// subsystem's logging category instead of vanishing.
template <typename T>
void ignoreFailure(const Result<T>& result, const QLoggingCategory& category, const char* what) {
  if (!result.ok() && category.isDebugEnabled())
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote()
        << what << ":" << result.error();
}

// The same, named the way the categories are declared: ignoreFailure(r, lcCore, "…").
template <typename T>
void ignoreFailure(const Result<T>& result, const QLoggingCategory& (*category)(), const char* what) {
  ignoreFailure(result, category(), what);
}

}  // namespace nork
