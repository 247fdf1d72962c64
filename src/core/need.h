#pragma once

// A collaborator an object cannot work without. It has no empty default, so a
// record of them that leaves one out does not build, and `nullptr` does not
// build either; an empty function handed in on purpose stops the program where
// it is given, not at its first call.

#include <QtGlobal>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace nork {

template <typename Signature>
class Need;

template <typename R, typename... Args>
class Need<R(Args...)> {
 public:
  template <typename F>
  requires(!std::same_as<std::remove_cvref_t<F>, Need>) &&
      std::constructible_from<std::function<R(Args...)>, F> Need(F&& f) : f_(std::forward<F>(f)) {
    if (!f_) qFatal("a needed collaborator was given empty");
  }
  Need(std::nullptr_t) = delete;

  R operator()(Args... args) const { return f_(std::forward<Args>(args)...); }

 private:
  std::function<R(Args...)> f_;
};

}  // namespace nork
